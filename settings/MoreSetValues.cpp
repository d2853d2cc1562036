// Settings dialog values to settings and back.
#include "MoreSetValues.h"

#include "SettingsKeys.h"

#include <cstdio>

namespace plaquet {

namespace {
// The format must take exactly one double. Output longer than the buffer is cut off by snprintf.
std::string printf1(const char* fmt, double v) {
    char buf[400];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}
} // namespace

// The flags are stored as integers, and any non-zero value shows as checked.
MoreSetValues MoreSetValues::fromSettings(const Settings& s) {
    MoreSetValues v;
    v.language = s.language;
    // "%.01f" has a precision of one digit, the same as "%.1f".
    v.layoutDis = printf1("%.01f", s.layout_dis);
    v.rotateAng1 = printf1("%.2f", s.rotate_ang1);
    v.rotateAng2 = printf1("%.2f", s.rotate_ang2);
    v.showGrid = s.show_grid != 0;
    v.showTxt = s.show_txt != 0;
    v.autoLeftRight = s.auto_leftright != 0;
    v.fillPart = s.fill_part != 0;
    v.flagExport = s.flag_export != 0;
    v.useCamera = s.use_camera != 0;
    v.minApp = s.min_app != 0;
    return v;
}

MoreSetOutcome applyMoreSet(const MoreSetValues& v, Settings& s, const std::string& path) {
    MoreSetOutcome out;
    // Both outcome flags compare the old settings with the dialog, so they must be computed before
    // `s` is overwritten.
    out.fillPartChanged = (s.fill_part != 0) != v.fillPart;
    out.autoLeftRightSwitchedOn = !s.auto_leftright && v.autoLeftRight;

    double dis = decimalValue(v.layoutDis);
    // Example: "0" or "-2" becomes 0.5, and "0.2" stays 0.2.
    s.layout_dis = dis <= 0.0001 ? 0.5 : dis;
    s.rotate_ang1 = decimalValue(v.rotateAng1);
    s.rotate_ang2 = decimalValue(v.rotateAng2);
    s.fill_part = v.fillPart;
    s.auto_leftright = v.autoLeftRight;
    s.flag_export = v.flagExport;
    s.show_txt = v.showTxt;
    s.show_grid = v.showGrid;
    s.language = v.language;
    s.use_camera = v.useCamera;
    s.min_app = v.minApp;
    // `s` keeps the new values even if the write fails; `saved` reports the failure.
    out.saved = saveSettingsKeys(s, path,
                                 {"layout_dis", "rotate_ang1", "rotate_ang2", "fill_part",
                                  "auto_leftright", "flag_export", "show_txt", "show_grid",
                                  "language", "use_camera", "min_app"});
    return out;
}

// use_camera is set in memory before the write, and only that key is written.
bool storeCameraForCalibration(Settings& s, const std::string& path) {
    s.use_camera = 1;
    return saveSettingsKeys(s, path, {"use_camera"});
}

} // namespace plaquet
