// The operator's edits of the hide and its zones: taking a detected hide,
// moving outline points, drawing zones point by point, changing a zone's
// kind, deleting zones and setting a piece's lowest grade, each undoable.
// Input arrives in millimetres from the canvas or the projector.
#pragma once

#include "model/LeatherHide.h"

#include <deque>
#include <functional>
#include <optional>

namespace plaquet {

class LeatherEditor {
public:
    enum class Mode { Idle, DrawingZone, MovingPoint };
    static constexpr size_t kUndoSteps = 50;

    /// Edits `leather` (owned by the caller); `changed` runs after every
    /// change of it (the placement obstacles are rebuilt from it).
    explicit LeatherEditor(LeatherHide& leather, std::function<void()> changed = {});

    Mode mode() const { return mMode; }

    /// Replaces the hide (a detection accepted); zones and grades stay.
    void setHide(Hide hide);
    /// Removes the hide; zones and grades stay.
    void clearHide();

    // --- zones -------------------------------------------------------------
    /// Starts a zone of `kind`: the following clicks are its points.
    void beginZone(ZoneKind kind);
    /// A click while drawing: one more point (a repeat of the last is
    /// ignored). False outside DrawingZone.
    bool addZonePoint(PointMm p);
    /// A double click: closes the zone when it has three points or more
    /// (kept as one undo step); with fewer it is dropped. Returns whether a
    /// zone was added.
    bool closeZone();
    /// Escape: the zone being drawn is dropped; nothing else changes.
    void cancelZone();
    /// The points of the zone being drawn.
    const RingMm& draft() const { return mDraft; }
    ZoneKind draftKind() const { return mDraftKind; }

    /// The last zone (the one drawn on top) whose outline holds `p`, -1 none.
    int zoneAt(PointMm p) const;
    bool deleteZone(int index);
    bool setZoneKind(int index, ZoneKind kind);

    // --- outline points ----------------------------------------------------
    /// The outline point (ring -1 the outline, else a hole index) nearest to
    /// `p` within `toleranceMm`.
    struct PointRef {
        int ring = -1;
        size_t index = 0;
    };
    std::optional<PointRef> pointNear(PointMm p, double toleranceMm) const;
    /// Picks the point near `p` up; false when there is none.
    bool beginMovePoint(PointMm p, double toleranceMm);
    void movePointTo(PointMm p);
    /// Puts the point down where it is (one undo step for the whole drag).
    void endMovePoint();

    // --- pieces ------------------------------------------------------------
    void setPieceGrade(int drawing, int piece, AcceptedGrade grade);

    /// Takes back the last change; false when there is none.
    bool undo();
    size_t undoSteps() const { return mHistory.size(); }
    /// The project was replaced: the history goes and any drawing ends.
    void reset();

private:
    void remember();
    void notify();

    LeatherHide& mLeather;
    std::function<void()> mChanged;
    std::deque<LeatherHide> mHistory;
    Mode mMode = Mode::Idle;
    RingMm mDraft;
    ZoneKind mDraftKind = ZoneKind::Defect;
    PointRef mMoving;
};

} // namespace plaquet
