// Layout engine: the rubber band with its single and group fills, the
// context-menu commands (re-place, copy, delete), the moving group and its
// drop, and undo of removals.
#include "workspace/core/LayoutWorkspace.h"

#include "settings/MessageTexts.h"
#include "workspace/core/PieceGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace plaquet {

// Used together with the flagExport option: a placed piece for which this is true is left out of
// the completed counts when it is deleted.
bool isExported(const PlacedPiece& p);

namespace {

// The text shown when the planned quantities are too small, as an overlay after a fill and in a
// message box after a copy.
constexpr int kNotEnoughQuantityText = textid::kNotEnoughQuantity;
// The selection pen width in millimetres. A band of normal size reaches half of it around the
// outline, and a band with no size reaches all of it.
constexpr double kOutlinePenWidth = 3.0;
// Bands whose larger side is under this many millimetres get a reach scaled down in proportion.
constexpr double kSmallBandMm = 10.0;
// A fill never makes more copies than this, whatever the quantities say.
constexpr long kMaxFillCopies = 10000;

// Per-kind counts: how many entries of each (drawing, piece, foot side).
using KindKey = std::tuple<int, int, bool>; // drawing, piece, right foot
using KindCounts = std::map<KindKey, int>;

// Any foot value other than kFootRight counts as the left side, so a record's foot value falls
// into one of exactly two kinds per piece.
KindKey kindOf(const PlacementRecord& r) {
    return {r.drawingIndex(), r.pieceIndex(), r.foot() == PlacementRecord::kFootRight};
}

// Gives the distance to the nearest point of the filled rectangle, which is 0 inside it. For
// example, the point (12, 5) against the rectangle 0..10 × 0..10 gives dx 2 and dy 0, so the
// distance is 2.
double pointRectDistance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = std::max({x0 - px, 0.0, px - x1});
    const double dy = std::max({y0 - py, 0.0, py - y1});
    return std::hypot(dx, dy);
}

// Projects the point onto the segment, clamps the projection to the ends and measures the distance
// to that point. A segment of zero length takes t = 0, so the distance is measured to its start.
double pointSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// Compares orientation signs. A product ≤ 0 accepts touching, so a segment that ends exactly on a
// rectangle edge counts as crossing it.
bool segmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                   double dy) {
    auto orient = [](double px, double py, double qx, double qy, double rx, double ry) {
        const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
        return (v > 0) - (v < 0);
    };
    return orient(ax, ay, bx, by, cx, cy) * orient(ax, ay, bx, by, dx, dy) <= 0 &&
           orient(cx, cy, dx, dy, ax, ay) * orient(cx, cy, dx, dy, bx, by) <= 0;
}

// Distance from a segment to a filled rectangle (0 when they meet).
double segmentRectDistance(const SegmentNode& s, double x0, double y0, double x1, double y1) {
    // If either end of the segment lies inside or on the rectangle, the two meet and the result is
    // 0.
    const double ax = s.x0(), ay = s.y0(), bx = s.x1(), by = s.y1();
    auto inside = [&](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    if (inside(ax, ay) || inside(bx, by))
        return 0;
    // The corners are listed around the rectangle, so corners i and (i + 1) % 4 always form one of
    // its edges.
    const double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
    // When nothing crosses, the nearest pair is either an end of the segment against the rectangle
    // or a corner against the segment. Both kinds are checked.
    double best = std::min(pointRectDistance(ax, ay, x0, y0, x1, y1),
                           pointRectDistance(bx, by, x0, y0, x1, y1));
    for (int i = 0; i < 4; ++i) {
        if (segmentsCross(ax, ay, bx, by, cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4]))
            return 0;
        best = std::min(best, pointSegmentDistance(cx[i], cy[i], ax, ay, bx, by));
    }
    return best;
}

// The outline of a working piece: its contour with the longest |dx| + |dy|.
const ContourNode* outlineOf(const PieceNode& piece) {
    // Returns null for a piece with no contours. On equal lengths the first contour found is kept,
    // because the comparison is strict.
    const ContourNode* best = nullptr;
    double bestLen = -1;
    for (const auto& layer : piece.layers)
        for (const auto& c : layer.contours) {
            double len = 0;
            for (const auto& s : c.segments)
                len += std::fabs(s.x1() - s.x0()) + std::fabs(s.y1() - s.y0());
            if (len > bestLen) {
                bestLen = len;
                best = &c;
            }
        }
    return best;
}

