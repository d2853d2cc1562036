// The size-mark view's state and edits (see SizeMarkView.h).
#include "sizemarks/core/SizeMarkView.h"

#include "libs/pieceproc/PieceProc.h"
#include "model/RingOperations.h"
#include "model/shapes/ConnectedLineMerge.h"
#include "sizemarks/core/ToothCodeLibrary.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

// ---- transform ----

void SizeMarkTransform::fit(double pieceW, double pieceH, int clientW, int clientH) {
    // s is in mm per pixel and takes the larger ratio, so the whole piece fits. Example: a 200 ×
    // 100 mm piece in a 400 × 400 client gives s = max(0.25, 0.5) = 0.5. The extent is then 200 ×
    // 200 mm, with x0 = 0 and y0 = −50, which centres the piece vertically.
    w = std::max(1, clientW);
    h = std::max(1, clientH);
    s = std::max(pieceH / h, pieceW / w);
    // An empty piece or a zero client ratio would give 0 or a non-finite scale; 1 is used instead.
    if (!(s > 0) || !std::isfinite(s))
        s = 1;
    extentW = w * s;
    extentH = h * s;
    x0 = (pieceW - extentW) / 2;
    y0 = (pieceH - extentH) / 2;
}

namespace {
// A pixel that lands on the edge or one past it (size, size+1, 0 or −1) is pulled one pixel
// inside; all other values pass unchanged.
int pullIn(int p, int size) {
    if (p == size || p == size + 1)
        return size - 1;
    if (p == 0 || p == -1)
        return 1;
    return p;
}
// A non-finite value becomes 0, and the rest are clamped to ±1e9 so the cast stays in int range.
int toInt(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}
} // namespace

int SizeMarkTransform::toPixelX(double xMm) const {
    return pullIn(toInt((xMm - x0) / s), w);
}
int SizeMarkTransform::toPixelY(double yMm) const {
    return pullIn(toInt((yMm - y0) / s), h);
}

// A negative delta widens the extent by 1.5, which zooms out; any other delta halves it. Example:
// s 0.5 zooming in gives s2 0.25. The mm point under the pointer is taken first, and x0/y0 are
// rebuilt so it stays under the same pixel. When the scale would drop to kMinScale or below,
// nothing changes and false is returned.
bool SizeMarkTransform::zoom(double px, double py, int delta) {
    double mx = toMmX(px), my = toMmY(py);
    double k = delta < 0 ? 1.5 : 0.5;
    double ew = extentW * k, eh = extentH * k;
    double s2 = ew / w;
    if (s2 <= kMinScale)
        return false;
    s = s2;
    extentW = ew;
    extentH = eh;
    x0 = mx - px * s2;
    y0 = my - py * (eh / h);
    return true;
}

// ---- geometry helpers ----

namespace {

struct Box {
    double minX, minY, maxX, maxY;
};

// Distance from a point to an axis-aligned box; 0 inside or on the box.
double pointRectDistance(double x, double y, const Box& r) {
    double dx = std::max({r.minX - x, 0.0, x - r.maxX});
    double dy = std::max({r.minY - y, 0.0, y - r.maxY});
    return std::hypot(dx, dy);
}

// The projection is clamped to the segment; a zero-length segment measures to its start.
double pointSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double vx = bx - ax, vy = by - ay;
    double l2 = vx * vx + vy * vy;
    double t = l2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / l2, 0.0, 1.0) : 0;
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// Only proper crossings count: any zero orientation, meaning touching or collinear, returns false.
bool segmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                   double dy) {
    auto orient = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    double o1 = orient(ax, ay, bx, by, cx, cy), o2 = orient(ax, ay, bx, by, dx, dy);
    double o3 = orient(cx, cy, dx, dy, ax, ay), o4 = orient(cx, cy, dx, dy, bx, by);
    return ((o1 > 0) != (o2 > 0)) && ((o3 > 0) != (o4 > 0)) && o1 != 0 && o2 != 0 && o3 != 0 &&
           o4 != 0;
}

