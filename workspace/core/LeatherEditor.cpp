// Edits of the hide and its zones with their undo history.
#include "workspace/core/LeatherEditor.h"

#include <cmath>

namespace plaquet {

LeatherEditor::LeatherEditor(LeatherHide& leather, std::function<void()> changed)
    : mLeather(leather), mChanged(std::move(changed)) {}

// Copies the whole hide, its zones and grades before each change so that undo can put it back.
// Past kUndoSteps (50) the oldest copy is dropped, so after 51 changes only the last 50 can be
// undone.
void LeatherEditor::remember() {
    mHistory.push_back(mLeather);
    if (mHistory.size() > kUndoSteps)
        mHistory.pop_front();
}

void LeatherEditor::notify() {
    if (mChanged)
        mChanged();
}

void LeatherEditor::setHide(Hide hide) {
    remember();
    mLeather.hide = std::move(hide);
    notify();
}

void LeatherEditor::clearHide() {
    // When there is nothing to remove, no copy is stored, so undo never spends a step restoring an
    // identical hide.
    if (mLeather.hide.empty() && mLeather.hide.holes.empty())
        return;
    remember();
    mLeather.hide = {};
    notify();
}

void LeatherEditor::beginZone(ZoneKind kind) {
    // A drag in progress is put down first, so that endMovePoint keeps or drops its snapshot
    // before the mode changes.
    if (mMode == Mode::MovingPoint)
        endMovePoint();
    mMode = Mode::DrawingZone;
    mDraftKind = kind;
    mDraft.clear();
}

bool LeatherEditor::addZonePoint(PointMm p) {
    if (mMode != Mode::DrawingZone || !std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    // The second click of a double click lands on the first one's point.
    if (!mDraft.empty() && mDraft.back() == p)
        return true;
    mDraft.push_back(p);
    return true;
}

bool LeatherEditor::closeZone() {
    if (mMode != Mode::DrawingZone)
        return false;
    mMode = Mode::Idle;
    // The draft is moved out and then cleared, because a moved-from vector has no guaranteed
    // contents.
    RingMm ring = std::move(mDraft);
    mDraft.clear();
    // A last click on the first point repeats that point: A,B,C,A becomes A,B,C before the count
    // check.
    if (ring.size() >= 2 && ring.back() == ring.front())
        ring.pop_back();
    // With fewer than three points, or a ringArea of zero or less (three points on one line, for
    // example), the zone is dropped. The mode is already Idle and no undo step has been taken.
    if (ring.size() < 3 || ringArea(ring) <= 0)
        return false;
    remember();
    mLeather.zones.push_back({mDraftKind, std::move(ring)});
    notify();
    return true;
}

void LeatherEditor::cancelZone() {
    if (mMode == Mode::DrawingZone)
        mMode = Mode::Idle;
    mDraft.clear();
}

int LeatherEditor::zoneAt(PointMm p) const {
    // The scan runs from the last zone back to the first, so where zones overlap the one added
    // latest, drawn on top, is found.
    for (int i = int(mLeather.zones.size()) - 1; i >= 0; --i)
        if (ringContains(mLeather.zones[size_t(i)].outline, p))
            return i;
    return -1;
}

bool LeatherEditor::deleteZone(int index) {
    if (index < 0 || size_t(index) >= mLeather.zones.size())
        return false;
    remember();
    mLeather.zones.erase(mLeather.zones.begin() + index);
    notify();
    return true;
}

bool LeatherEditor::setZoneKind(int index, ZoneKind kind) {
    if (index < 0 || size_t(index) >= mLeather.zones.size() ||
        mLeather.zones[size_t(index)].kind == kind)
        return false;
    remember();
    mLeather.zones[size_t(index)].kind = kind;
    notify();
    return true;
}

std::optional<LeatherEditor::PointRef> LeatherEditor::pointNear(PointMm p, double tol) const {
    std::optional<PointRef> best;
    // Squared distances are compared, which avoids a square root, and starting at tol² keeps only
    // points within tol. Because the test is <=, a later point at the same distance replaces an
    // earlier one, so holes win ties with the outline.
    double bestD = tol * tol;
    auto scan = [&](const RingMm& ring, int id) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const double dx = ring[i].x - p.x, dy = ring[i].y - p.y;
            const double d = dx * dx + dy * dy;
            if (d <= bestD) {
                bestD = d;
                best = PointRef{id, i};
            }
        }
    };
    // With no hide there is nothing to pick, even when holes remain.
    if (mLeather.hide.empty())
        return std::nullopt;
    scan(mLeather.hide.outline, -1);
    for (size_t h = 0; h < mLeather.hide.holes.size(); ++h)
        scan(mLeather.hide.holes[h], int(h));
    return best;
}

bool LeatherEditor::beginMovePoint(PointMm p, double toleranceMm) {
    if (mMode != Mode::Idle)
        return false;
    const auto ref = pointNear(p, toleranceMm);
    if (!ref)
        return false;
    // The snapshot is taken at pick-up, before any move, so the whole drag is a single undo step.
    remember();
    mMoving = *ref;
    mMode = Mode::MovingPoint;
    return true;
}

void LeatherEditor::movePointTo(PointMm p) {
    if (mMode != Mode::MovingPoint || !std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    // A ring of -1 is the outline; any other value is the hole index that pointNear stored.
    RingMm& ring = mMoving.ring < 0 ? mLeather.hide.outline : mLeather.hide.holes[size_t(mMoving.ring)];
    if (mMoving.index < ring.size())
        ring[mMoving.index] = p;
    // Every move notifies, so listeners follow the drag, but no snapshot is added.
    notify();
}

void LeatherEditor::endMovePoint() {
    if (mMode != Mode::MovingPoint)
        return;
    mMode = Mode::Idle;
    // A press and release without a move changes nothing to undo.
    if (!mHistory.empty() && mHistory.back() == mLeather)
        mHistory.pop_back();
    notify();
}

void LeatherEditor::setPieceGrade(int drawing, int piece, AcceptedGrade grade) {
    // Setting a grade the piece already has stores no undo step and sends no notification.
    if (mLeather.grade(drawing, piece) == grade)
        return;
    remember();
    mLeather.setGrade(drawing, piece, grade);
    notify();
}

bool LeatherEditor::undo() {
    if (mMode == Mode::DrawingZone) {
        // The points of the zone being drawn go first, one by one.
        if (!mDraft.empty()) {
            mDraft.pop_back();
            return true;
        }
        // Once the draft is empty, undo leaves drawing mode and goes on to the last stored change.
        mMode = Mode::Idle;
    }
    // An unfinished drag is ended first. If it moved the point, the following step restores the
    // copy from before the pick-up, which takes the drag back.
    if (mMode == Mode::MovingPoint)
        endMovePoint();
    if (mHistory.empty())
        return false;
    mLeather = std::move(mHistory.back());
    mHistory.pop_back();
    notify();
    return true;
}

void LeatherEditor::reset() {
    // Nothing is notified here. A drag that is still open just ends, and its snapshot goes with
    // the history.
    mHistory.clear();
    mDraft.clear();
    mMode = Mode::Idle;
}

} // namespace plaquet
