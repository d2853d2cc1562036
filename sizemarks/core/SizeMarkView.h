// The working state of the size-mark view: the graphic being edited and its
// reference copy, the mm-to-pixel transform, the tool mode, contour and node
// selection, node dragging, undo of ten steps, the mark anchors, and the
// edits (delete, recolour, rotate, merge, restore, adding marks). Input comes
// in client pixels; the widget only converts events and draws.
#pragma once

#include "libs/toothcode/ToothCode.h"
#include "model/OutlineRecords.h"
#include "model/shapes/ShapePointEditor.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace plaquet {

class ToothCodeLibrary;

/// Millimetres to client pixels and back: `s` mm per pixel, origin (x0, y0)
/// in mm at pixel (0, 0).
struct SizeMarkTransform {
    static constexpr double kMinScale = 0.003; ///< zooming in stops here (mm per pixel)

    double s = 1;
    double x0 = 0;
    double y0 = 0;
    double extentW = 0; ///< visible extent, mm
    double extentH = 0;
    int w = 1; ///< client size, pixels
    int h = 1;

    /// Fits a piece of W x H mm, centred, into a client of w x h pixels.
    void fit(double pieceW, double pieceH, int clientW, int clientH);
    /// Cut to integers; pixels on the border are pulled one pixel in.
    int toPixelX(double xMm) const;
    int toPixelY(double yMm) const;
    double toMmX(double px) const { return px * s + x0; }
    double toMmY(double py) const { return py * s + y0; }
    /// Wheel at (px, py): a negative delta zooms out by 1.5, any other in by
    /// 0.5; refused (false, unchanged) below kMinScale.
    bool zoom(double px, double py, int delta);
};

struct ContourRef {
    size_t layer = 0;
    size_t contour = 0;
    bool operator==(const ContourRef&) const = default;
};

class SizeMarkView {
public:
    enum class Mode { Select = 1, Node = 2, SizeMark = 3 };
    static constexpr size_t kUndoSteps = 10;
    static constexpr double kRotateStep = 0.017453292222222222; ///< radians
    static constexpr int kNodeHitPx = 6;
    static constexpr int kClickWidenPx = 3;

    /// `piece` is the working copy and becomes the reference graphic too;
    /// contours whose ends meet (|dx| + |dy| < 0.001) are marked closed.
    SizeMarkView(PieceNode piece, double pieceWMm, double pieceHMm);

    const PieceNode& piece() const { return mPiece; }
    PieceNode& piece() { return mPiece; }
    const PieceNode& reference() const { return mReference; }
    SizeMarkTransform& transform() { return mTransform; }
    const SizeMarkTransform& transform() const { return mTransform; }
    /// Client size: the fit is applied at the next paint while pending.
    void setClientSize(int w, int h);
    /// Applies a pending fit (called when painting).
    void fitIfPending();
    void zoom(int px, int py, int delta);

    Mode mode() const { return mMode; }
    /// Entering size-mark mode clears every selection.
    void setMode(Mode mode);
    bool modified() const { return mModified; }
    void setModified(bool on) { mModified = on; }
    const std::vector<std::pair<double, double>>& anchors() const { return mAnchors; }
    /// The anchors on the reference graphic: where each mark lies on the
    /// graphic as it was before the rotations made since (the other sizes
    /// are not rotated, so the marks are carried to them from here).
    const std::vector<std::pair<double, double>>& referenceAnchors() const { return mReferenceAnchors; }
    /// The rotations and shifts since the reference was taken: a point of
    /// the reference lies at (c x - s y + tx, s x + c y + ty) on the working copy.
    struct Placement {
        double c = 1, s = 0, tx = 0, ty = 0;
        std::pair<double, double> apply(double x, double y) const { return {c * x - s * y + tx, s * x + c * y + ty}; }
        std::pair<double, double> invert(double x, double y) const {
            return {c * (x - tx) + s * (y - ty), -s * (x - tx) + c * (y - ty)};
        }
    };
    const Placement& placement() const { return mPlacement; }
    const std::vector<ContourRef>& selection() const { return mSelection; }
    struct SelectedNode {
        double xMm, yMm;
    };
    const std::vector<SelectedNode>& selectedNodes() const { return mSelectedNodes; }
    size_t undoDepth() const { return mUndo.size(); }
    bool pressed() const { return mPressed; }
    int pressX() const { return mPressX; }
    int pressY() const { return mPressY; }
    int currentX() const { return mCurX; }
    int currentY() const { return mCurY; }
    /// The segment being dragged (contour and segment index), if any.
    struct NodeEdit {
        ContourRef contour;
        size_t segment = 0;
        bool endHit = false; ///< the end point (else the start) was hit
    };
    const std::optional<NodeEdit>& nodeEdit() const { return mNodeEdit; }