// 0 when either end lies in the box or the segment crosses an edge. Otherwise the closest approach
// is either an end to the box or a box corner to the segment, and the smaller of these is
// returned.
double segmentRectDistance(double ax, double ay, double bx, double by, const Box& r) {
    if (pointRectDistance(ax, ay, r) == 0 || pointRectDistance(bx, by, r) == 0)
        return 0;
    const double cx[4] = {r.minX, r.maxX, r.maxX, r.minX};
    const double cy[4] = {r.minY, r.minY, r.maxY, r.maxY};
    for (int i = 0; i < 4; ++i)
        if (segmentsCross(ax, ay, bx, by, cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4]))
            return 0;
    double d = std::min(pointRectDistance(ax, ay, r), pointRectDistance(bx, by, r));
    for (int i = 0; i < 4; ++i)
        d = std::min(d, pointSegmentDistance(cx[i], cy[i], ax, ay, bx, by));
    return d;
}

// Every point that is a node of the contour: both ends of a line, the
// start of a curve's first half and the end of its second half.
template <class F>
void forEachNode(const ContourNode& c, F f) {
    // Neighbouring line segments each report their shared end, so that point is visited twice.
    for (const SegmentNode& s : c.segments) {
        int16_t k = s.kind();
        if (k == SegmentNode::kCurveStart) {
            f(s.x0(), s.y0());
        } else if (k == SegmentNode::kCurveEnd) {
            f(s.x1(), s.y1());
        } else {
            f(s.x0(), s.y0());
            f(s.x1(), s.y1());
        }
    }
}

} // namespace

// ---- view ----

void SizeMarkView::markClosed(PieceNode& piece, double gapMm) {
    // A contour is flagged closed when its last end lies within gapMm (Manhattan distance) of its
    // first start. The flag is only ever set here, never cleared.
    for (LayerNode& l : piece.layers)
        for (ContourNode& c : l.contours) {
            if (c.segments.empty())
                continue;
            const SegmentNode& a = c.segments.front();
            const SegmentNode& b = c.segments.back();
            if (std::abs(b.x1() - a.x0()) + std::abs(b.y1() - a.y0()) < gapMm)
                c.setClosed(1);
        }
}

// Lines whose ends meet within 0.1 are merged first. Closing gaps is then done only on contours
// without curves. Boxes are recomputed last, after all the reshaping.
void SizeMarkView::mergeAndClose(PieceNode& piece) {
    piece.layers = mergeConnectedLines(piece.layers, 0.1);
    for (LayerNode& l : piece.layers)
        for (ContourNode& c : l.contours) {
            closeNearClosed(c);
            if (!c.hasCurves())
                closeGaps(c);
        }
    layerBounds(piece.layers);
}

// mReference is snapshotted after the closed flags are set and before any edit. Transfers measure
// fractions on it, and reference anchors are expressed in its frame.
SizeMarkView::SizeMarkView(PieceNode piece, double pieceWMm, double pieceHMm)
    : mPiece(std::move(piece)), mPieceW(pieceWMm), mPieceH(pieceHMm) {
    markClosed(mPiece, 0.001);
    mReference = mPiece;
}

// The client size is always stored, but the view is refitted only while no zoom has taken place.
void SizeMarkView::setClientSize(int w, int h) {
    mTransform.w = std::max(1, w);
    mTransform.h = std::max(1, h);
    if (mFitPending)
        mTransform.fit(mPieceW, mPieceH, w, h);
}

void SizeMarkView::fitIfPending() {
    if (!mFitPending)
        return;
    mTransform.fit(mPieceW, mPieceH, mTransform.w, mTransform.h);
    mFitPending = false;
}

// The fit is applied before zooming so the zoom starts from the fitted view. Afterwards further
// resizes no longer refit.
void SizeMarkView::zoom(int px, int py, int delta) {
    fitIfPending();
    mTransform.zoom(px, py, delta);
    mFitPending = false;
}

// Placing marks starts with no selection.
void SizeMarkView::setMode(Mode mode) {
    mMode = mode;
    if (mode == Mode::SizeMark)
        clearSelection();
}

void SizeMarkView::clearSelection() {
    mSelection.clear();
    mSelectedNodes.clear();
    mPointEditor = ShapePointEditor();
    mPointEditorContour.reset();
    mNodeEdit.reset();
}

