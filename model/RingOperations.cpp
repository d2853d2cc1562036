// Ring operations on the outline records.
#include "model/RingOperations.h"

#include "libs/curvemath/CurveMath.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

namespace {

// Manhattan distance, used for both gap tolerances.
double manhattan(double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) + std::fabs(ay - by);
}

// The curve sectioning's fixed arguments besides the step.
constexpr double kSectionTolerance = 0.2;
constexpr double kSectionAngle = 0.7;

// Whether segments i and i + 1 form a curve, and whether that curve is a
// straight line in disguise (its control points on its ends), which becomes
// one section.
bool curveAt(const std::vector<SegmentNode>& in, size_t i) {
    // A curve is a kCurveStart segment followed directly by a kCurveEnd. The first holds the start
    // point and first control point, the second holds the second control point and the end point.
    return in[i].kind() == SegmentNode::kCurveStart && i + 1 < in.size() &&
           in[i + 1].kind() == SegmentNode::kCurveEnd;
}
// True when each control point sits on its end point (p1 equals p0 and p2 equals p3), so the cubic
// traces the straight line from p0 to p3.
bool straightCurve(const SegmentNode& s, const SegmentNode& n) {
    return s.x0() == s.x1() && s.y0() == s.y1() && n.x0() == n.x1() && n.y0() == n.y1();
}

// The segments of `in` with each curve replaced by its sections, into `out`
// at its exact size: a drawing's working copy holds every section, so the
// spare room of a growing vector (a quarter to a half of it) would be kept
// with it. `scratch` carries the sections of one contour at a time and is
// reused from contour to contour.
void flattenSegments(const std::vector<SegmentNode>& in, double step, std::vector<SegmentNode>& out,
                     std::vector<SegmentNode>& scratch) {
    // scratch is cleared first, so sections from an earlier contour never leak into this one.
    scratch.clear();
    std::vector<curvemath::Point> chain;
    for (size_t i = 0; i < in.size(); ++i) {
        const SegmentNode& s = in[i];
        if (!curveAt(in, i)) {
            // A line, or half a curve without its partner, which can only be
            // drawn as the straight line between its points.
            SegmentNode line = s;
            line.setKind(SegmentNode::kLine);
            scratch.push_back(line);
            continue;
        }
        const SegmentNode& n = in[i + 1];
        // Skips the partner half, so the pair is consumed as one curve.
        ++i;
        curvemath::Point p0{s.x0(), s.y0()}, p1{s.x1(), s.y1()}, p2{n.x0(), n.y0()},
            p3{n.x1(), n.y1()};
        if (straightCurve(s, n)) {
            scratch.push_back(SegmentNode::line(p0.x, p0.y, p3.x, p3.y));
            continue;
        }
        // The chain starts with p0 and appendCubicSections adds the later points. Consecutive
        // points become lines, so a chain of 4 points yields 3 lines.
        chain.clear();
        chain.push_back(p0);
        curvemath::appendCubicSections(p0, p1, p2, p3, kSectionTolerance, step, kSectionAngle,
                                       chain);
        for (size_t k = 0; k + 1 < chain.size(); ++k)
            scratch.push_back(
                SegmentNode::line(chain[k].x, chain[k].y, chain[k + 1].x, chain[k + 1].y));
    }
    // Copies the sections into `out` at the length of scratch.
    out.assign(scratch.begin(), scratch.end());
}

} // namespace

// An out-of-range index returns a value-initialised result and leaves the ring untouched.
// Otherwise the result tells whether the ring is now empty and whether the first piece was the one
// removed.
RemovedPiece removePiece(PieceRing& ring, size_t index) {
    if (index >= ring.size())
        return {};
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(index));
    return {ring.empty(), index == 0};
}

