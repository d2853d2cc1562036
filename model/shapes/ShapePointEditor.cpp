// Point selection, deletion and insertion on editable shapes.
#include "model/shapes/ShapePointEditor.h"

#include "model/shapes/ShapeContour.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

namespace {

// Start, line and curve end points: the points a user can pick.
std::vector<bool> anchorPoints(const ShapePath& path) {
    // Every non-Bezier point and index 0 is an anchor, and so is every third point of a Bezier run
    // (the curve's end); the two controls before it are not.
    std::vector<bool> out(path.size(), false);
    int bezier = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path.kind(i) != ShapePath::kBezier || i == 0) {
            out[i] = true;
            bezier = 0;
        } else if (++bezier == 3) {
            out[i] = true;
            bezier = 0;
        }
    }
    return out;
}

// The editable arrays of a path with one selection flag per point.
struct Editable {
    // The three vectors stay the same length; erase and replace change all of them together.
    std::vector<PointF> pts;
    std::vector<uint8_t> types;
    std::vector<bool> sel;

    uint8_t kind(size_t i) const { return types[i] & ShapePath::kTypeMask; }
    bool closes(size_t i) const { return (types[i] & ShapePath::kCloseBit) != 0; }
    void erase(size_t first, size_t count) {
        const auto a = static_cast<std::ptrdiff_t>(first),
                   b = a + static_cast<std::ptrdiff_t>(count);
        pts.erase(pts.begin() + a, pts.begin() + b);
        types.erase(types.begin() + a, types.begin() + b);
        sel.erase(sel.begin() + a, sel.begin() + b);
    }
    // Replaces points [first, last] by the given points and types.
    void replace(size_t first, size_t last, std::vector<PointF> p, std::vector<uint8_t> t) {
        erase(first, last - first + 1);
        const auto at = static_cast<std::ptrdiff_t>(first);
        // Inserted points are never selected, so they cannot set off a further deletion.
        sel.insert(sel.begin() + at, p.size(), false);
        pts.insert(pts.begin() + at, p.begin(), p.end());
        types.insert(types.begin() + at, t.begin(), t.end());
    }
    // From a figure's start s, returns its last index: the point before the next kStart, or the
    // final point.
    size_t figureEnd(size_t s) const {
        size_t e = s;
        while (e + 1 < pts.size() && kind(e + 1) != ShapePath::kStart)
            ++e;
        return e;
    }
};

constexpr uint8_t kStart = ShapePath::kStart;
constexpr uint8_t kLine = ShapePath::kLine;
constexpr uint8_t kBezier = ShapePath::kBezier;
constexpr uint8_t kClose = ShapePath::kCloseBit;

} // namespace