// Each step holds the layers and the placement, and markStep tells undo to drop an anchor as well.
// Once there are more than kUndoSteps, the oldest steps are dropped.
void SizeMarkView::pushUndo(bool markStep) {
    mUndo.push_back({mPiece.layers, markStep, mPlacement});
    while (mUndo.size() > kUndoSteps)
        mUndo.pop_front();
}

// A click is widened by kClickWidenPx on each side. The pixel rectangle is then turned into mm.
std::vector<ContourRef> SizeMarkView::hitContours(int ax, int ay, int bx, int by,
                                                  bool click) const {
    const SizeMarkTransform& t = mTransform;
    if (click) {
        ax -= kClickWidenPx;
        ay -= kClickWidenPx;
        bx += kClickWidenPx;
        by += kClickWidenPx;
    }
    Box r{t.toMmX(std::min(ax, bx)), t.toMmY(std::min(ay, by)), t.toMmX(std::max(ax, bx)),
          t.toMmY(std::max(ay, by))};
    double side = std::max(r.maxX - r.minX, r.maxY - r.minY);
    // A click meets the outline widened by a pen of 3 units; below 10 mm the
    // units shrink with the rectangle so that it picks only what is under
    // it. A dragged rectangle takes what it touches, and nothing outside it.
    double factor = side > 0 ? 10.0 / side : 1.0;
    // Example: a widened click 2 mm across gives factor 5 and a half-pen of 0.3 mm. A click 20 mm
    // across gives factor 0.5 and a half-pen of 1.5 mm. A drag uses 0.
    double halfPen = !click ? 0.0 : factor > 1 ? 1.5 / factor : 1.5;
    std::vector<ContourRef> hits;
    for (size_t li = 0; li < mPiece.layers.size(); ++li) {
        const LayerNode& layer = mPiece.layers[li];
        for (size_t ci = 0; ci < layer.contours.size(); ++ci) {
            ContourNode flat = layer.contours[ci];
            if (flat.segments.empty())
                continue;
            flattenContour(flat, kLayoutFlattenStep);
            Bounds b;
            for (const SegmentNode& s : flat.segments) {
                b.add(s.x0(), s.y0());
                b.add(s.x1(), s.y1());
            }
            // Quick rejection on the flattened bounds, widened by the half-pen.
            if (b.maxX < r.minX - halfPen || b.minX > r.maxX + halfPen ||
                b.maxY < r.minY - halfPen || b.minY > r.maxY + halfPen)
                continue;
            // A contour lying wholly inside the rectangle is a hit without any segment test.
            bool hit = b.minX >= r.minX && b.maxX <= r.maxX && b.minY >= r.minY && b.maxY <= r.maxY;
            for (size_t k = 0; !hit && k < flat.segments.size(); ++k) {
                const SegmentNode& s = flat.segments[k];
                hit = segmentRectDistance(s.x0(), s.y0(), s.x1(), s.y1(), r) <= halfPen;
            }
            if (!hit && click) { // the closing side of the path
                const SegmentNode& f = flat.segments.front();
                const SegmentNode& l = flat.segments.back();
                hit = segmentRectDistance(l.x1(), l.y1(), f.x0(), f.y0(), r) <= halfPen;
            }
            // A click returns the first hit in layer and contour order, while a drag collects
            // every contour it touches.
            if (hit) {
                hits.push_back({li, ci});
                if (click)
                    return hits;
            }
        }
    }
    return hits;
}

// In Node mode the first node of a selected contour within kNodeHitPx (Manhattan, in pixels) is
// taken, with the start end tested first. The undo snapshot stays pending until release shows
// whether anything moved.
void SizeMarkView::press(int px, int py) {
    mPressed = true;
    mPressX = mCurX = px;
    mPressY = mCurY = py;
    mNodeMoved = false;
    if (mMode != Mode::Node)
        return;
    for (const ContourRef& ref : mSelection) {
        const ContourNode& c = mPiece.layers[ref.layer].contours[ref.contour];
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const SegmentNode& s = c.segments[i];
            auto near = [&](double x, double y) {
                return std::abs(mTransform.toPixelX(x) - px) + std::abs(mTransform.toPixelY(y) - py) <
                       kNodeHitPx;
            };
            bool startHit = near(s.x0(), s.y0());
            if (startHit || near(s.x1(), s.y1())) {
                mNodeEdit = NodeEdit{ref, i, !startHit};
                mPendingNodeUndo = UndoStep{mPiece.layers, false, mPlacement};
                return;
            }
        }
    }
}

