// The colours the hide and its zones are drawn in, on the canvas and on the
// projector: the hide's outline and holes, and one colour per zone kind.
// Kept in zone_color.ini beside fill_cfg.ini and set in the fill settings.
#pragma once

#include "model/LeatherHide.h"

#include <array>
#include <cstdint>
#include <string>

namespace plaquet {

struct ZoneColors {
    /// Windows RGB values (red in the low byte).
    uint32_t hide = 0x2D52A0;                                         // RGB(160, 82, 45)
    std::array<uint32_t, kZoneKindCount> zone{0x0000FF, 0x00C000, 0x00C0C0, 0x0080FF}; // red, green, yellow, orange

    uint32_t of(ZoneKind kind) const { return zone[size_t(kind)]; }

    /// Reads `path`; missing keys (or a missing file) keep the defaults.
    void load(const std::string& path);
    /// Writes the colours over `path`'s section "zone_color"; "" or the reason.
    std::string save(const std::string& path) const;

    bool operator==(const ZoneColors&) const = default;
};

/// The hatch of a zone: lines at 45 degrees (rising to the right on the
/// table, y down) `spacingMm` apart, clipped to the outline (even-odd).
/// At most `maxLines` lines are laid; a wider zone gets a wider spacing.
std::vector<std::pair<PointMm, PointMm>> hatchSegments(const RingMm& ring, double spacingMm,
                                                       int maxLines = 400);

} // namespace plaquet
