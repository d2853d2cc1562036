// The settings and machine values the layout engine reads, copied from the
// settings store by the caller so that the engine needs no settings file.
#pragma once

#include <cstdint>

namespace plaquet {

struct LayoutOptions {
    double layoutDis = 0.1;     ///< `layout_dis`: spacing between placed pieces, mm
    bool autoLeftRight = false; ///< `auto_leftright`: alternate the foot after each placement
    bool flagExport = false;    ///< `flag_export`: exported pieces keep their completed count
    double rotateAng1 = 10;     ///< `rotate_ang1`: wheel step with Ctrl, degrees
    double rotateAng2 = 1;      ///< `rotate_ang2`: wheel step, degrees
    double machineWidth = 1200; ///< working area, mm
    double machineHeight = 900;
};

} // namespace plaquet