// prev and next wrap around, so the first and last segments are treated as joined. The &prev !=
// &seg tests cover a contour with a single segment.
void SizeMarkView::move(int px, int py) {
    mCurX = px;
    mCurY = py;
    if (!mPressed || !mNodeEdit)
        return;
    ContourNode& c = contourAt(mNodeEdit->contour);
    size_t n = c.segments.size();
    size_t i = mNodeEdit->segment;
    SegmentNode& seg = c.segments[i];
    SegmentNode& prev = c.segments[(i + n - 1) % n];
    SegmentNode& next = c.segments[(i + 1) % n];
    double x = mTransform.toMmX(px), y = mTransform.toMmY(py);
    int16_t kind = seg.kind();
    bool end = mNodeEdit->endHit;
    if (kind == SegmentNode::kCurveStart) {
        if (!end) { // P0: P1 and the previous curve's control point move along
            // Moving P0 shifts P1 by the same offset, so the curve's tangent at P0 keeps its
            // direction.
            double dx = x - seg.x0(), dy = y - seg.y0();
            seg.setStart(x, y);
            seg.setEnd(seg.x1() + dx, seg.y1() + dy);
            if (&prev != &seg) {
                prev.setEnd(x, y);
                if (prev.kind() == SegmentNode::kCurveEnd)
                    prev.setStart(prev.x0() + dx, prev.y0() + dy);
            }
        } else { // P1: the previous curve's control point mirrors it about P0
            seg.setEnd(x, y);
            // Mirroring keeps the join smooth. Example: P0 (10,10) with P1 moved to (12,13) sets
            // the previous control point to (8,7).
            if (&prev != &seg && prev.kind() == SegmentNode::kCurveEnd)
                prev.setStart(2 * seg.x0() - x, 2 * seg.y0() - y);
        }
    } else if (kind == SegmentNode::kCurveEnd) {
        if (!end) { // P2
            seg.setStart(x, y);
            if (&next != &seg && next.kind() == SegmentNode::kCurveStart)
                next.setEnd(2 * seg.x1() - x, 2 * seg.y1() - y);
        } else { // P3
            // P3 carries P2 and the next segment's start, plus that segment's P1 when it is a
            // curve, by the same offset.
            double dx = x - seg.x1(), dy = y - seg.y1();
            seg.setEnd(x, y);
            seg.setStart(seg.x0() + dx, seg.y0() + dy);
            if (&next != &seg) {
                next.setStart(x, y);
                if (next.kind() == SegmentNode::kCurveStart)
                    next.setEnd(next.x1() + dx, next.y1() + dy);
            }
        }
    } else if (!end) {
        // For a plain line, the previous segment's end follows the moved start, so the contour
        // stays connected.
        seg.setStart(x, y);
        if (&prev != &seg)
            prev.setEnd(x, y);
    } else {
        seg.setEnd(x, y);
        if (&next != &seg)
            next.setStart(x, y);
    }
    // Release checks this to decide whether the pending undo step is kept.
    mNodeMoved = true;
}

// A zero-size drag is widened like a click. The node list is rebuilt from the pixel rectangle.
void SizeMarkView::selectNodes(int ax, int ay, int bx, int by) {
    if (ax == bx && ay == by) {
        ax -= kClickWidenPx;
        ay -= kClickWidenPx;
        bx += kClickWidenPx;
        by += kClickWidenPx;
    }
    int l = std::min(ax, bx), r = std::max(ax, bx), t = std::min(ay, by), b = std::max(ay, by);
    mSelectedNodes.clear();
    for (const ContourRef& ref : mSelection)
        forEachNode(mPiece.layers[ref.layer].contours[ref.contour], [&](double x, double y) {
            int px = mTransform.toPixelX(x), py = mTransform.toPixelY(y);
            if (px >= l && px <= r && py >= t && py <= b)
                mSelectedNodes.push_back({x, y});
        });
    // Deleting works on one contour: the shape editor keeps its selection.
    mPointEditor = ShapePointEditor();
    mPointEditorContour.reset();
    // The shape editor is used only with exactly one selected contour. Its rectangle is in mm: the
    // corner comes through toMm, and the size is pixels times s. The contour is remembered only
    // when selectInRect returns 1.
    if (mSelection.size() == 1 && !mSelectedNodes.empty()) {
        RectF rect{static_cast<float>(mTransform.toMmX(l)), static_cast<float>(mTransform.toMmY(t)),
                   static_cast<float>((r - l) * mTransform.s),
                   static_cast<float>((b - t) * mTransform.s)};
        if (mPointEditor.selectInRect(rect, contourAt(mSelection.front())) == 1)
            mPointEditorContour = mSelection.front();
    }
}

