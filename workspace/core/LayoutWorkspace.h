// The headless layout engine behind the canvas and the projector window:
// the piece that follows the mouse, placement with its slides, removal,
// the rubber band with its fills, group commands and undo of removals. The
// windows feed it input in canvas pixels and carry out its requests.
#pragma once

#include "model/Project.h"
#include "model/RingOperations.h"
#include "workspace/core/CanvasView.h"
#include "workspace/core/FootStatus.h"
#include "workspace/core/HideObstacles.h"
#include "workspace/core/LeatherEditor.h"
#include "workspace/core/LayoutOptions.h"
#include "workspace/core/PieceShape.h"
#include "workspace/core/PlacedBoxIndex.h"
#include "workspace/core/Slide.h"
#include "workspace/core/WorkspaceRequests.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plaquet {

enum class CanvasMode { Idle = 0, Placing = 1, MovingGroup = 3 };

enum class WorkspaceKey {
    Shift,
    Control,
    Space,
    Left,
    Right,
    Up,
    Down,
    A,
    Q,
    Z,
    Enter,
    Escape,
    F3,
    F5
};

/// What the left button does on the hide: the layout as usual, move the
/// outline's points, draw a zone by clicks, or pick a zone.
enum class LeatherTool { None, Outline, DrawZone, SelectZone };

/// Context menu commands of the canvas.
enum class CanvasCommand { Replace = 32772, Copy = 32774, Delete = 32776 };

class LayoutWorkspace {
public:
    /// The project (drawings, current piece, placed layout) stays owned by
    /// the caller; the view is read for every pixel conversion.
    LayoutWorkspace(Project& project, const CanvasView& view, LayoutOptions options = {});

    void setOptions(const LayoutOptions& options) { mOptions = options; }
    const LayoutOptions& options() const { return mOptions; }
    /// Tests every placed record in order instead of asking the box index:
    /// the plain method, kept as the reference for measurements.
    void setLinearScan(bool linear) { mLinearScan = linear; }
    /// Seconds since 1970; replaceable so that tests control the clock.
    void setClock(std::function<int64_t()> clock) { mClock = std::move(clock); }

    // --- input ---------------------------------------------------------
    /// Makes piece (drawing, piece) current with fresh hover copies (mirrored
    /// when its foot mode is 2). False for indices out of range.
    bool takePiece(int drawing, int piece);
    void mouseMove(PointPx p, MouseSource source = MouseSource::Canvas);
    void leftDown(PointPx p, MouseSource source = MouseSource::Canvas);
    void leftUp(PointPx p, MouseSource source = MouseSource::Canvas);
    /// The second press of a left double click (closes a zone being drawn;
    /// otherwise a press like any other).
    void leftDoubleClick(PointPx p, MouseSource source = MouseSource::Canvas);
    /// From the projector, `projectorPiece` is the placed index under the
    /// pointer by the projector's own piece rectangles (-1 for none): a
    /// removal takes that piece instead of searching the placement boxes.
    void rightDown(PointPx p, MouseSource source = MouseSource::Canvas, int projectorPiece = -1);
    void rightUp(PointPx p, MouseSource source = MouseSource::Canvas);
    void rightDoubleClick(PointPx p, MouseSource source = MouseSource::Canvas);
    void middleDown(PointPx p);
    void middleUp(PointPx p);
    void wheel(int delta, PointPx p, MouseSource source = MouseSource::Canvas);
    void keyDown(WorkspaceKey key);
    void keyUp(WorkspaceKey key);
    void command(CanvasCommand c);
    /// The operator's answer to the clear-layout question.
    void answerClearLayout(bool yes);

    // --- direct operations (also reached through the input above) -------
    void rotate(double radians);
    void mirror(bool leftToRight);
    /// Foot switch of the current piece in Placing, mirroring on success.
    bool switchFoot();
    void undo();
    /// Empties the layout and the workspace state (new or opened project).
    void clearAll();
    /// No current piece any more (the library was clicked outside its cells,
    /// pieces were hidden or deleted): the hover copies go, a group move
    /// ends, and the mode is Idle.
    void dropCurrentPiece();
    /// The placed layout was replaced or changed outside the engine, or
    /// pieces were removed from the drawings: a move in progress ends first.
    void layoutReplaced();
    /// Ends a group move as a right double click would (moved pieces go back,
    /// new copies are dropped); nothing outside `MovingGroup`.
    void endMove();
    /// The hide, its zones or the pieces' grades changed.
    void leatherChanged() { mObstaclesValid = false; }