    // Mouse input in client pixels.
    void press(int px, int py);
    void move(int px, int py);
    /// Left button up; in size-mark mode adds marks (through `marks`).
    struct MarkOutcome {
        bool added = false;
        toothcode::Refusal refusal = toothcode::Refusal::None; ///< the most telling one
        std::string message;
    };
    MarkOutcome release(int px, int py, bool shift, bool ctrl);
    void doubleClick(int px, int py, bool shift, bool ctrl);

    /// What the size-mark mode sends to the tooth-code module.
    void setMarkSource(const ToothCodeLibrary* library, toothcode::ToothParams params) {
        mLibrary = library;
        mParams = params;
    }
    /// Adds marks at pixel (px, py): the first contour (layers and contours in
    /// ring order) that accepts the point receives them.
    MarkOutcome addMarks(int px, int py);

    // Edits; each records an undo step and sets the modified flag.
    bool deleteSelectedContours();
    bool deleteSelectedNodes();
    bool recolour(uint32_t color);
    /// +1 step when the pointer is in the right half of the client, else -1.
    void rotate(int pointerX);
    bool undo();
    /// The source graphic again: modified cleared, anchors, selections and
    /// undo steps dropped, the reference re-taken.
    void restore(PieceNode source);
    /// Merges connected lines (0.1 mm), closes near-closed contours and
    /// snaps the ends of lines-only contours.
    void mergeConnected();
    void clearSelection();

    /// Contours under the rectangle spanned by two pixel points (a click is
    /// widened by 3 pixels); a click returns only the first one found.
    std::vector<ContourRef> hitContours(int ax, int ay, int bx, int by, bool click) const;

    /// Marks contours closed whose last end meets the first start within
    /// `gapMm` (|dx| + |dy|).
    static void markClosed(PieceNode& piece, double gapMm);
    /// The merge, close and snap of connected lines used here and for the
    /// other sizes.
    static void mergeAndClose(PieceNode& piece);

private:
    void pushUndo(bool markStep);
    ContourNode& contourAt(ContourRef ref) { return mPiece.layers[ref.layer].contours[ref.contour]; }
    void selectNodes(int ax, int ay, int bx, int by);

    PieceNode mPiece;
    PieceNode mReference;
    double mPieceW;
    double mPieceH;
    SizeMarkTransform mTransform;
    bool mFitPending = true;
    Mode mMode = Mode::Select;
    bool mModified = false;
    std::vector<std::pair<double, double>> mAnchors;
    std::vector<std::pair<double, double>> mReferenceAnchors;
    Placement mPlacement;
    std::vector<ContourRef> mSelection;
    std::vector<SelectedNode> mSelectedNodes;
    ShapePointEditor mPointEditor;
    std::optional<ContourRef> mPointEditorContour;
    struct UndoStep {
        std::vector<LayerNode> layers;
        bool markStep = false;
        Placement placement;
    };
    std::deque<UndoStep> mUndo;
    std::optional<UndoStep> mPendingNodeUndo;
    std::optional<NodeEdit> mNodeEdit;
    bool mNodeMoved = false;
    bool mPressed = false;
    int mPressX = 0, mPressY = 0, mCurX = 0, mCurY = 0;
    const ToothCodeLibrary* mLibrary = nullptr;
    toothcode::ToothParams mParams;
};

} // namespace plaquet