// The order of checks matters. A node drag finishes first, then an unpressed release does nothing.
// Next, SizeMark mode places a mark and Node mode with ctrl selects nodes. Any other ctrl release
// does nothing. Otherwise the selection changes, and shift adds to it only in Select mode.
SizeMarkView::MarkOutcome SizeMarkView::release(int px, int py, bool shift, bool ctrl) {
    bool wasPressed = mPressed;
    mPressed = false;
    mCurX = px;
    mCurY = py;
    MarkOutcome outcome;
    if (mNodeEdit) {
        // The snapshot was taken at press, so undo returns to the contour as it was before the
        // drag.
        if (mNodeMoved && mPendingNodeUndo) {
            mUndo.push_back(std::move(*mPendingNodeUndo));
            while (mUndo.size() > kUndoSteps)
                mUndo.pop_front();
            mModified = true; // a moved node is an edit like any other
        }
        mPendingNodeUndo.reset();
        mNodeEdit.reset();
        return outcome;
    }
    if (!wasPressed)
        return outcome;
    if (mMode == Mode::SizeMark)
        return addMarks(px, py);
    if (mMode == Mode::Node && ctrl) {
        if (!mSelection.empty())
            selectNodes(mPressX, mPressY, px, py);
        return outcome;
    }
    if (ctrl)
        return outcome;
    // A click means press and release fell on the same pixel.
    bool click = mPressX == px && mPressY == py;
    std::vector<ContourRef> hits = hitContours(mPressX, mPressY, px, py, click);
    if (mMode == Mode::Select && shift) {
        for (const ContourRef& h : hits)
            if (std::find(mSelection.begin(), mSelection.end(), h) == mSelection.end())
                mSelection.push_back(h);
    } else {
        mSelection = hits;
    }
    mSelectedNodes.clear();
    mPointEditor = ShapePointEditor();
    mPointEditorContour.reset();
    return outcome;
}

// Works only in Node mode without modifiers. With nothing selected, it selects the contour under
// the pointer. On an existing node it does nothing. Otherwise a point is inserted into the layer
// of the first selected contour, and undo and modified are set only when insertPoint returns 1.
void SizeMarkView::doubleClick(int px, int py, bool shift, bool ctrl) {
    if (mMode != Mode::Node || shift || ctrl)
        return;
    if (mSelection.empty()) {
        mSelection = hitContours(px, py, px, py, true);
        return;
    }
    for (const ContourRef& ref : mSelection) {
        const ContourNode& c = mPiece.layers[ref.layer].contours[ref.contour];
        for (const SegmentNode& s : c.segments) {
            auto near = [&](double x, double y) {
                return std::abs(mTransform.toPixelX(x) - px) <= kClickWidenPx &&
                       std::abs(mTransform.toPixelY(y) - py) <= kClickWidenPx;
            };
            if (near(s.x0(), s.y0()) || near(s.x1(), s.y1()))
                return;
        }
    }
    const ContourRef& ref = mSelection.front();
    std::vector<LayerNode> before = mPiece.layers;
    std::vector<ContourNode>& contours = mPiece.layers[ref.layer].contours;
    double s = mTransform.s;
    PointF q{static_cast<float>(mTransform.toMmX(px) / s), static_cast<float>(mTransform.toMmY(py) / s)};
    if (insertPoint(contours, q, s) == 1) {
        mUndo.push_back({std::move(before), false});
        while (mUndo.size() > kUndoSteps)
            mUndo.pop_front();
        mModified = true;
    }
}

