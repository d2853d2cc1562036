// Hide obstacles: the outline as a boundary to stay inside, holes and zones
// through the box index.
#include "workspace/core/HideObstacles.h"

#include "libs/linefunc/ContoursOverlap.h"

namespace plaquet {

namespace {

// Turns a ring of points into closed edges: the modulo joins the last point back to the first, so
// a ring of n points gives n segments.
PreparedContour prepare(const RingMm& ring) {
    std::vector<LineSegment> lines;
    lines.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        const PointMm& a = ring[i];
        const PointMm& b = ring[(i + 1) % ring.size()];
        lines.push_back({a.x, a.y, b.x, b.y});
    }
    return PreparedContour(lines);
}

} // namespace

// Rebuilds everything on each call. An obstacle's id in the index is its position in mObstacles,
// which is why the index insert takes the size before the push_back that fills that position.
void HideObstacles::build(const LeatherHide& leather) {
    mHasHide = !leather.hide.empty();
    mOutline = mHasHide ? prepare(leather.hide.outline) : PreparedContour();
    mObstacles.clear();
    mIndex.clear();
    auto add = [this](const RingMm& ring, ZoneKind kind) {
        // Rings of fewer than three points enclose no area, so they are skipped and never
        // obstruct.
        if (ring.size() < 3)
            return;
        Obstacle o{prepare(ring), kind};
        mIndex.insert(uint32_t(mObstacles.size()),
                      {o.contour.minX(), o.contour.minY(), o.contour.maxX(), o.contour.maxY()});
        mObstacles.push_back(std::move(o));
    };
    // Holes are read only when the hide has an outline; zones are added either way.
    if (mHasHide)
        for (const RingMm& h : leather.hide.holes)
            add(h, ZoneKind::Defect);
    for (const Zone& z : leather.zones)
        add(z.outline, z.kind);
}

bool HideObstacles::obstructs(const PieceShape& shape, const PlacedBoxIndex::Box& box, double dx,
                              double dy, AcceptedGrade grade) const {
    const PlacedBoxIndex::Box moved{box.minX + dx, box.minY + dy, box.maxX + dx, box.maxY + dy};
    if (mHasHide) {
        // Inside the hide: within its box, no contour crossing its edge, and
        // one point of each contour inside it.
        if (moved.minX < mOutline.minX() || moved.maxX > mOutline.maxX() ||
            moved.minY < mOutline.minY() || moved.maxY > mOutline.maxY())
            return true;
        for (const PreparedContour& c : shape.contours()) {
            if (BoundariesTouch(mOutline, c, dx, dy))
                return true;
            // Uses the start of each contour's first segment as its test point, so every contour
            // of the shape must have at least one segment.
            const LineSegment& s = c.segments().front();
            if (!mOutline.containsPoint(s.x0 + dx, s.y0 + dy))
                return true;
        }
    }
    // With no holes or zones the index lookup is skipped.
    if (mObstacles.empty())
        return false;
    // The callback returns true to report an obstruction. Zones whose kind the grade accepts are
    // passed over, so only a contour overlap with a refused zone or a hole counts.
    return mIndex.anyNear(moved, [&](uint32_t id) {
        const Obstacle& o = mObstacles[id];
        if (zoneAccepts(o.kind, grade))
            return false;
        for (const PreparedContour& c : shape.contours())
            if (ContoursOverlap(o.contour, c, dx, dy))
                return true;
        return false;
    });
}

} // namespace plaquet