    // --- filling the rest ("自动填充") ------------------------------------
    /// The layout a fill proposes, drawn over the layout until accepted or
    /// discarded; not part of the project.
    void setFillPreview(std::vector<PlacedPiece> pieces);
    const std::vector<PlacedPiece>& fillPreview() const { return mFillPreview; }
    /// Adds the pieces as placements, each counted for its foot as a hand
    /// placement counts it, as one step that one undo takes back. A piece
    /// whose drawing entry is gone, whose foot has nothing left to place or
    /// that overlaps the layout as it now stands is left out. Ends the
    /// preview; returns how many were added.
    size_t acceptFill(std::vector<PlacedPiece> pieces);

    // --- the hide and its zones -----------------------------------------
    LeatherEditor& leatherEditor() { return mLeather; }
    const LeatherEditor& leatherEditor() const { return mLeather; }
    const LeatherHide& leatherEditorLeather() const { return mProject.leather; }
    /// Chooses what the left button does on canvas and projector; a zone
    /// being drawn is dropped when the tool changes. `kind` is the kind of
    /// the zones drawn next.
    void setLeatherTool(LeatherTool tool, ZoneKind kind = ZoneKind::Defect);
    LeatherTool leatherTool() const { return mLeatherTool; }
    ZoneKind leatherZoneKind() const { return mLeatherKind; }
    /// The zone picked with SelectZone, -1 none.
    int selectedZone() const { return mSelectedZone; }
    /// Deletes the picked zone; false when none is picked.
    bool deleteSelectedZone();
    /// Gives the picked zone `kind` (and uses it for the zones drawn next).
    void setZoneKind(ZoneKind kind);
    /// How near (in canvas pixels) a press must be to an outline point.
    static constexpr int kPointReachPx = 8;
    /// Whether (drawing, piece) names a piece of the drawings.
    bool pieceExists(int drawing, int piece) const;

    // --- state ---------------------------------------------------------
    CanvasMode canvasMode() const { return mMode; }
    int groupMoveKind() const { return mGroupMoveKind; }
    int currentDrawing() const { return mProject.selection.drawing; }
    int currentPiece() const { return mProject.selection.piece; }
    bool hasCurrentPiece() const { return !mProject.selection.none(); }
    const std::optional<PieceNode>& hoverWorking() const { return mHoverWorking; }
    const std::optional<PieceNode>& hoverFull() const { return mHoverFull; }
    const std::optional<PieceNode>& hoverMerged() const { return mHoverMerged; }
    /// Placed-layout indices of the selected pieces, in ring order (empty
    /// while new copies follow the mouse).
    const std::vector<size_t>& selection() const { return mSelected; }
    /// New copies following the mouse (groupMoveKind 1).
    const std::vector<PlacedPiece>& movingCopies() const { return mCopies; }
    /// Steps Ctrl+Z can take back: removals, and accepted fills.
    size_t removalHistorySize() const { return mHistory.size(); }
    bool rubberBandActive() const { return mRubberBand; }
    bool modified() const { return mModified; }
    void setModified(bool m) { mModified = m; }
    int64_t lastChangeTime() const { return mLastChangeTime; }
    MouseSource mouseSource() const { return mMouseSource; }
    PointPx pressPoint() const { return mPress; }
    PointPx currentPoint() const { return mCurrent; }
    bool leftButtonDown() const { return mLeftDown; }
    /// Requests gathered since the last take.
    WorkspaceRequests takeRequests();

    /// The overlap test of the placement decision: the piece (translated by
    /// dx, dy) against every placed piece whose box meets its box, and
    /// against the hide (its outside, holes, defects and the grade zones
    /// below `grade`).
    bool overlapsLayout(const PieceNode& piece, double dx = 0, double dy = 0,
                        AcceptedGrade grade = AcceptedGrade::Any) const;

private:
    /// The pieces of a group that accept the same grades, tested apart
    /// against the hide's zones.
    struct GradedPart {
        PieceShape shape;
        Bounds box;
        AcceptedGrade grade = AcceptedGrade::Any;
    };
    struct Candidate {
        const PieceShape* shape;
        Bounds box;
        AcceptedGrade grade = AcceptedGrade::Any;
        /// For a group: its parts by grade (then `grade` is not used).
        const std::vector<GradedPart>* parts = nullptr;
    };