// An unloaded or missing tooth library is refused as BadArguments. Contours are tried in layer
// order, and contours with curves are first prepared. The first success replaces that contour with
// lines and returns.
SizeMarkView::MarkOutcome SizeMarkView::addMarks(int px, int py) {
    clearSelection();
    MarkOutcome outcome;
    if (!mLibrary || !mLibrary->loaded()) {
        outcome.refusal = toothcode::Refusal::BadArguments;
        return outcome;
    }
    double x = mTransform.toMmX(px), y = mTransform.toMmY(py);
    for (LayerNode& layer : mPiece.layers)
        for (ContourNode& contour : layer.contours) {
            std::optional<ContourNode> prepared;
            if (contour.hasCurves())
                prepared = pieceproc::prepareForSizeMarks(contour);
            ToothCodeLibrary::Outcome r =
                mLibrary->generate(prepared ? *prepared : contour, mParams, x, y, mTransform.s);
            if (!r.contour) {
                // A refusal near the outline says more than "too far" elsewhere.
                bool telling = r.refusal != toothcode::Refusal::TooFar &&
                               r.refusal != toothcode::Refusal::NotOutline;
                if (telling && outcome.refusal == toothcode::Refusal::None) {
                    outcome.refusal = r.refusal;
                    outcome.message = r.message;
                }
                continue;
            }
            pushUndo(true);
            contour.segments = r.contour->segments;
            contour.setKind(ContourNode::kKindLines);
            contour.setBox(r.contour->minX(), r.contour->minY(), r.contour->maxX(),
                           r.contour->maxY());
            mModified = true;
            mAnchors.emplace_back(r.outXMm, r.outYMm);
            // The anchor is mapped back through the placement, which records the turns since
            // opening, so it matches mReference, where transferMarks measures fractions.
            mReferenceAnchors.push_back(mPlacement.invert(r.outXMm, r.outYMm));
            outcome = MarkOutcome{true, toothcode::Refusal::None, {}};
            return outcome;
        }
    if (outcome.refusal == toothcode::Refusal::None)
        outcome.refusal = toothcode::Refusal::TooFar;
    return outcome;
}

// Refs are sorted in descending order so that erasing one contour never shifts the index of a
// contour still to be erased. Duplicates are removed so no index is erased twice.
bool SizeMarkView::deleteSelectedContours() {
    if (mSelection.empty())
        return false;
    pushUndo(false);
    std::vector<ContourRef> refs = mSelection;
    std::sort(refs.begin(), refs.end(), [](const ContourRef& a, const ContourRef& b) {
        return a.layer != b.layer ? a.layer > b.layer : a.contour > b.contour;
    });
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    for (const ContourRef& r : refs) {
        auto& contours = mPiece.layers[r.layer].contours;
        contours.erase(contours.begin() + static_cast<std::ptrdiff_t>(r.contour));
    }
    clearSelection();
    mModified = true;
    return true;
}

// Selected nodes are cleared in every case. The undo step and the modified flag follow only when
// deleteSelected returns 1.
bool SizeMarkView::deleteSelectedNodes() {
    if (mSelection.size() != 1 || mSelectedNodes.empty() || !mPointEditorContour) {
        mSelectedNodes.clear();
        return false;
    }
    std::vector<LayerNode> before = mPiece.layers;
    int done = mPointEditor.deleteSelected(contourAt(*mPointEditorContour));
    mSelectedNodes.clear();
    mPointEditorContour.reset();
    if (done != 1)
        return false;
    mUndo.push_back({std::move(before), false});
    while (mUndo.size() > kUndoSteps)
        mUndo.pop_front();
    mModified = true;
    return true;
}

