// Used length and utilisation of the placed layout.
#include "io/core/MaterialUse.h"

#include <algorithm>
#include <cstdio>

namespace plaquet {

// Works on a copy of `rules` so that a project whose layout carries marking layers can turn
// marking layers on for the area count without changing the caller's rules.
MaterialUse materialUse(const Project& project, double workHeightMm,
                        const ContourKindRules& rules) {
    ContourKindRules r = rules;
    r.markingLayers = r.markingLayers || project.layoutHasMarkingLayers;
    MaterialUse use;
    use.placed = project.placed.size();
    for (const PlacedPiece& placed : project.placed) {
        // The used length is the largest maxX of any record; it starts at 0, so a layout that lies
        // wholly left of x = 0 still reports 0.
        use.usedLengthMm = std::max(use.usedLengthMm, placed.record.maxX());
        use.pieceAreaMm2 += outerArea(placed.full, r);
    }
    // A strip of zero or less (nothing placed, or a work height of 0) leaves utilisation at 0 and
    // avoids dividing by zero; e.g. 1000 mm used on a 1500 mm work area gives a 1 500 000 mm²
    // strip, so 1 200 000 mm² of pieces give 80%.
    const double strip = use.usedLengthMm * workHeightMm;
    if (strip > 0)
        use.utilisationPercent = 100.0 * use.pieceAreaMm2 / strip;
    if (!project.leather.hide.empty()) {
        use.onHide = true;
        use.usableHideMm2 = usableHideArea(project.leather, 1.0);
        if (use.usableHideMm2 > 0)
            use.hideUtilisationPercent = 100.0 * use.pieceAreaMm2 / use.usableHideMm2;
    }
    return use;
}

std::string formatMaterialUse(const MaterialUse& use, const std::string& lengthLabel,
                              const std::string& utilisationLabel, const std::string& hideLabel) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " %.1f mm  ", use.usedLengthMm);
    std::string out = lengthLabel + buf + utilisationLabel;
    std::snprintf(buf, sizeof buf, " %.1f%%", use.utilisationPercent);
    out += buf;
    if (use.onHide) {
        std::snprintf(buf, sizeof buf, " %.1f%%", use.hideUtilisationPercent);
        out += "  " + hideLabel + buf;
    }
    return out;
}

} // namespace plaquet