// Deletes flagged points one at a time, always the first still flagged. Because erasures shift
// indices, each pass finds its figure again. Any figure left too small makes the whole call return
// nullopt, and the path is untouched.
std::optional<ShapePath> deletePoints(const ShapePath& path, std::vector<bool> selected) {
    Editable ed{path.points(), path.types(), std::move(selected)};
    // Flags beyond the path are dropped, and missing flags count as unselected.
    ed.sel.resize(ed.pts.size(), false);
    while (true) {
        const auto it = std::find(ed.sel.begin(), ed.sel.end(), true);
        if (it == ed.sel.end())
            break;
        const size_t i = static_cast<size_t>(it - ed.sel.begin());
        // Cleared before editing, so a point that survives, such as a later figure's start, is not
        // picked again.
        ed.sel[i] = false;
        size_t s = i;
        while (s > 0 && ed.kind(s) != kStart)
            --s;
        const size_t e = ed.figureEnd(s);
        const size_t n = e - s + 1;
        // A figure of one or two points cannot lose a point, and the whole deletion is abandoned.
        if (n < 3)
            return std::nullopt;
        // A figure counts as closed by its close bit or by its last point lying on its first;
        // seamMeets marks the second case, where the seam point exists twice.
        const bool closed = ed.closes(e) || ed.pts[e] == ed.pts[s];
        const bool seamMeets = ed.pts[e] == ed.pts[s];

        // Closed figure whose first and last points coincide: the seam point
        // itself goes, whichever of the two was picked.
        auto reworkSeam = [&] {
            if (ed.kind(e) != kBezier) {
                // The figure restarts at the point before the seam; the
                // element after the seam now leaves from there.
                std::vector<PointF> p{ed.pts[e - 1]};
                std::vector<uint8_t> t{kStart};
                // For example, lines A B C D A become D start, B, C, D closed: the corner A goes,
                // and D to B replaces D to A to B.
                for (size_t k = s + 1; k < e; ++k) {
                    p.push_back(ed.pts[k]);
                    t.push_back(static_cast<uint8_t>(ed.types[k] & ~kClose));
                }
                t.back() |= kClose;
                ed.replace(s, e, p, t);
            } else if (ed.kind(s + 1) == kBezier) {
                // Two curves meet at the seam: they become one, from the
                // closing curve's first control to the first curve's second.
                std::vector<PointF> p{ed.pts[s + 3]};
                std::vector<uint8_t> t{kStart};
                // The copied run ends with the closing curve's first control. The merged curve
                // then takes the first curve's second control and ends at the first curve's end,
                // which is also the new start.
                for (size_t k = s + 4; k <= e - 2; ++k) {
                    p.push_back(ed.pts[k]);
                    t.push_back(ed.types[k]);
                }
                p.push_back(ed.pts[s + 2]);
                t.push_back(kBezier);
                p.push_back(ed.pts[s + 3]);
                t.push_back(kBezier | kClose);
                ed.replace(s, e, p, t);
            } else {
                // A line leaves the seam: its end becomes the start and the
                // closing curve ends there.
                std::vector<PointF> p{ed.pts[s + 1]};
                std::vector<uint8_t> t{kStart};
                for (size_t k = s + 2; k < e; ++k) {
                    p.push_back(ed.pts[k]);
                    t.push_back(ed.types[k]);
                }
                p.push_back(ed.pts[s + 1]);
                t.push_back(kBezier | kClose);
                ed.replace(s, e, p, t);
            }
        };

        if (i == s) {
            if (s > 0)
                continue; // a later figure keeps its start
            if (!closed) {
                // Deleting the open start before a curve also removes the curve's two controls, so
                // the curve's end becomes the start.
                if (ed.kind(s + 1) == kBezier) {
                    ed.erase(s, 3);
                } else {
                    ed.erase(s, 1);
                }
                // The surviving first point keeps any close bit it had and is retyped as the
                // start.
                ed.types[s] = static_cast<uint8_t>((ed.types[s] & kClose) | kStart);
            } else if (!seamMeets) {
                // The start moves onto the last point, so the closing gap becomes zero length and
                // the old starting corner is gone.
                ed.pts[s] = ed.pts[e];
            } else {
                reworkSeam();
            }
        } else if (i == e) {
            if (!closed) {
                // An open figure loses its last point, or its last curve's two controls and end.
                ed.erase(ed.kind(e) == kBezier ? e - 2 : e, ed.kind(e) == kBezier ? 3 : 1);
            } else if (ed.kind(e) != kBezier) {
                ed.erase(e, 1);
                // The close bit moves back one point, so the figure now closes with a line from
                // there to the start.
                ed.types[e - 1] |= kClose;
            } else if (!seamMeets) {
                // The curve's end moves onto the start, which closes the gap where the old end
                // sat.
                ed.pts[e] = ed.pts[s];
            } else {
                reworkSeam();
            }
        } else if (ed.kind(i) != kBezier) {
            // The next element's type is unchanged, so it now leaves from the point before.
            ed.erase(i, 1);
        } else if (ed.kind(i + 1) == kBezier) {
            // Keeps the first curve's first control and the second curve's second control.
            ed.erase(i - 1, 3); // two curves become one
        } else {
            ed.erase(i, 1); // the line's end now ends the curve
            ed.types[i] = static_cast<uint8_t>((ed.types[i] & kClose) | kBezier);
        }
        // After each edit the figure needs a start and at least one more point, or the whole
        // deletion fails.
        if (ed.figureEnd(s) - s + 1 < 2)
            return std::nullopt;
    }
    ShapePath out;
    // Rebuilt through append, so the figure state follows the last point's close bit.
    for (size_t k = 0; k < ed.pts.size(); ++k)
        out.append(ed.pts[k], ed.types[k]);
    return out;
}

// Builds a shape from the contour and keeps it, with every anchor inside the rectangle (edges
// included), for deleteSelected. Returns 1 when any anchor is found, otherwise -1 with nothing
// kept.
int ShapePointEditor::selectInRect(const RectF& rectMm, const ContourNode& contour) {
    m_shape.reset();
    // Cleared first, so a failed selection leaves no earlier shape for deleteSelected to act on.
    m_selection.clear();
    auto shape = shapeFromContour(0, contour.segments);
    if (!shape)
        return -1;
    const ShapePath& path = shape->path();
    const std::vector<bool> anchors = anchorPoints(path);
    for (size_t i = 0; i < path.size(); ++i) {
        const PointF p = path.point(i);
        if (anchors[i] && p.x >= rectMm.x && p.x <= rectMm.right() && p.y >= rectMm.y &&
            p.y <= rectMm.bottom())
            m_selection.push_back({i, p});
    }
    if (m_selection.empty())
        return -1;
    m_shape = std::move(*shape);
    return 1;
}

