// Layout engine: the current piece, placement with its slides, removal,
// mouse, wheel and keys. Selection and group commands are in
// LayoutWorkspaceGroups.cpp.
#include "workspace/core/LayoutWorkspace.h"

#include "workspace/core/PieceGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace plaquet {

namespace {

// A release closer than this to the press, as the sum of the x and y pixel distances, counts as a
// click at the press point (see leftUp).
constexpr int kClickPixels = 7;
constexpr double kPi = 3.1415926;
// Quarter turn in radians, used by the arrow keys and the middle click.
constexpr double kQuarterTurn = 1.5707963;
constexpr int16_t kExportedMark = 9;

} // namespace

bool isExported(const PlacedPiece& p); // also LayoutWorkspaceFill.cpp
// A piece counts as exported when the first layer of either its full copy or its working copy
// carries the mark. An empty layer list on one copy leaves the answer to the other.
bool isExported(const PlacedPiece& p) {
    return (!p.full.layers.empty() && p.full.layers.front().exportedMark() == kExportedMark) ||
           (!p.working.layers.empty() && p.working.layers.front().exportedMark() == kExportedMark);
}

// The clock gives whole seconds; rightDoubleClick compares it to the last change time. The leather
// editor runs the callback on each hide or zone edit: it drops the obstacle cache, marks the
// project modified, stamps the change time and asks for every redraw.
LayoutWorkspace::LayoutWorkspace(Project& project, const CanvasView& view, LayoutOptions options)
    : mProject(project), mView(view), mOptions(options),
      mClock([] { return static_cast<int64_t>(std::time(nullptr)); }),
      mLeather(project.leather, [this] {
          mObstaclesValid = false;
          mModified = true;
          mLastChangeTime = mClock();
          // After a zone is deleted the selected index may point past the end, so it falls back to
          // -1, meaning no zone is selected.
          if (mSelectedZone >= int(mProject.leather.zones.size()))
              mSelectedZone = -1;
          mReq.redrawAll();
          mReq.refreshProjector = mReq.staticLayerDirty = true;
      }) {
    mLastChangeTime = mClock();
}

// --- the hide and its zones ---------------------------------------------------

