// The shared size check of the readers.
#include "libs/curvemath/DrawingLimits.h"

#include <cmath>
#include <cstdio>

namespace plaquet::curvemath {

namespace {

// From 1e6 mm (1 km) upward the length is shown in km, below it in m, with three significant
// digits: 250000 mm gives "250 m", 2.5e6 mm gives "2.5 km".
std::string lengthText(double mm) {
    char buf[64];
    if (mm >= 1e6)
        std::snprintf(buf, sizeof buf, "%.3g km", mm / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.3g m", mm / 1e3);
    return buf;
}

} // namespace

std::string pieceExtentProblem(const std::string& what, double minX, double minY, double maxX,
                               double maxY) {
    // Checked first because differences of infinite bounds would give NaN or infinite widths.
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) ||
        !std::isfinite(maxY))
        return what + " has coordinates that are not finite numbers";
    const double w = maxX - minX, h = maxY - minY;
    // The negated comparisons also refuse a width that overflowed to infinity, such as 1e308 minus
    // -1e308.
    if (!(w <= kMaxPieceExtentMm) || !(h <= kMaxPieceExtentMm))
        return what + " is " + lengthText(w) + " wide and " + lengthText(h) +
               " high, larger than any cutting table (at most " + lengthText(kMaxPieceExtentMm) +
               "): its units or coordinates are wrong";
    // An empty string means the box is acceptable.
    return {};
}

} // namespace plaquet::curvemath