// Whether the outline drawn with the selection pen meets the band. A small
// band is magnified to 10 mm first, which makes the pen relatively thinner;
// a band of no size at all (press and release on one pixel) takes the pieces
// whose outline passes within the pen width of that point.
bool outlineTouchesBand(const PieceNode& piece, double x0, double y0, double x1, double y1) {
    const ContourNode* outline = outlineOf(piece);
    if (!outline)
        return false;
    // The band is measured by its larger side, so a band that is thin but long still counts as
    // full size.
    const double side = std::max(x1 - x0, y1 - y0);
    double reach;
    // For example, a band 4 mm across reaches 1.5 × 4 / 10 = 0.6 mm, while a band of 10 mm or more
    // reaches 1.5 mm.
    if (side <= 0)
        reach = kOutlinePenWidth;
    else if (side < kSmallBandMm)
        reach = kOutlinePenWidth / 2 * side / kSmallBandMm;
    else
        reach = kOutlinePenWidth / 2;
    for (const auto& s : outline->segments)
        if (segmentRectDistance(s, x0, y0, x1, y1) <= reach)
            return true;
    return false;
}

// Builds the box from the extents stored in the record, not from the piece geometry.
Bounds recordBox(const PlacementRecord& r) {
    Bounds b;
    b.add(r.minX(), r.minY());
    b.add(r.maxX(), r.maxY());
    return b;
}

} // namespace

// --- selection ------------------------------------------------------------------

std::vector<PlacedPiece*> LayoutWorkspace::selectedPieces() {
    // Copies that follow the mouse take the place of the selection. Indices beyond the layout are
    // skipped. The pointers refer to mProject.placed or mCopies, so adding or erasing pieces makes
    // them stale.
    std::vector<PlacedPiece*> out;
    if (!mCopies.empty()) {
        for (auto& c : mCopies)
            out.push_back(&c);
        return out;
    }
    for (size_t i : mSelected)
        if (i < mProject.placed.size())
            out.push_back(&mProject.placed[i]);
    return out;
}

// With full set, the box covers the full geometry; otherwise it covers the working geometry. No
// selection gives an empty Bounds.
Bounds LayoutWorkspace::selectionBox(bool full) {
    Bounds b;
    for (PlacedPiece* p : selectedPieces())
        b.add(boundsOf(full ? p->full : p->working));
    return b;
}

// Tests against record boxes with their edges included, and skips indices beyond the layout.
bool LayoutWorkspace::pointInSelectedBox(PointMm p) const {
    for (size_t i : mSelected) {
        if (i >= mProject.placed.size())
            continue;
        const PlacementRecord& r = mProject.placed[i].record;
        if (p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY())
            return true;
    }
    return false;
}

// The static layer is marked dirty only when something was actually selected.
void LayoutWorkspace::clearSelection() {
    if (!mSelected.empty())
        mReq.staticLayerDirty = true;
    mSelected.clear();
}

// Without drawings a release does nothing. A fill is tried only while pieces are selected. A fill
// that fails returns false, so the band then selects instead.
void LayoutWorkspace::rubberBandRelease(PointPx press, PointPx release) {
    if (mProject.drawings.empty())
        return;
    const PointMm a = toMm(press), b = toMm(release);
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    if (!mSelected.empty() && tryFill(a, b, x0, y0, x1, y1))
        return;
    selectInRect(x0, y0, x1, y1);
}

