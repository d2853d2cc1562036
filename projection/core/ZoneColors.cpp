// Zone colours in their ini file, and the hatch lines of a zone.
#include "projection/core/ZoneColors.h"

#include "platform/IniDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plaquet {

namespace {

constexpr const char* kSection = "zone_color";
constexpr const char* kKeys[] = {"defect", "grade_a", "grade_b", "grade_c"};

// Accepts only a value that parses to its end as an unsigned decimal within 24 bits; anything
// else, or a missing key, leaves `out` as it was.
void readColor(const IniDocument& doc, const char* key, uint32_t& out) {
    const auto v = doc.value(kSection, key);
    if (!v)
        return;
    uint32_t c = 0;
    auto r = std::from_chars(v->data(), v->data() + v->size(), c);
    if (r.ec == std::errc() && r.ptr == v->data() + v->size() && c <= 0xFFFFFF)
        out = c;
}

} // namespace

void ZoneColors::load(const std::string& path) {
    *this = ZoneColors{};
    const IniDocument doc = IniDocument::load(path);
    readColor(doc, "hide", hide);
    for (int k = 0; k < kZoneKindCount; ++k)
        readColor(doc, kKeys[k], zone[size_t(k)]);
}

std::string ZoneColors::save(const std::string& path) const {
    // Loading the existing file first keeps its other sections and keys when it is written back.
    IniDocument doc = IniDocument::load(path);
    doc.setValue(kSection, "hide", std::to_string(hide));
    for (int k = 0; k < kZoneKindCount; ++k)
        doc.setValue(kSection, kKeys[k], std::to_string(zone[size_t(k)]));
    return doc.save(path) ? "" : "cannot write " + path;
}

std::vector<std::pair<PointMm, PointMm>> hatchSegments(const RingMm& ring, double spacingMm,
                                                       int maxLines) {
    std::vector<std::pair<PointMm, PointMm>> out;
    if (ring.size() < 3 || !(spacingMm > 0) || maxLines < 1)
        return out;
    // In coordinates u = x + y (constant along a hatch line) and v = x - y.
    double uMin = ring[0].x + ring[0].y, uMax = uMin;
    for (const PointMm& p : ring) {
        uMin = std::min(uMin, p.x + p.y);
        uMax = std::max(uMax, p.x + p.y);
    }
    if (!std::isfinite(uMin) || !std::isfinite(uMax))
        return out;
    // Lines x + y = u lie |du| / sqrt 2 apart, so a spacing of 5 mm needs a u step of about 7.07.
    // The second term widens the step so that only about maxLines lines fit across the range.
    const double step = std::max(spacingMm * std::sqrt(2.0), (uMax - uMin) / maxLines);
    std::vector<double> vs;
    // Lines sit half a step past multiples of the step, on a grid that does not depend on where
    // the ring lies.
    for (double u = std::floor(uMin / step) * step + step * 0.5; u < uMax; u += step) {
        vs.clear();
        const size_t n = ring.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double ua = ring[j].x + ring[j].y, ub = ring[i].x + ring[i].y;
            // The half-open test counts a vertex lying on the line once, and an edge with ua == ub
            // never passes it, so t never divides by zero.
            if ((ua > u) != (ub > u)) {
                const double t = (u - ua) / (ub - ua);
                const double x = ring[j].x + t * (ring[i].x - ring[j].x);
                const double y = ring[j].y + t * (ring[i].y - ring[j].y);
                vs.push_back(x - y);
            }
        }
        std::sort(vs.begin(), vs.end());
        // Sorted crossings pair up even-odd into inside spans, and x = (u + v) / 2 and y = (u - v)
        // / 2 turn them back into table coordinates.
        for (size_t k = 0; k + 1 < vs.size(); k += 2)
            out.push_back({{(u + vs[k]) / 2, (u - vs[k]) / 2}, {(u + vs[k + 1]) / 2, (u - vs[k + 1]) / 2}});
    }
    return out;
}

} // namespace plaquet