// Copies are gathered in ascending order, then erased in reverse so the indices stay valid. They
// go to the first layer with that colour, or to a new layer. Example: ordinals 0 and 3 give the
// new layer ordinal 4, and with no layers it gets 0.
bool SizeMarkView::recolour(uint32_t color) {
    if (mSelection.empty())
        return false;
    pushUndo(false);
    std::vector<ContourNode> moved;
    std::vector<ContourRef> refs = mSelection;
    std::sort(refs.begin(), refs.end(), [](const ContourRef& a, const ContourRef& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.contour < b.contour;
    });
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    for (const ContourRef& r : refs)
        moved.push_back(mPiece.layers[r.layer].contours[r.contour]);
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        auto& contours = mPiece.layers[it->layer].contours;
        contours.erase(contours.begin() + static_cast<std::ptrdiff_t>(it->contour));
    }
    LayerNode* target = nullptr;
    for (LayerNode& l : mPiece.layers)
        if (l.color() == color) {
            target = &l;
            break;
        }
    if (!target) {
        uint16_t ordinal = 0;
        for (const LayerNode& l : mPiece.layers)
            ordinal = std::max<uint16_t>(ordinal, static_cast<uint16_t>(l.ordinal() + 1));
        LayerNode layer;
        layer.setOrdinal(ordinal);
        layer.setColor(color);
        mPiece.layers.push_back(std::move(layer));
        target = &mPiece.layers.back();
    }
    for (ContourNode& c : moved)
        target->contours.push_back(std::move(c));
    clearSelection();
    mModified = true;
    return true;
}

// A pointer in the right half turns by +kRotateStep, and one in the left half by −kRotateStep. The
// turn is about the box centre. The result is then shifted so its minimum corner sits at (0,0). An
// empty piece is left untouched and no undo step is pushed.
void SizeMarkView::rotate(int pointerX) {
    double a = pointerX > mTransform.w / 2.0 ? kRotateStep : -kRotateStep;
    Bounds box = layerBounds(mPiece.layers);
    if (box.empty)
        return;
    pushUndo(false);
    double cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
    double c = std::cos(a), s = std::sin(a);
    auto turn = [&](double x, double y, double& ox, double& oy) {
        ox = cx + c * (x - cx) - s * (y - cy);
        oy = cy + s * (x - cx) + c * (y - cy);
    };
    for (LayerNode& l : mPiece.layers)
        for (ContourNode& k : l.contours)
            for (SegmentNode& seg : k.segments) {
                double x0, y0, x1, y1;
                turn(seg.x0(), seg.y0(), x0, y0);
                turn(seg.x1(), seg.y1(), x1, y1);
                seg.setStart(x0, y0);
                seg.setEnd(x1, y1);
            }
    Bounds turned = layerBounds(mPiece.layers);
    scaleOffset(mPiece.layers, 1, 1, -turned.minX, -turned.minY);
    layerBounds(mPiece.layers);
    // The same turn and shift on the placement of the reference.
    const Placement old = mPlacement;
    // The new rotation is the turn composed with the old one. The old translation is turned about
    // the same centre and then shifted, so mPlacement keeps mapping reference coordinates to the
    // current ones.
    mPlacement.c = c * old.c - s * old.s;
    mPlacement.s = s * old.c + c * old.s;
    mPlacement.tx = cx + c * (old.tx - cx) - s * (old.ty - cy) - turned.minX;
    mPlacement.ty = cy + s * (old.tx - cx) + c * (old.ty - cy) - turned.minY;
    mModified = true;
}

// Layers and placement come back together. A mark step also drops its anchor pair. mModified is
// left as it is.
bool SizeMarkView::undo() {
    if (mUndo.empty())
        return false;
    UndoStep step = std::move(mUndo.back());
    mUndo.pop_back();
    mPiece.layers = std::move(step.layers);
    mPlacement = step.placement;
    if (step.markStep && !mAnchors.empty()) {
        mAnchors.pop_back();
        mReferenceAnchors.pop_back();
    }
    clearSelection();
    return true;
}

// Every edit state is reset. The reference is snapshotted again after closing, as in the
// constructor.
void SizeMarkView::restore(PieceNode source) {
    mPiece = std::move(source);
    mModified = false;
    mAnchors.clear();
    mReferenceAnchors.clear();
    mPlacement = {};
    mUndo.clear();
    clearSelection();
    markClosed(mPiece, 0.001);
    mReference = mPiece;
}

// No undo step is pushed for this merge.
void SizeMarkView::mergeConnected() {
    mergeAndClose(mPiece);
    mModified = true;
    clearSelection();
}

} // namespace plaquet