void Bounds::add(double x, double y) {
    // The first point sets both corners, so an empty box never mixes in default coordinates.
    if (empty) {
        minX = maxX = x;
        minY = maxY = y;
        empty = false;
        return;
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
}

void Bounds::add(const Bounds& other) {
    // An empty box adds nothing; otherwise its two corners widen this one.
    if (other.empty)
        return;
    add(other.minX, other.minY);
    add(other.maxX, other.maxY);
}

Bounds segmentsBounds(const std::vector<SegmentNode>& segments) {
    curvemath::Box box;
    // A curve is bounded through curvemath using both halves together. Any other segment,
    // including an unpaired curve half, adds its two stored points.
    for (size_t i = 0; i < segments.size(); ++i) {
        const SegmentNode& s = segments[i];
        if (s.kind() == SegmentNode::kCurveStart && i + 1 < segments.size() &&
            segments[i + 1].kind() == SegmentNode::kCurveEnd) {
            const SegmentNode& e = segments[++i];
            curvemath::addCubicToBox({s.x0(), s.y0()}, {s.x1(), s.y1()}, {e.x0(), e.y0()},
                                     {e.x1(), e.y1()}, box);
            continue;
        }
        box.add({s.x0(), s.y0()});
        box.add({s.x1(), s.y1()});
    }
    Bounds b;
    // With no segments the curvemath box was never fed, so an empty Bounds is returned instead of
    // the box's untouched values.
    if (!segments.empty()) {
        b.add(box.minX, box.minY);
        b.add(box.maxX, box.maxY);
    }
    return b;
}

// Besides returning the union, this stores each non-empty contour's box in the contour. Empty
// contours keep their old box and do not widen the result.
Bounds layerBounds(std::vector<LayerNode>& layers) {
    Bounds all;
    for (auto& layer : layers)
        for (auto& contour : layer.contours) {
            Bounds box = segmentsBounds(contour.segments);
            if (!box.empty)
                contour.setBox(box.minX, box.minY, box.maxX, box.maxY);
            all.add(box);
        }
    return all;
}

Bounds pieceBounds(PieceNode& piece) {
    return layerBounds(piece.layers);
}

// Maps each x to ox + sx·x and each y to oy + sy·y, for every segment point and every contour box
// corner. For example, sx 1 and ox 5 move x 10 to 15.
void scaleOffset(std::vector<LayerNode>& layers, double sx, double sy, double ox, double oy) {
    for (auto& layer : layers)
        for (auto& contour : layer.contours) {
            contour.setBox(ox + sx * contour.minX(), oy + sy * contour.minY(),
                           ox + sx * contour.maxX(), oy + sy * contour.maxY());
            for (auto& s : contour.segments) {
                s.setStart(ox + sx * s.x0(), oy + sy * s.y0());
                s.setEnd(ox + sx * s.x1(), oy + sy * s.y1());
            }
        }
}

void flattenContour(ContourNode& contour, double step) {
    // A contour without curves is left as it is, kind included.
    if (!contour.hasCurves())
        return;
    std::vector<SegmentNode> out, scratch;
    flattenSegments(contour.segments, step, out, scratch);
    contour.segments = std::move(out);
    // After flattening every segment is a line, so closeGaps checks every junction.
    contour.setKind(ContourNode::kKindLines);
    closeGaps(contour);
}

void flattenRing(PieceRing& ring, double step) {
    for (auto& piece : ring)
        for (auto& layer : piece.layers)
            for (auto& contour : layer.contours)
                flattenContour(contour, step);
}

namespace {

// scratch comes from the caller, so one vector's capacity serves many pieces.
PieceNode flattenedCopy(const PieceNode& piece, double step, std::vector<SegmentNode>& scratch) {
    // Built contour by contour, so a curved contour's segments are never
    // copied only to be replaced.
    PieceNode copy;
    copy.bytes = piece.bytes;
    copy.layers.reserve(piece.layers.size());
    for (const auto& layer : piece.layers) {
        LayerNode& l = copy.layers.emplace_back();
        l.bytes = layer.bytes;
        l.text = layer.text;
        l.contours.reserve(layer.contours.size());
        for (const auto& contour : layer.contours) {
            // A contour without curves is copied whole. A curved contour gets only its record
            // bytes and its flattened segments.
            if (!contour.hasCurves()) {
                l.contours.push_back(contour);
                continue;
            }
            ContourNode& c = l.contours.emplace_back();
            c.bytes = contour.bytes;
            flattenSegments(contour.segments, step, c.segments, scratch);
            c.setKind(ContourNode::kKindLines);
            closeGaps(c);
        }
    }
    return copy;
}

} // namespace

PieceNode flattenedCopy(const PieceNode& piece, double step) {
    std::vector<SegmentNode> scratch;
    return flattenedCopy(piece, step, scratch);
}

PieceRing flattenedCopy(const PieceRing& ring, double step) {
    PieceRing copy;
    copy.reserve(ring.size());
    // One scratch vector serves every contour of the ring.
    std::vector<SegmentNode> scratch;
    for (const auto& piece : ring)
        copy.push_back(flattenedCopy(piece, step, scratch));
    return copy;
}

// Counts only the line sections that flattening makes from curves, using the same constants and
// straight-curve rule as flattenSegments; plain lines and unpaired halves are not counted. Once
// the total passes stopAbove the function returns at once, so such a result is only known to
// exceed stopAbove.
size_t curveSectionCount(const PieceRing& ring, double step, size_t stopAbove) {
    size_t count = 0;
    for (const auto& piece : ring)
        for (const auto& layer : piece.layers)
            for (const auto& contour : layer.contours) {
                // Contours without curves are copied as they are.
                if (!contour.hasCurves())
                    continue;
                const auto& in = contour.segments;
                for (size_t i = 0; i < in.size(); ++i) {
                    if (!curveAt(in, i))
                        continue;
                    const SegmentNode& s = in[i];
                    // ++i consumes the curve's second half, as in flattenSegments.
                    const SegmentNode& n = in[++i];
                    count += straightCurve(s, n)
                                 ? 1
                                 : curvemath::countCubicSections(
                                       {s.x0(), s.y0()}, {s.x1(), s.y1()}, {n.x0(), n.y0()},
                                       {n.x1(), n.y1()}, kSectionTolerance, step, kSectionAngle);
                    if (count > stopAbove)
                        return count;
                }
            }
    return count;
}

// pieceBounds is called only to fill in the contour boxes of the copy; its returned union is not
// needed here.
PieceNode workingCopy(const PieceNode& full) {
    PieceNode w = flattenedCopy(full, kLayoutFlattenStep);
    whiteToBlack(w);
    pieceBounds(w);
    return w;
}

void closeGaps(ContourNode& contour) {
    auto& segs = contour.segments;
    size_t n = segs.size();
    if (n < 2)
        return;
    // A contour whose closed() is exactly 1 also joins its last segment to its first through the
    // modulo; any other value is treated as open. With 3 segments, a closed contour gets the pairs
    // 0→1, 1→2 and 2→0, and an open one gets 0→1 and 1→2.
    size_t pairs = contour.closed() == 1 ? n : n - 1;
    for (size_t i = 0; i < pairs; ++i) {
        SegmentNode& s = segs[i];
        const SegmentNode& next = segs[(i + 1) % n];
        // A curve start's end is a control point, not a junction, so it is never moved.
        if (s.kind() == SegmentNode::kCurveStart)
            continue;
        // The end is moved onto the next start only when their Manhattan distance exceeds
        // kGapTolerance.
        if (manhattan(s.x1(), s.y1(), next.x0(), next.y0()) > kGapTolerance)
            s.setEnd(next.x0(), next.y0());
    }
}

void closeNearClosed(ContourNode& contour) {
    auto& segs = contour.segments;
    // With fewer than two segments there is nothing to close.
    if (segs.size() < 2)
        return;
    SegmentNode& last = segs.back();
    const SegmentNode& first = segs.front();
    // The test is written as a negated <=, so a NaN distance leaves the contour open.
    if (!(manhattan(last.x1(), last.y1(), first.x0(), first.y0()) <= kNearClosedTolerance))
        return;
    last.setEnd(first.x0(), first.y0());
    contour.setClosed(1);
    bool linesOnly = std::all_of(segs.begin(), segs.end(), [](const SegmentNode& s) {
        return s.kind() == SegmentNode::kLine;
    });
    // Inner gaps are closed only when every segment is a line. A contour with curve halves gets
    // only its closing junction snapped.
    if (linesOnly)
        closeGaps(contour);
}

void closeNearClosed(PieceRing& ring) {
    for (auto& piece : ring)
        for (auto& layer : piece.layers)
            for (auto& contour : layer.contours)
                closeNearClosed(contour);
}

bool isMarkingOnly(const PieceNode& piece) {
    // A piece counts as marking-only when it has exactly two layers whose ordinals are the two
    // marking ordinals, in either order.
    if (piece.layers.size() != 2)
        return false;
    uint16_t a = piece.layers[0].ordinal(), b = piece.layers[1].ordinal();
    return (a == kMarkingLayerA && b == kMarkingLayerB) ||
           (a == kMarkingLayerB && b == kMarkingLayerA);
}

PieceRing withoutMarkingLayer(const PieceRing& ring, uint16_t ordinal,
                              std::vector<size_t>* keptPieces) {
    PieceRing out;
    out.reserve(ring.size());
    if (keptPieces)
        keptPieces->clear();
    // For example, a ring holding a marking-only piece followed by pieces B and C returns B and C,
    // and sets keptPieces to 1 and 2.
    for (size_t i = 0; i < ring.size(); ++i) {
        const PieceNode& piece = ring[i];
        if (isMarkingOnly(piece))
            continue;
        out.push_back(piece);
        auto& layers = out.back().layers;
        // Only the first layer with the given ordinal is removed. A piece without such a layer is
        // kept unchanged.
        auto it = std::find_if(layers.begin(), layers.end(),
                               [&](const LayerNode& l) { return l.ordinal() == ordinal; });
        if (it != layers.end())
            layers.erase(it);
        if (keptPieces)
            keptPieces->push_back(i);
    }
    return out;
}

void whiteToBlack(PieceNode& piece) {
    // Only a colour exactly equal to 0xFFFFFF is changed; every other colour is kept.
    for (auto& layer : piece.layers)
        if (layer.color() == 0xFFFFFFu)
            layer.setColor(0);
}

void whiteToBlack(PieceRing& ring) {
    for (auto& piece : ring)
        whiteToBlack(piece);
}

} // namespace plaquet