// Replaces the whole selection with the result. A piece is taken when its record box lies inside
// the band or when its working outline comes near the band. The result keeps layout order.
void LayoutWorkspace::selectInRect(double x0, double y0, double x1, double y1) {
    std::vector<size_t> chosen;
    const auto& placed = mProject.placed;
    // A band of no size reaches as far as the pen width around its point.
    const double grow = (x1 > x0 || y1 > y0) ? 0.0 : kOutlinePenWidth;
    for (size_t i = 0; i < placed.size(); ++i) {
        const PlacementRecord& r = placed[i].record;
        if (r.maxX() < x0 - grow || r.minX() > x1 + grow || r.maxY() < y0 - grow ||
            r.minY() > y1 + grow)
            continue;
        const bool boxInside = r.minX() >= x0 && r.maxX() <= x1 && r.minY() >= y0 && r.maxY() <= y1;
        if (boxInside || outlineTouchesBand(placed[i].working, x0, y0, x1, y1))
            chosen.push_back(i);
    }
    mSelected = chosen;
    mReq.staticLayerDirty = true;
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

// Works only when the press lands strictly inside the selection's record box. The band's larger
// extent chooses the axis, and the release chooses the direction. For example, with a box from x =
// 0 to 50, a press at 20 and a release at 180, the fill is horizontal with dir +1, extent 50, far
// edge 50 and 130 mm available.
bool LayoutWorkspace::tryFill(PointMm press, PointMm release, double x0, double y0, double x1,
                              double y1) {
    const bool single = mSelected.size() == 1;
    Bounds box;
    for (size_t i : mSelected)
        box.add(recordBox(mProject.placed[i].record));
    if (!(press.x > box.minX && press.x < box.maxX && press.y > box.minY && press.y < box.maxY))
        return false;
    const bool horizontal = (x1 - x0) > (y1 - y0);
    const double dir = horizontal ? (release.x > press.x ? 1 : -1) : (release.y > press.y ? 1 : -1);
    const double extent = horizontal ? box.maxX - box.minX : box.maxY - box.minY;
    const double target = horizontal ? release.x : release.y;
    const double farEdge =
        horizontal ? (dir > 0 ? box.maxX : box.minX) : (dir > 0 ? box.maxY : box.minY);
    const double available = dir * (target - farEdge);
    // An empty or degenerate selection box, or less room than one copy of the box, falls back to
    // plain selection.
    if (!(extent > 0) || available < extent)
        return false;

    // Failure leaves the layout untouched and makes the caller select by the band instead.
    auto fail = [&] {
        mReq.overlayTextId = kNotEnoughQuantityText;
        mReq.redrawCanvas = true;
        return false;
    };

    // The record is copied because the layout changes before this function ends.
    const PlacementRecord first = mProject.placed[mSelected.front()].record;
    int64_t remaining = 0;
    // A single piece may use only what remains planned for its own foot.
    if (single) {
        const FootCounts c = footCounts(first.drawingIndex(), first.pieceIndex());
        const bool right = first.foot() == PlacementRecord::kFootRight;
        remaining = right ? int64_t{c.rightPlanned} - c.rightCompleted
                          : int64_t{c.leftPlanned} - c.leftCompleted;
        if (remaining <= 0)
            return fail();
    }

    // The first copy: put beside the source with a 2 mm gap, then slid back
    // against the source alone until it keeps the spacing. The travel limit
    // bounds the slide, so a shape that never touches fails the fill.
    PieceShape shape;
    for (size_t i : mSelected)
        shape.add(mProject.placed[i].working);
    // The copy starts one box width plus 2 mm away from the source along the fill direction.
    const double start = dir * (extent + 2);
    const double sx = horizontal ? start : 0, sy = horizontal ? 0 : start;
    // The shape is tested against itself shifted, so only the source matters here, not the rest of
    // the layout.
    const OverlapAt againstSource = [&](double dx, double dy) {
        return shape.overlaps(shape, sx + dx, sy + dy);
    };
    const SlideStep toward = horizontal ? SlideStep{-dir, 0} : SlideStep{0, -dir};
    const SlideResult slid =
        slideToContact(againstSource, toward, mOptions.layoutDis, travelLimit());
    if (slid.limitReached)
        return fail();
    // The pitch is the final offset between the source and the first copy. It must still point in
    // the fill direction.
    const double pitch = horizontal ? sx + slid.dx : sy + slid.dy;
    if (!(pitch * dir > 0))
        return fail();

    // For example, 130 mm available over an extent of 50 gives n = 2.
    long n = std::max(1L, static_cast<long>(available / extent));
    if (single) {
        // With a pitch of 48, n = 2 leaves the last copy's edge at 146, short of 180, so n becomes
        // 3. That puts the edge at 194, past the release, and the loop stops there, provided 3
        // copies remain.
        n = static_cast<long>(std::min<int64_t>(n, remaining));
        // Extend while the last copy stops short of the release point.
        while (n < kMaxFillCopies && dir * (target - (farEdge + n * pitch)) > 0 &&
               n + 1 <= remaining)
            ++n;
    } else {
        // For a group, each kind limits how many whole copies of the set fit. For example, 2 left
        // feet of one piece with 5 still to place allow 5 / 2 = 2 sets.
        KindCounts kinds;
        for (size_t i : mSelected)
            ++kinds[kindOf(mProject.placed[i].record)];
        int64_t allowed = kMaxFillCopies;
        for (const auto& [kind, count] : kinds) {
            const FootCounts c = footCounts(std::get<0>(kind), std::get<1>(kind));
            const int64_t left = std::get<2>(kind) ? int64_t{c.rightPlanned} - c.rightCompleted
                                                   : int64_t{c.leftPlanned} - c.leftCompleted;
            allowed = std::min(allowed, std::max<int64_t>(0, left / count));
        }
        // Too little quantity reduces n, possibly to zero, and shows the overlay. It does not
        // fail, so the band still does not turn into a selection.
        if (allowed < n) {
            mReq.overlayTextId = kNotEnoughQuantityText;
            n = static_cast<long>(allowed);
        }
    }
    n = std::min(n, kMaxFillCopies);

    // The box of the combined working geometry, as overlapsAt expects for this shape.
    const Bounds shapeBox = [&] {
        Bounds b;
        for (size_t i : mSelected)
            b.add(boundsOf(mProject.placed[i].working));
        return b;
    }();
    // The sources are copied because mSelected is cleared and appendPlaced can move the layout's
    // storage.
    std::vector<PlacedPiece> sources;
    std::vector<const PlacedPiece*> sourcePieces;
    for (size_t i : mSelected)
        sources.push_back(mProject.placed[i]);
    for (const PlacedPiece& src : sources)
        sourcePieces.push_back(&src);
    const std::vector<GradedPart> parts = gradedParts(sourcePieces);
    mSelected.clear();
    std::vector<PlacedPiece> added;
    // A step that overlaps the layout or the hide is skipped, but later steps are still tried.
    // Copies are tested against the layout as it was before any copy was added.
    for (long k = 1; k <= n; ++k) {
        const double dx = horizontal ? k * pitch : 0, dy = horizontal ? 0 : k * pitch;
        if (overlapsAt({&shape, shapeBox, AcceptedGrade::Any, &parts}, dx, dy, {}))
            continue;
        for (const PlacedPiece& src : sources) {
            PlacedPiece copy = src;
            copy.moveBy(dx, dy);
            copy.rebuildWorking();
            added.push_back(std::move(copy));
        }
    }
    // Restoring an earlier removal could now land on a copy.
    mHistory.clear();
    // A copy counts toward completed only when appendPlaced accepts it.
    for (PlacedPiece& p : added) {
        const PlacementRecord r = p.record;
        if (appendPlaced(std::move(p)))
            addCompleted(r.drawingIndex(), r.pieceIndex(), r.foot(), +1);
    }
    mMode = CanvasMode::Idle;
    mModified = true;
    mReq.redrawAll();
    mReq.refreshProjector = mReq.staticLayerDirty = true;
    return true;
}

// --- context-menu commands -------------------------------------------------------

void LayoutWorkspace::command(CanvasCommand c) {
    // The menu opens only in Idle; a command arriving while a group follows
    // the mouse would pick it up again and lose where it came from.
    if (mMode != CanvasMode::Idle)
        return;
    // Each handler does nothing without a selection.
    switch (c) {
    case CanvasCommand::Replace:
        replaceSelection();
        break;
    case CanvasCommand::Copy:
        copySelection();
        break;
    case CanvasCommand::Delete:
        deleteSelection();
        break;
    }
}

// Moves the selection so that the centre of its full-geometry box sits under the pointer. Kind 2
// re-places the selected pieces; kind 1 carries new copies.
void LayoutWorkspace::pickUpSelection(int kind) {
    const Bounds b = selectionBox(true);
    const PointMm at = toMm(mCurrent);
    moveSelection(at.x - (b.minX + b.maxX) / 2, at.y - (b.minY + b.maxY) / 2);
    // Drags are then measured from the pointer position after the jump.
    mPress = mLastDrag = mCurrent;
    mMode = CanvasMode::MovingGroup;
    mGroupMoveKind = kind;
    mReq.staticLayerDirty = mReq.redrawCanvas = mReq.redrawProjector = true;
}

// mMoveOrigin keeps the pieces in selection order. cancelGroupMove matches them back by position.
void LayoutWorkspace::replaceSelection() {
    if (mSelected.empty())
        return;
    mMoveOrigin.clear();
    for (size_t i : mSelected)
        mMoveOrigin.push_back(mProject.placed[i]);
    pickUpSelection(2);
}

// Every kind must have room for its count on top of what is completed. Otherwise a message box is
// requested and nothing changes. Kinds without a count entry are not checked.
void LayoutWorkspace::copySelection() {
    if (mSelected.empty())
        return;
    KindCounts kinds;
    for (size_t i : mSelected)
        ++kinds[kindOf(mProject.placed[i].record)];
    for (const auto& [kind, count] : kinds) {
        PieceCount* c = countOf(std::get<0>(kind), std::get<1>(kind));
        if (!c)
            continue;
        const int64_t done = std::get<2>(kind) ? c->rightCompleted() : c->leftCompleted();
        const int64_t planned = std::get<2>(kind) ? c->rightPlanned() : c->leftPlanned();
        if (done + count > planned) {
            mReq.messageBoxTextId = kNotEnoughQuantityText;
            return;
        }
    }
    mCopies.clear();
    for (size_t i : mSelected)
        mCopies.push_back(mProject.placed[i]);
    // With the selection cleared and mCopies filled, selectedPieces returns the copies.
    mSelected.clear();
    pickUpSelection(1);
}

// Every deleted piece goes into the undo snapshot. With flagExport on, exported pieces do not
// lower the completed counts.
void LayoutWorkspace::deleteSelection() {
    if (mSelected.empty())
        return;
    KindCounts kinds;
    std::vector<PlacedPiece> snapshot;
    for (size_t i : mSelected) {
        const PlacedPiece& p = mProject.placed[i];
        if (!(mOptions.flagExport && isExported(p)))
            ++kinds[kindOf(p.record)];
        snapshot.push_back(p);
    }
    erasePlaced(std::vector<size_t>(mSelected));
    mHistory.push_back({std::move(snapshot)});
    for (const auto& [kind, count] : kinds)
        addCompleted(std::get<0>(kind), std::get<1>(kind),
                     std::get<2>(kind) ? PlacementRecord::kFootRight : 0, -count);
    mSelected.clear();
    mModified = true;
    mReq.redrawAll();
    mReq.refreshProjector = mReq.staticLayerDirty = true;
}

// --- the moving group --------------------------------------------------------------

void LayoutWorkspace::moveSelection(double dx, double dy) {
    // Only pieces that are already placed tell the caches they moved. Copies are not in the layout
    // yet.
    for (PlacedPiece* p : selectedPieces())
        p->moveBy(dx, dy);
    if (mCopies.empty())
        piecesMoved(mSelected);
}

// Turns every piece about the centre of the selection's working box, so the group keeps its shape.
void LayoutWorkspace::rotateSelection(double radians) {
    const Bounds b = selectionBox(false);
    const double cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
    for (PlacedPiece* p : selectedPieces()) {
        rotatePiece(p->full, radians, cx, cy);
        p->rebuildWorking();
    }
    if (mCopies.empty())
        piecesMoved(mSelected);
}

// Mirrors about the vertical or horizontal centre line of the working box.
void LayoutWorkspace::mirrorSelection(bool leftToRight) {
    const Bounds b = selectionBox(false);
    for (PlacedPiece* p : selectedPieces()) {
        if (leftToRight)
            mirrorPieceX(p->full, (b.minX + b.maxX) / 2);
        else
            mirrorPieceY(p->full, (b.minY + b.maxY) / 2);
        p->rebuildWorking();
    }
    if (mCopies.empty())
        piecesMoved(mSelected);
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

// Any drop first clears the removal history. When re-placing, the moved pieces are left out of the
// overlap test so they do not collide with their own old places. If decide finds no place, the
// group keeps following the mouse.
void LayoutWorkspace::groupDrop(PointPx dragPx, bool click) {
    mHistory.clear();
    std::vector<size_t> excluded;
    if (mGroupMoveKind == 2)
        excluded = mSelected; // kept sorted: ring order
    PieceShape shape;
    Bounds box;
    std::vector<const PlacedPiece*> pieces;
    for (PlacedPiece* p : selectedPieces()) {
        shape.add(p->working);
        box.add(boundsOf(p->working));
        pieces.push_back(p);
    }
    const std::vector<GradedPart> parts = gradedParts(pieces);
    const auto moved = decide({&shape, box, AcceptedGrade::Any, &parts}, dragPx, click, excluded);
    mReq.redrawCanvas = mReq.redrawProjector = true;
    if (!moved)
        return;
    // The offset is applied before copies are added, so they enter the layout at the decided
    // place.
    moveSelection(moved->x, moved->y);
    if (mGroupMoveKind == 2) {
        for (PlacedPiece* p : selectedPieces())
            p->rebuildWorking();
        piecesMoved(mSelected);
    } else {
        for (PlacedPiece& p : mCopies) {
            p.rebuildWorking();
            const PlacementRecord r = p.record;
            if (appendPlaced(std::move(p)))
                addCompleted(r.drawingIndex(), r.pieceIndex(), r.foot(), +1);
        }
        mCopies.clear();
    }
    // After a successful drop, the move state goes back to Idle with nothing selected.
    mMoveOrigin.clear();
    mModified = true;
    mMode = CanvasMode::Idle;
    mGroupMoveKind = 0;
    mSelected.clear();
    mReq.redrawAll();
    mReq.refreshProjector = mReq.staticLayerDirty = true;
}

void LayoutWorkspace::cancelGroupMove() {
    if (mGroupMoveKind == 2) {
        // Put the pieces back exactly as they were, whatever turns and
        // mirrors happened on the way, so that they cannot end up over a
        // neighbour.
        for (size_t k = 0; k < mSelected.size() && k < mMoveOrigin.size(); ++k)
            if (mSelected[k] < mProject.placed.size())
                mProject.placed[mSelected[k]] = mMoveOrigin[k];
        // Tells the caches that the restored pieces moved back.
        piecesMoved(mSelected);
    }
    mCopies.clear();
    mMoveOrigin.clear();
    mSelected.clear();
    mMode = CanvasMode::Idle;
    mGroupMoveKind = 0;
    mReq.redrawAll();
    mReq.staticLayerDirty = true;
}

// Any other mode leaves everything as it is.
void LayoutWorkspace::endMove() {
    if (mMode == CanvasMode::MovingGroup)
        cancelGroupMove();
}

// --- undo ----------------------------------------------------------------------------

void LayoutWorkspace::undo() {
    // With a hide tool chosen, undo takes back the hide's edits.
    if (mLeatherTool != LeatherTool::None) {
        // If the undo ended the zone being drawn while DrawZone is still the tool, a new zone of
        // the current kind begins.
        mLeather.undo();
        if (mLeatherTool == LeatherTool::DrawZone && mLeather.mode() != LeatherEditor::Mode::DrawingZone)
            mLeather.beginZone(mLeatherKind);
        mReq.redrawCanvas = mReq.redrawProjector = true;
        return;
    }
    if (mHistory.empty())
        return;
    // The step is popped for good, so an undone step cannot be redone.
    HistoryStep step = std::move(mHistory.back());
    mHistory.pop_back();
    // An accepted fill is undone by removing its pieces.
    if (step.added) {
        undoFill(step.pieces);
        return;
    }
    // Removed pieces come back at the end of the layout with their boxes refreshed, so their
    // indices differ from before.
    for (PlacedPiece& p : step.pieces) {
        p.updateBox();
        const PlacementRecord r = p.record;
        if (appendPlaced(std::move(p)))
            addCompleted(r.drawingIndex(), r.pieceIndex(), r.foot(), +1);
    }
    mModified = true;
    mReq.redrawAll();
    mReq.refreshProjector = mReq.staticLayerDirty = true;
}

} // namespace plaquet