    // Placement (LayoutWorkspace.cpp).
    PieceCount* countOf(int drawing, int piece);
    FootCounts footCounts(int drawing, int piece) const;
    FootStatus currentStatus() const;
    void buildHover();
    void clearHover();
    void setCurrentNone();
    void mirrorHover(bool leftToRight);
    void rotateHover(double radians);
    void chooseNextPiece();
    void placeCurrent();
    std::optional<PointMm> decide(const Candidate& c, PointPx dragPx, bool click,
                                  const std::vector<size_t>& excluded);
    bool overlapsAt(const Candidate& c, double dx, double dy,
                    const std::vector<size_t>& excluded) const;
    void removeAt(PointPx p);
    void removePlaced(size_t index);
    void clearLayoutAt(PointMm p);
    double spacing() const;
    double travelLimit() const;
    PointMm toMm(PointPx p) const { return mView.toMm(p); }
    void ensureIndex() const;
    const HideObstacles& obstacles() const;
    bool obstructed(const Candidate& c, double dx, double dy) const;
    /// The selected pieces grouped by the grade they accept.
    std::vector<GradedPart> gradedParts(const std::vector<const PlacedPiece*>& pieces) const;
    const PieceShape& shapeOf(size_t i) const;
    /// Adds a placed piece; refused (false) when its record names no piece.
    bool appendPlaced(PlacedPiece piece);
    void remember(int drawing, int piece);
    bool findRemembered(int& drawing, int& piece) const;
    void erasePlaced(const std::vector<size_t>& indices);
    void piecesMoved(const std::vector<size_t>& indices);
    void addCompleted(int drawing, int piece, int foot, int delta);
    /// Takes an accepted fill back out (LayoutWorkspaceFill.cpp).
    void undoFill(const std::vector<PlacedPiece>& pieces);

    // Selection and group commands (LayoutWorkspaceGroups.cpp).
    std::vector<PlacedPiece*> selectedPieces();
    Bounds selectionBox(bool full);
    bool pointInSelectedBox(PointMm p) const;
    void clearSelection();
    void rubberBandRelease(PointPx press, PointPx release);
    void selectInRect(double x0, double y0, double x1, double y1);
    bool tryFill(PointMm press, PointMm release, double x0, double y0, double x1, double y1);
    void replaceSelection();
    void copySelection();
    void deleteSelection();
    void pickUpSelection(int kind);
    void groupDrop(PointPx dragPx, bool click);
    void cancelGroupMove();
    void moveSelection(double dx, double dy);
    void rotateSelection(double radians);
    void mirrorSelection(bool leftToRight);

    Project& mProject;
    const CanvasView& mView;
    LayoutOptions mOptions;
    std::function<int64_t()> mClock;
    WorkspaceRequests mReq;

    CanvasMode mMode = CanvasMode::Idle;
    int mGroupMoveKind = 0;
    std::optional<PieceNode> mHoverWorking, mHoverFull, mHoverMerged;
    int mLastDrawing = -1, mLastPiece = -1;
    std::optional<PieceNode> mLastPieceShape; ///< the remembered piece, to find it again
    Selection mSelectionSeen;                 ///< the current piece at the last takeRequests
    std::vector<size_t> mSelected;
    std::vector<PlacedPiece> mCopies;
    // Pieces being re-placed as they were when the move began, to put back
    // exactly on cancel.
    std::vector<PlacedPiece> mMoveOrigin;
    /// A removal (its pieces come back) or an accepted fill (its pieces go).
    struct HistoryStep {
        std::vector<PlacedPiece> pieces;
        bool added = false;
    };
    std::deque<HistoryStep> mHistory;
    std::vector<PlacedPiece> mFillPreview;
    int64_t mLastChangeTime = 0;
    bool mModified = false;

    MouseSource mMouseSource = MouseSource::Canvas;
    PointPx mPress, mCurrent, mLastDrag, mMiddlePress, mRelease;
    bool mLeftDown = false, mMiddleDown = false, mRubberBand = false;
    bool mShift = false, mCtrl = false;
    PointMm mClearPoint;
    bool mClearPending = false;

    // Overlap caches of the placed layout, rebuilt when it changes.
    mutable std::vector<std::shared_ptr<const PieceShape>> mShapes;
    // The index knows placed pieces by serial numbers that survive removals
    // of other pieces: mSerials[position] and mPositionOf[serial] (-1 gone).
    mutable PlacedBoxIndex mIndex;
    mutable std::vector<uint32_t> mSerials;
    mutable std::vector<int64_t> mPositionOf;
    mutable bool mIndexValid = false;
    bool mLinearScan = false;
    // The hide's obstacles, prepared when first needed after a change.
    mutable HideObstacles mObstacles;
    mutable bool mObstaclesValid = false;
    LeatherEditor mLeather;
    LeatherTool mLeatherTool = LeatherTool::None;
    ZoneKind mLeatherKind = ZoneKind::Defect;
    int mSelectedZone = -1;
    bool leatherInput(int what, PointPx p);
};

} // namespace plaquet