void LayoutWorkspace::setLeatherTool(LeatherTool tool, ZoneKind kind) {
    // A half-drawn zone or a point drag is ended first, so the editor is never left in the middle
    // of an edit under another tool.
    if (mLeather.mode() == LeatherEditor::Mode::DrawingZone)
        mLeather.cancelZone();
    if (mLeather.mode() == LeatherEditor::Mode::MovingPoint)
        mLeather.endMovePoint();
    // Choosing any real tool ends a group move and puts the current piece away, so mouse input
    // reaches only the hide tool.
    if (tool != LeatherTool::None && mMode == CanvasMode::MovingGroup)
        endMove();
    if (tool != LeatherTool::None)
        dropCurrentPiece();
    mLeatherTool = tool;
    mLeatherKind = kind;
    // The draw tool starts a zone at once, so the first press adds the zone's first point.
    if (tool == LeatherTool::DrawZone)
        mLeather.beginZone(kind);
    if (tool != LeatherTool::SelectZone)
        mSelectedZone = -1;
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

// The selection is cleared before the delete, so it never names a removed or shifted zone. The
// result is whatever the editor reports for the old index.
bool LayoutWorkspace::deleteSelectedZone() {
    const int z = mSelectedZone;
    mSelectedZone = -1;
    return mLeather.deleteZone(z);
}

void LayoutWorkspace::setZoneKind(ZoneKind kind) {
    // The kind is kept as the default for new zones even when no zone is selected or being drawn.
    mLeatherKind = kind;
    if (mLeatherTool == LeatherTool::SelectZone && mSelectedZone >= 0)
        mLeather.setZoneKind(mSelectedZone, kind);
    else if (mLeather.mode() == LeatherEditor::Mode::DrawingZone) {
        // The zone being drawn takes the new kind with its points so far.
        const RingMm points = mLeather.draft();
        // beginZone starts a fresh draft, so the points are copied out first and then fed back one
        // by one.
        mLeather.beginZone(kind);
        for (const PointMm& p : points)
            mLeather.addZonePoint(p);
    }
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

// The left button and Escape while a hide tool is chosen: 0 press, 1 move,
// 2 release, 3 double click, 4 Escape. True when the input was the tool's.
bool LayoutWorkspace::leatherInput(int what, PointPx p) {
    // With no tool it returns false, so the caller goes on with its normal piece handling.
    if (mLeatherTool == LeatherTool::None)
        return false;
    const PointMm at = toMm(p);
    switch (mLeatherTool) {
    case LeatherTool::Outline:
        // Grabs the outline point near the press, within kPointReachPx screen pixels converted to
        // mm at the current zoom.
        if (what == 0)
            mLeather.beginMovePoint(at, kPointReachPx * mView.mmPerPixel);
        else if (what == 1)
            mLeather.movePointTo(at);
        else if (what == 2)
            mLeather.endMovePoint();
        break;
    case LeatherTool::DrawZone:
        // Starts a draft if the editor is not drawing, so a press always adds to some zone.
        if (mLeather.mode() != LeatherEditor::Mode::DrawingZone)
            mLeather.beginZone(mLeatherKind);
        if (what == 0)
            mLeather.addZonePoint(at);
        else if (what == 3) {
            // The double click adds its own point before closing, so the zone ends at the second
            // click.
            mLeather.addZonePoint(at);
            mLeather.closeZone();
            mLeather.beginZone(mLeatherKind); // ready for the next zone
        } else if (what == 4) {
            mLeather.cancelZone();
            mLeather.beginZone(mLeatherKind);
        }
        break;
    case LeatherTool::SelectZone:
        // The selection follows each press, holding whatever index zoneAt returns.
        if (what == 0)
            mSelectedZone = mLeather.zoneAt(at);
        else if (what == 4)
            mSelectedZone = -1;
        break;
    case LeatherTool::None:
        break;
    }
    // Every input taken by a tool asks for a redraw, even one the tool ignores, such as a move
    // under SelectZone.
    mReq.redrawCanvas = mReq.redrawProjector = true;
    return true;
}

// Requests pile up in mReq between calls; taking them resets mReq to its defaults, so each request
// is delivered once.
WorkspaceRequests LayoutWorkspace::takeRequests() {
    WorkspaceRequests r = mReq;
    mReq = {};
    // The properties panel shows the counts and the current piece: it follows
    // every change of either, whichever command made it.
    if (r.redrawLibrary || !(mProject.selection == mSelectionSeen))
        r.refreshProperties = true;
    // The seen selection is updated after the comparison, so the next call reports only later
    // changes.
    mSelectionSeen = mProject.selection;
    return r;
}

// A piece is addressable only when its index is valid in all three parallel arrays (shapes,
// working copies and counts); the shortest array caps the range.
bool LayoutWorkspace::pieceExists(int drawing, int piece) const {
    if (drawing < 0 || piece < 0 || static_cast<size_t>(drawing) >= mProject.drawings.size())
        return false;
    const DrawingRecord& d = mProject.drawings[static_cast<size_t>(drawing)];
    const auto p = static_cast<size_t>(piece);
    return p < d.pieces.size() && p < d.workingPieces.size() && p < d.counts.size();
}

// --- quantities -----------------------------------------------------------

PieceCount* LayoutWorkspace::countOf(int drawing, int piece) {
    // Gives null for any out-of-range pair, so every caller checks the pointer before touching
    // counts.
    if (drawing < 0 || piece < 0 || static_cast<size_t>(drawing) >= mProject.drawings.size())
        return nullptr;
    auto& counts = mProject.drawings[drawing].counts;
    return static_cast<size_t>(piece) < counts.size() ? &counts[piece] : nullptr;
}

FootCounts LayoutWorkspace::footCounts(int drawing, int piece) const {
    // countOf is non-const only because it hands out a writable pointer; here it is only read. A
    // missing piece gives all-zero counts, which footStatus reads as Done.
    auto* c = const_cast<LayoutWorkspace*>(this)->countOf(drawing, piece);
    return c ? footCountsOf(*c) : FootCounts{};
}

FootStatus LayoutWorkspace::currentStatus() const {
    return footStatus(footCounts(currentDrawing(), currentPiece()));
}

// Any foot other than right goes to the left count, including mode 0. A delta of -1 takes back a
// placement.
void LayoutWorkspace::addCompleted(int drawing, int piece, int foot, int delta) {
    PieceCount* c = countOf(drawing, piece);
    if (!c)
        return;
    if (foot == PlacementRecord::kFootRight)
        c->setRightCompleted(c->rightCompleted() + delta);
    else
        c->setLeftCompleted(c->leftCompleted() + delta);
}

// Clamps the setting to 0.1 to 10 mm: for example 0 becomes 0.1 and 25 becomes 10.
double LayoutWorkspace::spacing() const {
    return std::clamp(mOptions.layoutDis, 0.1, 10.0);
}

// A slide may travel at most 40% of the shorter machine side: 0.4 × 900 = 360 mm for the default
// 1200 × 900 area.
double LayoutWorkspace::travelLimit() const {
    return 0.4 * std::min(mOptions.machineWidth, mOptions.machineHeight);
}

// --- the current piece and its hover copies -------------------------------

bool LayoutWorkspace::takePiece(int drawing, int piece) {
    // Only the shape arrays are checked; a piece without a count record can still be taken, and
    // its count lookups then give null.
    if (drawing < 0 || static_cast<size_t>(drawing) >= mProject.drawings.size())
        return false;
    const DrawingRecord& d = mProject.drawings[drawing];
    if (piece < 0 || static_cast<size_t>(piece) >= d.pieces.size() ||
        static_cast<size_t>(piece) >= d.workingPieces.size())
        return false;
    mProject.selection = {drawing, piece};
    remember(drawing, piece);
    buildHover();
    mReq.redrawAll();
    mReq.refreshProperties = true;
    return true;
}

void LayoutWorkspace::remember(int drawing, int piece) {
    // Keeps a copy of the piece's shape, so findRemembered can still find the piece after the
    // library reorders. A drawing of -1 forgets it. Callers must pass a valid piece index with any
    // valid drawing.
    mLastDrawing = drawing;
    mLastPiece = piece;
    if (drawing < 0)
        mLastPieceShape.reset();
    else
        mLastPieceShape = mProject.drawings[static_cast<size_t>(drawing)].pieces[piece];
}

bool LayoutWorkspace::findRemembered(int& drawing, int& piece) const {
    if (!mLastPieceShape)
        return false;
    // The remembered piece itself, wherever it stands now: pieces deleted in
    // the library move the others up.
    auto is = [&](int d, int p) {
        return pieceExists(d, p) &&
               mProject.drawings[static_cast<size_t>(d)].pieces[static_cast<size_t>(p)] ==
                   *mLastPieceShape;
    };
    // The old position is tried first, then every piece in drawing and piece order. The first
    // equal shape wins, so two identical pieces resolve to the earlier one.
    if (is(mLastDrawing, mLastPiece)) {
        drawing = mLastDrawing;
        piece = mLastPiece;
        return true;
    }
    for (int d = 0; d < static_cast<int>(mProject.drawings.size()); ++d)
        for (int p = 0; p < static_cast<int>(mProject.drawings[d].pieces.size()); ++p)
            if (is(d, p)) {
                drawing = d;
                piece = p;
                return true;
            }
    return false;
}

void LayoutWorkspace::buildHover() {
    // The current selection must name a valid piece, as takePiece and chooseNextPiece ensure. The
    // copies are shifted so that the reference box (the merged copy's if there is one, else the
    // working copy's) starts at 0,0; placeCurrent later centres them on the pointer.
    const DrawingRecord& d = mProject.drawings[currentDrawing()];
    const size_t p = static_cast<size_t>(currentPiece());
    mHoverWorking = d.workingPieces[p];
    mHoverFull = d.pieces[p];
    mHoverMerged.reset();
    if (const MergedCopy* m = d.mergedCopyOf(p))
        mHoverMerged = m->copy;
    const Bounds b = boundsOf(mHoverMerged ? *mHoverMerged : *mHoverWorking);
    for (auto* h : {&mHoverWorking, &mHoverFull, &mHoverMerged})
        if (*h)
            translatePiece(**h, -b.minX, -b.minY);
    const PieceCount* c = countOf(currentDrawing(), currentPiece());
    // A piece whose next foot is right is shown mirrored once, across its vertical centre line.
    if (c && c->footMode() == PieceCount::kFootModeRight)
        mirrorHover(true);
}

void LayoutWorkspace::clearHover() {
    mHoverWorking.reset();
    mHoverFull.reset();
    mHoverMerged.reset();
}

void LayoutWorkspace::setCurrentNone() {
    mProject.selection.clear();
    clearHover();
}

void LayoutWorkspace::mirrorHover(bool leftToRight) {
    if (!mHoverWorking)
        return;
    // All copies mirror about the centre of the same reference box, so they stay aligned with each
    // other. A flip about the centre leaves the box where it is, so no shift back is needed.
    const Bounds b = boundsOf(mHoverMerged ? *mHoverMerged : *mHoverWorking);
    for (auto* h : {&mHoverWorking, &mHoverFull, &mHoverMerged})
        if (*h) {
            if (leftToRight)
                mirrorPieceX(**h, (b.minX + b.maxX) / 2);
            else
                mirrorPieceY(**h, (b.minY + b.maxY) / 2);
        }
}

void LayoutWorkspace::rotateHover(double radians) {
    if (!mHoverWorking)
        return;
    // The turn is about the centre of the reference box. All copies are then shifted back so that
    // the turned box again starts at 0,0. Using one box for all of them keeps their relative
    // offsets.
    PieceNode& ref = mHoverMerged ? *mHoverMerged : *mHoverWorking;
    const Bounds b = boundsOf(ref);
    const double cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
    for (auto* h : {&mHoverWorking, &mHoverFull, &mHoverMerged})
        if (*h)
            rotatePiece(**h, radians, cx, cy);
    const Bounds r = boundsOf(ref);
    for (auto* h : {&mHoverWorking, &mHoverFull, &mHoverMerged})
        if (*h)
            translatePiece(**h, -r.minX, -r.minY);
}

void LayoutWorkspace::rotate(double radians) {
    // A current piece takes priority over a moving group. With neither, nothing changes and no
    // redraw is asked for.
    if (hasCurrentPiece())
        rotateHover(radians);
    else if (mMode == CanvasMode::MovingGroup)
        rotateSelection(radians);
    else
        return;
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

void LayoutWorkspace::mirror(bool leftToRight) {
    if (hasCurrentPiece())
        mirrorHover(leftToRight);
    else if (mMode == CanvasMode::MovingGroup)
        mirrorSelection(leftToRight);
    else
        return;
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

bool LayoutWorkspace::switchFoot() {
    // Returns true when the caller should mirror: the mode changed, or left/right layout is off.
    // Returns false when there is no count or no switch is allowed; for example, mode 1 with
    // LeftOnly stays 1 and gives false.
    PieceCount* c = countOf(currentDrawing(), currentPiece());
    if (!c)
        return false;
    const int32_t mode = c->footMode();
    const FootStatus status = currentStatus();
    if (mode != 1 && mode != 2)
        return true; // left/right layout off: nothing to switch
    if (status == FootStatus::BothOpen)
        c->setFootMode(mode == 1 ? 2 : 1);
    else if (status == FootStatus::RightOnly && mode == 1)
        c->setFootMode(2);
    else if (status == FootStatus::LeftOnly && mode == 2)
        c->setFootMode(1);
    else
        return false;
    return true;
}

void LayoutWorkspace::chooseNextPiece() {
    const auto& drawings = mProject.drawings;
    // The search starts at the current piece itself, so a piece that still has pieces to place
    // stays current. A current index of -1 starts at 0.
    const int d0 = std::max(currentDrawing(), 0), p0 = std::max(currentPiece(), 0);
    auto acceptable = [&](int d, int p) {
        // Acceptable means shown (hidden is 0), not done, and with a working copy.
        const PieceCount& c = drawings[d].counts[p];
        return c.hidden() == 0 && !pieceDone(footCounts(d, p)) &&
               static_cast<size_t>(p) < drawings[d].workingPieces.size();
    };
    int foundD = -1, foundP = -1;
    auto search = [&](int fromD, int fromP) {
        for (int d = fromD; d < static_cast<int>(drawings.size()); ++d) {
            // The loop runs over the shorter of counts and pieces, so acceptable never indexes
            // past either array.
            const int n =
                static_cast<int>(std::min(drawings[d].counts.size(), drawings[d].pieces.size()));
            for (int p = d == fromD ? fromP : 0; p < n; ++p)
                if (acceptable(d, p)) {
                    foundD = d;
                    foundP = p;
                    return true;
                }
        }
        return false;
    };
    // When nothing is found from the current piece to the end, the search wraps to the start.
    if (!search(d0, p0))
        search(0, 0);
    mReq.redrawAll();
    // With nothing left to place, the current piece, the remembered piece and the mode are all
    // cleared, which ends placement.
    if (foundD < 0) {
        setCurrentNone();
        remember(-1, -1);
        mMode = CanvasMode::Idle;
        return;
    }
    PieceCount& c = mProject.drawings[foundD].counts[foundP];
    const FootStatus status = footStatus(footCounts(foundD, foundP));
    // The found piece's foot is set to the one still open before the hover copies are built.
    if (status == FootStatus::RightOnly)
        c.setFootMode(2);
    else if (status == FootStatus::LeftOnly)
        c.setFootMode(1);
    mProject.selection = {foundD, foundP};
    remember(foundD, foundP);
    buildHover(); // in the orientation of the (possibly new) foot
}

// --- overlap against the layout -------------------------------------------

void LayoutWorkspace::ensureIndex() const {
    const auto& placed = mProject.placed;
    // A change in piece count resets every cached shape. This happens before the early return, so
    // shapeOf is never indexed past its end.
    if (mShapes.size() != placed.size())
        mShapes.assign(placed.size(), nullptr);
    // mSerials[pos] is the index id of the piece at pos, and mPositionOf[serial] is its current
    // position, or -1 once erased. A full rebuild makes serial equal position for every piece;
    // otherwise the incremental state is kept.
    if (mIndexValid && mSerials.size() == placed.size())
        return;
    mIndex.clear();
    mSerials.resize(placed.size());
    mPositionOf.resize(placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const PlacementRecord& r = placed[i].record;
        mSerials[i] = static_cast<uint32_t>(i);
        mPositionOf[i] = static_cast<int64_t>(i);
        mIndex.insert(static_cast<uint32_t>(i), {r.minX(), r.minY(), r.maxX(), r.maxY()});
    }
    mIndexValid = true;
}

const PieceShape& LayoutWorkspace::shapeOf(size_t i) const {
    // Builds the overlap shape from the working copy on first use; cleared entries are rebuilt on
    // the next call.
    if (!mShapes[i])
        mShapes[i] = std::make_shared<const PieceShape>(mProject.placed[i].working);
    return *mShapes[i];
}

void LayoutWorkspace::layoutReplaced() {
    // Everything tied to the old indices is dropped: cached shapes, selection, undo history, fill
    // preview and zone selection. The box index and the obstacles rebuild lazily on next use.
    endMove();
    mIndexValid = false;
    mObstaclesValid = false;
    mLeather.reset();
    if (mLeatherTool == LeatherTool::DrawZone)
        mLeather.beginZone(mLeatherKind);
    mSelectedZone = -1;
    mShapes.clear();
    mSelected.clear();
    mHistory.clear();
    mFillPreview.clear();
}

void LayoutWorkspace::piecesMoved(const std::vector<size_t>& indices) {
    // Cached shapes of moved pieces are dropped. If the index is stale, ensureIndex rebuilds it
    // later; otherwise each moved box is inserted again under the piece's existing serial.
    for (size_t i : indices)
        if (i < mShapes.size())
            mShapes[i] = nullptr;
    if (!mIndexValid || mSerials.size() != mProject.placed.size())
        return;
    for (size_t i : indices) {
        if (i >= mSerials.size())
            continue;
        const PlacementRecord& r = mProject.placed[i].record;
        mIndex.insert(mSerials[i], {r.minX(), r.minY(), r.maxX(), r.maxY()});
    }
}

bool LayoutWorkspace::appendPlaced(PlacedPiece piece) {
    // A record that names no piece of the drawings would count nothing and
    // be saved as a corrupt layout.
    if (!pieceExists(piece.record.drawingIndex(), piece.record.pieceIndex()))
        return false;
    ensureIndex();
    const PlacementRecord& r = piece.record;
    // The new serial is one past every serial handed out, so erased serials are never reused. For
    // example, after three pieces and one erase the next serial is 3, while the piece sits at
    // position 2.
    const auto serial = static_cast<uint32_t>(mPositionOf.size());
    mIndex.insert(serial, {r.minX(), r.minY(), r.maxX(), r.maxY()});
    mSerials.push_back(serial);
    mPositionOf.push_back(static_cast<int64_t>(mProject.placed.size()));
    mProject.placed.add(std::move(piece));
    mShapes.push_back(nullptr);
    return true;
}

void LayoutWorkspace::erasePlaced(const std::vector<size_t>& indices) {
    ensureIndex();
    // Duplicates are removed so no index is erased twice. Erasing from the highest index down
    // keeps the lower indices valid during the loop.
    std::vector<size_t> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it >= mProject.placed.size())
            continue;
        mProject.placed.remove(*it);
        mShapes.erase(mShapes.begin() + static_cast<std::ptrdiff_t>(*it));
        mIndex.remove(mSerials[*it]);
        mPositionOf[mSerials[*it]] = -1;
        mSerials.erase(mSerials.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    // The surviving positions are renumbered once, after all erasures.
    for (size_t pos = 0; pos < mSerials.size(); ++pos)
        mPositionOf[mSerials[pos]] = static_cast<int64_t>(pos);
    // Selected indices past an erased one close up; erased ones leave.
    std::vector<size_t> kept;
    for (size_t s : mSelected) {
        if (std::binary_search(sorted.begin(), sorted.end(), s))
            continue;
        // Each kept index drops by the number of erased indices below it. Example: erasing 2 and 5
        // with selection {1, 3, 6} gives {1, 2, 4}.
        kept.push_back(s - (std::lower_bound(sorted.begin(), sorted.end(), s) - sorted.begin()));
    }
    mSelected = kept;
}

const HideObstacles& LayoutWorkspace::obstacles() const {
    // Built on first use after a hide change; the leather callback and layoutReplaced clear the
    // flag.
    if (!mObstaclesValid) {
        mObstacles.build(mProject.leather);
        mObstaclesValid = true;
    }
    return mObstacles;
}

bool LayoutWorkspace::obstructed(const Candidate& c, double dx, double dy) const {
    const HideObstacles& o = obstacles();
    if (o.empty())
        return false;
    auto boxOf = [](const Bounds& b) { return PlacedBoxIndex::Box{b.minX, b.minY, b.maxX, b.maxY}; };
    // Without parts, the whole candidate is tested with one grade. A group is tested part by part,
    // each part with its own grade, and empty parts are skipped.
    if (!c.parts)
        return o.obstructs(*c.shape, boxOf(c.box), dx, dy, c.grade);
    for (const GradedPart& part : *c.parts)
        if (!part.box.empty && o.obstructs(part.shape, boxOf(part.box), dx, dy, part.grade))
            return true;
    return false;
}

std::vector<LayoutWorkspace::GradedPart>
LayoutWorkspace::gradedParts(const std::vector<const PlacedPiece*>& pieces) const {
    // Groups pieces by the grade of their drawing piece, so a group needs one obstructs call per
    // grade. Parts keep the order in which their grades are first met.
    std::vector<GradedPart> parts;
    for (const PlacedPiece* p : pieces) {
        const AcceptedGrade g =
            mProject.leather.grade(p->record.drawingIndex(), p->record.pieceIndex());
        auto it = std::find_if(parts.begin(), parts.end(),
                               [g](const GradedPart& part) { return part.grade == g; });
        if (it == parts.end()) {
            parts.push_back({});
            it = parts.end() - 1;
            it->grade = g;
        }
        it->shape.add(p->working);
        it->box.add(boundsOf(p->working));
    }
    return parts;
}

bool LayoutWorkspace::overlapsAt(const Candidate& c, double dx, double dy,
                                 const std::vector<size_t>& excluded) const {
    // The order is: an empty candidate never overlaps, then the hide obstacles, then placed pieces
    // near the moved box. excluded holds positions, not serials, and must be sorted because it is
    // binary-searched.
    ensureIndex();
    if (c.box.empty)
        return false;
    if (obstructed(c, dx, dy))
        return true;
    const PlacedBoxIndex::Box box{c.box.minX + dx, c.box.minY + dy, c.box.maxX + dx,
                                  c.box.maxY + dy};
    if (mLinearScan) {
        // Walks every placed piece with a direct box test instead of using the index.
        for (size_t id = 0; id < mProject.placed.size(); ++id) {
            const PlacementRecord& r = mProject.placed[id].record;
            if (r.maxX() < box.minX || r.minX() > box.maxX || r.maxY() < box.minY ||
                r.minY() > box.maxY || std::binary_search(excluded.begin(), excluded.end(), id))
                continue;
            if (shapeOf(id).overlaps(*c.shape, dx, dy))
                return true;
        }
        return false;
    }
    return mIndex.anyNear(box, [&](uint32_t serial) {
        // Serials of erased pieces map to -1 and are skipped.
        const int64_t pos = mPositionOf[serial];
        if (pos < 0 || std::binary_search(excluded.begin(), excluded.end(), size_t(pos)))
            return false;
        return shapeOf(static_cast<size_t>(pos)).overlaps(*c.shape, dx, dy);
    });
}

bool LayoutWorkspace::overlapsLayout(const PieceNode& piece, double dx, double dy,
                                     AcceptedGrade grade) const {
    // A single piece is tested with no exclusions.
    const PieceShape shape(piece);
    return overlapsAt({&shape, boundsOf(piece), grade}, dx, dy, {});
}

std::optional<PointMm> LayoutWorkspace::decide(const Candidate& c, PointPx dragPx, bool click,
                                               const std::vector<size_t>& excluded) {
    // The result is the offset from the dropped position, or nothing when no spot is found. A
    // click, or an empty layout on an empty hide, only accepts the drop where it is.
    const bool e = overlapsAt(c, 0, 0, excluded);
    if (click || (mProject.placed.empty() && obstacles().empty()))
        return e ? std::nullopt : std::optional<PointMm>(PointMm{0, 0});
    // The drag in mm; minus the drag is where the piece stood at the press.
    const double dragX = dragPx.x * mView.mmPerPixel, dragY = dragPx.y * mView.mmPerPixel;
    const bool b = overlapsAt(c, -dragX, -dragY, excluded);
    const OverlapAt test = [&](double dx, double dy) { return overlapsAt(c, dx, dy, excluded); };
    const SlideStep forward = stepAlong(dragPx.x, dragPx.y, true);
    const SlideStep backward = stepAlong(dragPx.x, dragPx.y, false);
    const double s = spacing(), t = travelLimit();
    SlideResult r;
    // Free at both ends slides forward along the drag to contact. Free at the start but
    // overlapping at the drop slides back out. Overlapping at the start but free at the drop
    // slides back to contact. Both overlapping slides back out, passing the candidate's width and
    // height as the extra step.
    if (!b && !e)
        r = slideToContact(test, forward, s, t);
    else if (!b && e)
        r = slideOutOfOverlap(test, backward, s, t, std::nullopt);
    else if (b && !e)
        r = slideToContact(test, backward, s, t);
    else
        r = slideOutOfOverlap(test, backward, s, t,
                              SlideStep{c.box.maxX - c.box.minX, c.box.maxY - c.box.minY});
    if (!r.accepted)
        return std::nullopt;
    return PointMm{r.dx, r.dy};
}

// --- placement --------------------------------------------------------------

void LayoutWorkspace::placeCurrent() {
    const int d = currentDrawing(), p = currentPiece();
    PieceCount* count = countOf(d, p);
    // Stops without any change when the count, the hover copy or the piece is missing.
    if (!count || !mHoverWorking || !pieceExists(d, p))
        return;
    // Each placement clears the undo history, so undo reaches back only to removals made since the
    // last placement.
    mHistory.clear();

    const PointMm at = toMm(mRelease);
    // A merged copy keeps its curves; the placed piece will hold its working
    // copy, so the drop is decided on that.
    PieceNode candidate = mHoverMerged ? workingCopy(*mHoverMerged) : *mHoverWorking;
    const Bounds b0 = boundsOf(candidate);
    // mx and my move the hover so that its box centre sits at the release point in mm.
    const double mx = at.x - (b0.minX + b0.maxX) / 2, my = at.y - (b0.minY + b0.maxY) / 2;
    translatePiece(candidate, mx, my);
    const PieceShape shape(candidate);
    const Candidate c{&shape, boundsOf(candidate), mProject.leather.grade(d, p)};
    // leftUp sets the release equal to the press for moves shorter than kClickPixels.
    const bool click = mRelease == mPress;
    const auto moved = decide(c, {mRelease.x - mPress.x, mRelease.y - mPress.y}, click, {});
    mReq.redrawCanvas = mReq.redrawProjector = true;
    if (!moved)
        return;

    translatePiece(candidate, moved->x, moved->y);
    PieceNode full = mHoverMerged ? *mHoverMerged : *mHoverFull;
    // The full copy gets the same total offset as the candidate: the centring plus the slide.
    translatePiece(full, mx + moved->x, my + moved->y);
    // The foot recorded and counted is the one in effect before the switch below.
    const int32_t foot = count->footMode();
    PlacedPiece placed;
    placed.full = std::move(full);
    placed.record.setDrawingIndex(d);
    placed.record.setPieceIndex(p);
    placed.record.setFoot(foot);
    // Made from the moved full piece rather than kept from the candidate
    // (flattened first, then moved): opening the saved project makes it so,
    // and the two orders differ in the last bits.
    placed.rebuildWorking();
    appendPlaced(std::move(placed));
    addCompleted(d, p, foot, +1);
    mModified = true;
    mReq.redrawLibrary = mReq.refreshProjector = mReq.staticLayerDirty = true;

    // After each placement: a finished piece hands over to the next one; a foot with nothing left
    // switches to the other foot with the hover mirrored; with both feet open the foot alternates
    // only when auto_leftright is on.
    const int32_t mode = count->footMode();
    const FootStatus status = currentStatus();
    if (status == FootStatus::Done) {
        chooseNextPiece();
    } else if (status == FootStatus::RightOnly && mode == 1) {
        count->setFootMode(2);
        mirrorHover(true);
    } else if (status == FootStatus::LeftOnly && mode == 2) {
        count->setFootMode(1);
        mirrorHover(true);
    } else if (status == FootStatus::BothOpen && mOptions.autoLeftRight) {
        // Alternating only while both feet are open: with one foot left, the
        // foot stays on it instead of showing a foot that is done.
        count->setFootMode(mode == 1 ? 2 : 1);
        mirrorHover(true);
    }
    mReq.refreshProperties = true;
}

// --- removal and clearing ---------------------------------------------------

void LayoutWorkspace::removeAt(PointPx px) {
    // Removes the first placed piece, in list order, whose box contains the point; only the box is
    // tested, not the outline.
    const PointMm p = toMm(px);
    auto& placed = mProject.placed;
    for (size_t i = 0; i < placed.size(); ++i) {
        const PlacementRecord& r = placed[i].record;
        if (p.x < r.minX() || p.x > r.maxX() || p.y < r.minY() || p.y > r.maxY())
            continue;
        removePlaced(i);
        return;
    }
}

void LayoutWorkspace::removePlaced(size_t i) {
    auto& placed = mProject.placed;
    if (i >= placed.size())
        return;
    const PlacementRecord& r = placed[i].record;
    // The removed piece goes into the history before the erase, so undo can restore it.
    mHistory.push_back({{placed[i]}});
    // With flag_export on, an exported piece keeps its completed count.
    if (!(mOptions.flagExport && isExported(placed[i])))
        addCompleted(r.drawingIndex(), r.pieceIndex(), r.foot(), -1);
    erasePlaced({i});
    // Stamps the change time that rightDoubleClick compares against.
    mLastChangeTime = mClock();
    mModified = true;
    mReq.redrawAll();
    mReq.refreshProjector = mReq.staticLayerDirty = true;
}

// A point inside any placed box cancels the clear, so only a point on empty space clears.
// Completed counts are lowered piece by piece before the list is emptied.
void LayoutWorkspace::clearLayoutAt(PointMm p) {
    auto& placed = mProject.placed;
    for (const PlacedPiece& piece : placed) {
        const PlacementRecord& r = piece.record;
        if (p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY())
            return;
    }
    for (const PlacedPiece& piece : placed)
        if (!(mOptions.flagExport && isExported(piece)))
            addCompleted(piece.record.drawingIndex(), piece.record.pieceIndex(),
                         piece.record.foot(), -1);
    placed.clear();
    mSelected.clear();
    mShapes.clear();
    mIndexValid = false;
    mReq.redrawAll();
    mReq.staticLayerDirty = true;
}

void LayoutWorkspace::answerClearLayout(bool yes) {
    // Acts only on a pending question, and only once; a no just drops it.
    if (!mClearPending)
        return;
    mClearPending = false;
    if (!yes)
        return;
    clearLayoutAt(mClearPoint);
    mModified = true;
    mReq.refreshProjector = true;
    mHistory.clear();
}

void LayoutWorkspace::dropCurrentPiece() {
    // endMove comes first, so no group move is left open when the piece is put away.
    endMove();
    setCurrentNone();
    mMode = CanvasMode::Idle;
    mReq.redrawAll();
    mReq.refreshProperties = true;
}

void LayoutWorkspace::clearAll() {
    // Clears the drawings as well as the layout. remember(-1, -1) forgets the piece a middle click
    // would take back.
    setCurrentNone();
    mMode = CanvasMode::Idle;
    mGroupMoveKind = 0;
    mProject.drawings.clear();
    mHistory.clear();
    mFillPreview.clear();
    mProject.placed.clear();
    mSelected.clear();
    mCopies.clear();
    mMoveOrigin.clear();
    remember(-1, -1);
    mShapes.clear();
    mIndexValid = false;
    mReq.refreshProjector = true;
    mReq.redrawAll();
}

// --- mouse --------------------------------------------------------------------

void LayoutWorkspace::mouseMove(PointPx p, MouseSource source) {
    // The position is tracked even while the middle button is down.
    mMouseSource = source;
    mCurrent = p;
    if (mMiddleDown)
        return;
    if (leatherInput(1, p))
        return;
    if (mMode == CanvasMode::MovingGroup) {
        // The group follows the mouse by the pixel step since the last event, converted to mm;
        // mLastDrag advances each time so no step is applied twice.
        moveSelection((p.x - mLastDrag.x) * mView.mmPerPixel,
                      (p.y - mLastDrag.y) * mView.mmPerPixel);
        mLastDrag = p;
        mReq.redrawProjector = true;
        mReq.redrawCanvas = source == MouseSource::Canvas;
    } else if (hasCurrentPiece()) {
        // Any movement with a piece in hand enters Placing and drops the group selection.
        mMode = CanvasMode::Placing;
        clearSelection();
        mReq.redrawCanvas = mReq.redrawProjector = true;
    }
    // A rubber band starts only on a left drag over the layout with nothing in hand and drawings
    // loaded.
    if (mLeftDown && mMode == CanvasMode::Idle && !hasCurrentPiece() && !mProject.drawings.empty())
        mRubberBand = true;
}

void LayoutWorkspace::leftDown(PointPx p, MouseSource source) {
    mMouseSource = source;
    if (leatherInput(0, p)) {
        mCurrent = p;
        return;
    }
    // Press, current and release are all reset, so the next release is measured from this press.
    mPress = mCurrent = mRelease = p;
    mLeftDown = true;
}

void LayoutWorkspace::leftDoubleClick(PointPx p, MouseSource source) {
    // Outside the hide tools, a double click acts as a new press, and the following release is
    // handled like any other.
    if (!leatherInput(3, p))
        leftDown(p, source);
}

void LayoutWorkspace::leftUp(PointPx p, MouseSource source) {
    if (leatherInput(2, p))
        return;
    const PointPx raw = p;
    const bool wasDown = mLeftDown;
    mLeftDown = false;
    mRelease = mCurrent = p;
    // A projector release with Ctrl held updates only the position.
    if (source == MouseSource::Projector && mCtrl)
        return;
    // Example: press (100,100) and release (103,102) give 3 + 2 = 5 < 7, a click at (100,100); a
    // release at (104,103) gives 7 and counts as a drag.
    if (std::abs(p.x - mPress.x) + std::abs(p.y - mPress.y) < kClickPixels)
        mRelease = mPress;
    mReq.staticLayerDirty = true;
    const bool click = mRelease == mPress;
    const PointPx drag{mRelease.x - mPress.x, mRelease.y - mPress.y};

    if (mMode == CanvasMode::MovingGroup) {
        // Only group move kinds 1 and 2 drop here; other kinds return without a drop.
        if (mGroupMoveKind == 1 || mGroupMoveKind == 2)
            groupDrop(drag, click);
        return;
    }
    if (mCtrl)
        return;
    // Releasing inside the selection's box with nothing in hand places the selection again.
    if (mMode == CanvasMode::Idle && !mSelected.empty() && !hasCurrentPiece() &&
        pointInSelectedBox(toMm(mRelease))) {
        replaceSelection();
        return;
    }
    if (hasCurrentPiece()) {
        PieceCount* c = countOf(currentDrawing(), currentPiece());
        const FootStatus status = currentStatus();
        // A piece already done at release is replaced by the next one instead of being placed.
        if (status == FootStatus::Done) {
            chooseNextPiece();
            return;
        }
        // The foot is corrected before placing, so a piece is not placed on a foot with nothing
        // left.
        if (c && status == FootStatus::RightOnly && c->footMode() == 1) {
            c->setFootMode(2);
            mirrorHover(true);
        } else if (c && status == FootStatus::LeftOnly && c->footMode() == 2) {
            c->setFootMode(1);
            mirrorHover(true);
        }
        placeCurrent();
        return;
    }
    // wasDown keeps a release without a matching leftDown press from ending a rubber band.
    if (wasDown && mMode == CanvasMode::Idle) {
        rubberBandRelease(mPress, raw);
        mRubberBand = false;
        mReq.redrawCanvas = true;
    }
}

void LayoutWorkspace::rightDown(PointPx p, MouseSource source, int projectorPiece) {
    // With Shift or Ctrl held, the right press does nothing; rightUp handles Shift.
    if (mShift || mCtrl)
        return;
    // With a selection: a piece in hand only redraws, and a press inside the selection box opens
    // the context menu at that pixel.
    if (mMode == CanvasMode::Idle && !mSelected.empty()) {
        if (hasCurrentPiece()) {
            mReq.redrawCanvas = true;
            return;
        }
        if (pointInSelectedBox(toMm(p))) {
            mReq.showContextMenu = true;
            mReq.contextMenuAt = p;
            mReq.contextMenuSource = source;
            return;
        }
    }
    // With nothing in hand, a moving group mirrors; otherwise the press removes the placed piece
    // under it.
    if (!hasCurrentPiece()) {
        if (mMode == CanvasMode::MovingGroup) {
            mirrorSelection(true);
        } else {
            // The projector knows which piece lies under its pointer: its
            // pixels, not the linear conversion, show where the piece is.
            if (source == MouseSource::Projector) {
                if (projectorPiece >= 0)
                    removePlaced(size_t(projectorPiece));
            } else {
                removeAt(p);
            }
            mModified = true; // also when the click met no piece
            mReq.refreshProjector = true;
        }
    } else if (mMode == CanvasMode::Placing && switchFoot()) {
        mirrorHover(true);
    }
    mReq.redrawCanvas = mReq.redrawProjector = true;
}

void LayoutWorkspace::rightUp(PointPx, MouseSource) {
    // Releasing the right button also clears Ctrl; with Shift held the view is fitted.
    mCtrl = false;
    if (mShift)
        mReq.fitView = mReq.redrawCanvas = true;
}

void LayoutWorkspace::rightDoubleClick(PointPx p, MouseSource source) {
    // In order: cancel a group move, put away the piece in hand, otherwise ask whether to clear
    // the layout.
    if (mMode == CanvasMode::MovingGroup) {
        cancelGroupMove();
        return;
    }
    if (hasCurrentPiece()) {
        if (mMode == CanvasMode::Placing && switchFoot())
            mirrorHover(true);
        mMode = CanvasMode::Idle;
        setCurrentNone();
        mReq.redrawAll();
        return;
    }
    // The clock counts whole seconds, so a right double click in the same second as the last
    // change does not ask to clear.
    if (mClock() != mLastChangeTime) {
        mClearPending = true;
        mClearPoint = toMm(p);
        mReq.askClearLayout = true;
        mReq.askClearLayoutOwner = source;
    }
}

void LayoutWorkspace::middleDown(PointPx p) {
    mMiddleDown = true;
    mMiddlePress = p;
}

void LayoutWorkspace::middleUp(PointPx p) {
    mMiddleDown = false;
    // Only a release at the exact press pixel acts; any movement cancels the action.
    if (!(p == mMiddlePress))
        return;
    if (hasCurrentPiece() || mMode == CanvasMode::MovingGroup) {
        rotate(-kQuarterTurn);
        return;
    }
    // With nothing in hand or selected, the middle click takes back the remembered piece for
    // placing.
    int d = -1, piece = -1;
    if (mMode == CanvasMode::Idle && mSelected.empty() && findRemembered(d, piece) &&
        takePiece(d, piece)) {
        mMode = CanvasMode::Placing;
        mReq.redrawAll();
    }
}

void LayoutWorkspace::wheel(int delta, PointPx p, MouseSource source) {
    // The projector source never zooms. Shift always zooms, and Ctrl picks the rotate_ang1 step.
    auto zoom = [&] {
        if (source == MouseSource::Projector)
            return;
        mReq.zoom = true;
        mReq.zoomAt = p;
        mReq.zoomDelta = delta;
    };
    if (mShift) {
        zoom();
        return;
    }
    const double degrees = mCtrl ? mOptions.rotateAng1 : mOptions.rotateAng2;
    // Only the sign of delta matters. Example: delta -120 with rotate_ang2 = 1 gives -1°, about
    // -0.01745 rad.
    const double a = (delta > 0 ? 1 : -1) * degrees * kPi / 180;
    if (hasCurrentPiece()) {
        rotate(a);
    } else if (mSelected.empty() && mCopies.empty()) {
        zoom();
    } else if (mMode == CanvasMode::Idle && !mLeftDown) {
        zoom();
    } else if (mMode == CanvasMode::MovingGroup) {
        rotate(a);
    }
}

// --- keys ---------------------------------------------------------------------

void LayoutWorkspace::keyDown(WorkspaceKey key) {
    switch (key) {
    case WorkspaceKey::Shift:
        mShift = true;
        break;
    case WorkspaceKey::Control:
        mCtrl = true;
        break;
    case WorkspaceKey::Space:
        // In Placing the foot switch is tried first. Without Ctrl the hover then mirrors top to
        // bottom; with Ctrl it mirrors left to right only when the foot actually changed.
        if (hasCurrentPiece()) {
            PieceCount* c = countOf(currentDrawing(), currentPiece());
            const int32_t before = c ? c->footMode() : 0;
            if (mMode == CanvasMode::Placing)
                switchFoot();
            const bool switched = c && c->footMode() != before;
            if (!mCtrl)
                mirrorHover(false);
            else if (switched)
                mirrorHover(true);
            mReq.redrawCanvas = mReq.redrawProjector = true;
        } else if (mMode == CanvasMode::MovingGroup) {
            mirror(mCtrl);
        }
        break;
    case WorkspaceKey::Left:
        rotate(kQuarterTurn);
        break;
    case WorkspaceKey::Right:
        rotate(-kQuarterTurn);
        break;
    case WorkspaceKey::Up:
        rotate(kPi);
        break;
    case WorkspaceKey::Down:
        rotate(-kPi);
        break;
    case WorkspaceKey::A:
        // The Ctrl shortcuts read the held state that keyDown and keyUp track.
        if (mCtrl)
            mReq.selectAllInLibrary = true;
        break;
    case WorkspaceKey::Q:
        if (mCtrl) {
            mReq.openAddRectangle = true;
            mCtrl = false;
        }
        break;
    case WorkspaceKey::Z:
        if (mCtrl)
            undo();
        break;
    case WorkspaceKey::Escape:
        // Escape goes to the hide tool at the last pointer position; with no tool chosen it does
        // nothing.
        leatherInput(4, mCurrent);
        break;
    default:
        break;
    }
}

void LayoutWorkspace::keyUp(WorkspaceKey key) {
    // F3 and F5 act on release, posting a fixed code to the main window.
    if (key == WorkspaceKey::Shift)
        mShift = false;
    else if (key == WorkspaceKey::Control)
        mCtrl = false;
    else if (key == WorkspaceKey::F3)
        mReq.postToMainWindow = 24;
    else if (key == WorkspaceKey::F5)
        mReq.postToMainWindow = 25;
}

} // namespace plaquet
