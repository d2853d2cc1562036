// The hide and its zones: grades, areas and the usable area.
#include "model/LeatherHide.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

// Any hide outline, hole or zone is worth keeping. Otherwise only a piece grade other than Any is,
// since a missing entry and an Any entry mean the same thing.
bool LeatherHide::empty() const {
    if (!hide.outline.empty() || !hide.holes.empty() || !zones.empty())
        return false;
    for (const auto& d : pieceGrades)
        for (AcceptedGrade g : d)
            if (g != AcceptedGrade::Any)
                return false;
    return true;
}

// A negative or out-of-range index reads as Any, the same as a missing entry.
AcceptedGrade LeatherHide::grade(int drawing, int piece) const {
    if (drawing < 0 || piece < 0 || size_t(drawing) >= pieceGrades.size())
        return AcceptedGrade::Any;
    const auto& d = pieceGrades[size_t(drawing)];
    return size_t(piece) < d.size() ? d[size_t(piece)] : AcceptedGrade::Any;
}

// Setting Any past the end does nothing, so the table grows only for a real grade, and any gap is
// padded with Any. Example: setGrade(2, 3, AOnly) on an empty table makes three drawing entries;
// the third has four grades, and only the last is AOnly.
void LeatherHide::setGrade(int drawing, int piece, AcceptedGrade g) {
    if (drawing < 0 || piece < 0)
        return;
    if (size_t(drawing) >= pieceGrades.size()) {
        if (g == AcceptedGrade::Any)
            return;
        pieceGrades.resize(size_t(drawing) + 1);
    }
    auto& d = pieceGrades[size_t(drawing)];
    if (size_t(piece) >= d.size()) {
        if (g == AcceptedGrade::Any)
            return;
        d.resize(size_t(piece) + 1, AcceptedGrade::Any);
    }
    d[size_t(piece)] = g;
}

// Erasing moves every later drawing's grades down one index, so they stay aligned with the drawing
// list. An index with no entry changes nothing.
void LeatherHide::drawingRemoved(int drawing) {
    if (drawing >= 0 && size_t(drawing) < pieceGrades.size())
        pieceGrades.erase(pieceGrades.begin() + drawing);
}

// Any allows all grades down to C, AOrB stops at B, and AOnly allows only A. A defect rejects
// every piece.
bool zoneAccepts(ZoneKind kind, AcceptedGrade accepted) {
    switch (kind) {
    case ZoneKind::Defect: return false;
    case ZoneKind::GradeA: return true;
    case ZoneKind::GradeB: return accepted != AcceptedGrade::AOnly;
    case ZoneKind::GradeC: return accepted == AcceptedGrade::Any;
    }
    // A value outside the four kinds is treated like a defect.
    return false;
}

// Fewer than three points enclose nothing. Each edge from j to i adds (xj-xi)(yj+yi), and the sum
// is twice the signed area, so the winding direction does not matter. Example: the unit square
// (0,0),(1,0),(1,1),(0,1) sums to 2, giving area 1.
double ringArea(const RingMm& ring) {
    const size_t n = ring.size();
    if (n < 3)
        return 0;
    double twice = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        twice += (ring[j].x - ring[i].x) * (ring[j].y + ring[i].y);
    return std::abs(twice) * 0.5;
}

// A ray is cast toward +x and the result flips at each edge it crosses. The half-open height test
// counts a vertex at the ray's height once and skips horizontal edges, so b.y - a.y is never zero
// here. An empty ring contains nothing.
bool ringContains(const RingMm& ring, PointMm p) {
    bool inside = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const PointMm& a = ring[i];
        const PointMm& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}

namespace {

// Where the rings cross the line at height y, sorted.
void crossings(const std::vector<const RingMm*>& rings, double y, std::vector<double>& xs) {
    // The same half-open rule as ringContains, applied to the outline and holes together, so the
    // sorted crossings pair up into inside spans.
    xs.clear();
    for (const RingMm* r : rings) {
        const size_t n = r->size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const PointMm& a = (*r)[i];
            const PointMm& b = (*r)[j];
            if ((a.y > y) != (b.y > y))
                xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    }
    std::sort(xs.begin(), xs.end());
}

struct Span {
    double a, b;
};

} // namespace

double usableHideArea(const LeatherHide& leather, double cellMm) {
    const Hide& hide = leather.hide;
    if (hide.empty() || !(cellMm > 0))
        return 0;
    double minY = hide.outline[0].y, maxY = minY;
    for (const PointMm& p : hide.outline) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // At most this many rows, whatever the size of the hide.
    cellMm = std::max(cellMm, (maxY - minY) / 4000.0);
    std::vector<const RingMm*> hideRings{&hide.outline};
    for (const RingMm& h : hide.holes)
        hideRings.push_back(&h);
    std::vector<double> xs, dxs;
    std::vector<Span> hideSpans, cuts;
    double area = 0;
    // Each row is sampled at the centre of its band, and each span's length times cellMm stands
    // for the band's area.
    for (double y = minY + cellMm * 0.5; y < maxY; y += cellMm) {
        crossings(hideRings, y, xs);
        hideSpans.clear();
        // Under even-odd, sorted crossings alternate between entering and leaving, so consecutive
        // pairs are the inside spans with the holes already left out.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            hideSpans.push_back({xs[i], xs[i + 1]});
        // The defects on this row, merged.
        cuts.clear();
        for (const Zone& z : leather.zones) {
            if (z.kind != ZoneKind::Defect)
                continue;
            crossings({&z.outline}, y, dxs);
            for (size_t i = 0; i + 1 < dxs.size(); i += 2)
                cuts.push_back({dxs[i], dxs[i + 1]});
        }
        std::sort(cuts.begin(), cuts.end(), [](const Span& l, const Span& r) { return l.a < r.a; });
        // Overlapping defect spans are merged in place so an overlap is subtracted only once; for
        // example, [1,4] and [3,6] become [1,6].
        size_t m = 0;
        for (const Span& c : cuts) {
            if (m > 0 && c.a <= cuts[m - 1].b)
                cuts[m - 1].b = std::max(cuts[m - 1].b, c.b);
            else
                cuts[m++] = c;
        }
        cuts.resize(m);
        // Only the part of each cut inside the span is subtracted, which clips defects to the
        // hide. Example: span [0,10] with cut [8,12] loses 2.
        for (const Span& s : hideSpans) {
            double len = s.b - s.a;
            for (const Span& c : cuts)
                len -= std::max(0.0, std::min(s.b, c.b) - std::max(s.a, c.a));
            area += len * cellMm;
        }
    }
    return area;
}

const char* zoneKindName(ZoneKind kind) {
    switch (kind) {
    case ZoneKind::Defect: return "defect";
    case ZoneKind::GradeA: return "A";
    case ZoneKind::GradeB: return "B";
    case ZoneKind::GradeC: return "C";
    }
    // A value outside the four kinds gets the defect name.
    return "defect";
}

// The inverse of zoneKindName, found by trying each kind in turn. On failure, kind is left
// unchanged.
bool zoneKindFromName(const std::string& name, ZoneKind& kind) {
    for (int k = 0; k < kZoneKindCount; ++k)
        if (name == zoneKindName(ZoneKind(k))) {
            kind = ZoneKind(k);
            return true;
        }
    return false;
}

} // namespace plaquet