int ShapePointEditor::deleteSelected(ContourNode& contour) {
    // The selection is used once: it is moved out and cleared before any check, so a failed
    // deletion also drops it.
    std::optional<CShape> shape = std::move(m_shape);
    std::vector<SelectedPoint> selection = std::move(m_selection);
    m_shape.reset();
    m_selection.clear();
    if (!shape || selection.empty())
        return 0;
    std::vector<bool> flags(shape->path().size(), false);
    for (const SelectedPoint& p : selection)
        if (p.index < flags.size())
            flags[p.index] = true;
    std::optional<ShapePath> edited = deletePoints(shape->path(), std::move(flags));
    if (!edited)
        return 0;
    shape->setPath(std::move(*edited));
    // Only the segments and kind are rewritten; the contour's closed flag, mark and box stay as
    // they were.
    DecomposedShape d = decomposeShape(shape->path());
    contour.segments = std::move(d.segments);
    contour.setKind(d.hasCurves ? ContourNode::kKindCurves : ContourNode::kKindLines);
    return 1;
}

namespace {

// Projects onto the line, clamps t to the segment, and measures to that point. A zero-length
// segment measures to a. For example, a (0,0), b (10,0), p (15,3): t 1.5 is clamped to 1, giving
// about 5.83.
double distanceToSegment(double px, double py, PointF a, PointF b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

PointF lerp(PointF a, PointF b, double t) {
    return {toFloat(a.x + (double(b.x) - a.x) * t), toFloat(a.y + (double(b.y) - a.y) * t)};
}

// Cubic Bernstein form: t 0 gives p[0] and t 1 gives p[3].
PointF bezierAt(const PointF* p, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {toFloat(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x),
            toFloat(a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y)};
}

constexpr double kHalfPenPx = 5;   // the hit pen is 10 pixels wide
constexpr double kCurveSnapPx = 2; // a curve point this near is where it splits
constexpr double kMaxCurveSteps = 1e6;

// Approximates the curve by 16 to 4096 chords, about one per two pixels of control-polygon length.
// A hit is any chord within the half pen. For example, a 100 px polygon gives 50 chords, and 20 px
// gives the minimum of 16.
bool curveHit(const PointF* px, double qx, double qy) {
    double polygon = 0;
    for (int k = 0; k < 3; ++k)
        polygon += std::hypot(double(px[k + 1].x) - px[k].x, double(px[k + 1].y) - px[k].y);
    // Written so that a NaN or huge length still gives a sane count.
    const double wanted = polygon / 2;
    const int pieces = wanted > 4096 ? 4096 : wanted >= 16 ? static_cast<int>(wanted) : 16;
    PointF prev = px[0];
    for (int k = 1; k <= pieces; ++k) {
        const PointF next = bezierAt(px, double(k) / pieces);
        if (distanceToSegment(qx, qy, prev, next) <= kHalfPenPx)
            return true;
        prev = next;
    }
    return false;
}

} // namespace

// Hit-tests against the path scaled to pixels but edits the millimetre path, splitting the first
// element hit (line, curve or closing gap) in the first contour hit. Returns 1 after rewriting
// that contour's segments and kind, otherwise 0.
int insertPoint(std::vector<ContourNode>& contours, PointF qPx, double mmPerPx) {
    // Rejects zero, negative, NaN and infinite scales before dividing by the scale.
    if (!(mmPerPx > 0) || !std::isfinite(mmPerPx))
        return 0;
    const double qx = qPx.x, qy = qPx.y;
    for (ContourNode& contour : contours) {
        auto shape = shapeFromContour(0, contour.segments);
        if (!shape)
            continue;
        const ShapePath& mm = shape->path();
        ShapePath px = mm;
        px.scale(toFloat(1 / mmPerPx));
        // Scaling keeps the point order, so P and M share indices.
        const auto& P = px.points();
        const auto& M = mm.points();
        ShapePath edited = mm;
        auto& pts = edited.points();
        auto& types = edited.types();
        bool done = false;
        bool found = false;

        // A line element from a to b in millimetres, the new point going to
        // index `at` with type `type`. The point follows the mouse along the
        // line's longer axis so that it stays on the element.
        auto splitLine = [&](PointF a, PointF b, size_t at, uint8_t type) {
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
            PointF q;
            if (std::fabs(dx) >= std::fabs(dy)) {
                const double x = std::clamp(qx * mmPerPx, double(std::min(a.x, b.x)),
                                            double(std::max(a.x, b.x)));
                // For example, a (0,0) and b (10,2) with the mouse at 4 mm in x give the point (4,
                // 0.8). A mouse x of 12 mm is clamped to 10.
                q = {toFloat(x), toFloat(a.y + (x - a.x) * dy / dx)};
            } else {
                const double y = std::clamp(qy * mmPerPx, double(std::min(a.y, b.y)),
                                            double(std::max(a.y, b.y)));
                q = {toFloat(a.x + (y - a.y) * dx / dy), toFloat(y)};
            }
            pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(at), q);
            types.insert(types.begin() + static_cast<std::ptrdiff_t>(at), type);
            done = true;
        };

        size_t figureStart = 0;
        int bezier = 0;
        for (size_t i = 0; i < P.size() && !found; ++i) {
            const uint8_t kind = px.kind(i);
            if (i == 0 || kind == kStart) {
                figureStart = i;
                bezier = 0;
            } else if (kind == kLine) {
                bezier = 0;
                if (!(P[i - 1] == P[i]) &&
                    distanceToSegment(qx, qy, P[i - 1], P[i]) <= kHalfPenPx) {
                    found = true;
                    // The point goes before the line's end and is typed kLine, so both halves
                    // remain lines.
                    splitLine(M[i - 1], M[i], i, kLine);
                    break;
                }
            } else if (++bezier == 3 && i >= 3) {
                bezier = 0;
                if (curveHit(&P[i - 3], qx, qy)) {
                    found = true;
                    double polygon = 0;
                    for (size_t k = i - 3; k < i; ++k)
                        polygon +=
                            std::hypot(double(P[k + 1].x) - P[k].x, double(P[k + 1].y) - P[k].y);
                    // Capped so that an absurdly long control polygon
                    // cannot stall the editor.
                    const double dt = 1 / std::min(std::max(10.0, polygon), kMaxCurveSteps);
                    for (int k = 1; k * dt < 1; ++k) {
                        const PointF c = bezierAt(&P[i - 3], k * dt);
                        if (std::hypot(c.x - qx, c.y - qy) > kCurveSnapPx)
                            continue;
                        // de Casteljau: the curve becomes two halves at t.
                        const double t = k * dt;
                        const PointF* q = &M[i - 3];
                        const PointF a = lerp(q[0], q[1], t), b = lerp(q[1], q[2], t),
                                     c2 = lerp(q[2], q[3], t);
                        const PointF ab = lerp(a, b, t), bc = lerp(b, c2, t);
                        const PointF mid = lerp(ab, bc, t);
                        // The two old controls give way to a, ab, mid, bc and c2, turning p0..p3
                        // into the curves p0 a ab mid and mid bc c2 p3. Three kBezier types are
                        // added, and p3 keeps its type and close bit.
                        const auto at = pts.begin() + static_cast<std::ptrdiff_t>(i - 2);
                        pts.erase(at, at + 2);
                        pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(i - 2),
                                   {a, ab, mid, bc, c2});
                        types.insert(types.begin() + static_cast<std::ptrdiff_t>(i - 2), 3,
                                     kBezier);
                        done = true;
                        break;
                    }
                    // A hit curve ends the search even when no sample lay close enough; done then
                    // stays false and the call returns 0.
                    break;
                }
            }
            // The closing gap from the last point back to the start: point i loses its close bit,
            // and the new point after it carries the bit, so the figure closes from the new point.
            if (px.closesFigure(i) && !(P[i] == P[figureStart]) &&
                distanceToSegment(qx, qy, P[i], P[figureStart]) <= kHalfPenPx) {
                found = true;
                types[i] = static_cast<uint8_t>(types[i] & ~kClose);
                splitLine(M[i], M[figureStart], i + 1, kLine | kClose);
            }
        }
        if (!found)
            continue;
        // Reached only when a curve was hit but never split.
        if (!done)
            return 0;
        shape->setPath(std::move(edited));
        DecomposedShape d = decomposeShape(shape->path());
        contour.segments = std::move(d.segments);
        contour.setKind(d.hasCurves ? ContourNode::kKindCurves : ContourNode::kKindLines);
        return 1;
    }
    return 0;
}

} // namespace plaquet
