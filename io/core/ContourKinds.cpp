// Contour kinds by containment, text marks, marker layers and hole rules;
// enclosed areas by Green's theorem.
#include "io/core/ContourKinds.h"

#include "libs/pieceproc/PieceProc.h"
#include "model/RingOperations.h"

#include <algorithm>
#include <cmath>

namespace plaquet {

namespace {

constexpr double kClosedWithinMm = 1.0; // as the layout engine's overlap test
// Number of steps each cubic is split into when flattened for containment, so 15 interior points
// are added between a pair's start and its end.
constexpr int kCurveSamples = 16;

struct Pt {
    double x, y;
};

// A curve is a kCurveStart segment directly followed by a kCurveEnd segment; the start holds p0
// and p1, the end holds p2 and p3. A start with no end after it is treated as a straight segment.
bool isCurvePair(const std::vector<SegmentNode>& segs, size_t i) {
    return segs[i].kind() == SegmentNode::kCurveStart && i + 1 < segs.size() &&
           segs[i + 1].kind() == SegmentNode::kCurveEnd;
}

// x dy - y dx along the cubic, integrated exactly: the integrand is a
// polynomial of degree 5, which three Gauss-Legendre nodes integrate exactly.
double cubicCross(const Pt (&p)[4]) {
    static const double kNodes[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
    static const double kWeights[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        // Maps node k from [-1, 1] onto t in [0, 1]. b0 to b3 are the Bernstein weights of the
        // curve, and d0 to d2 are those of its derivative.
        const double t = 0.5 * (kNodes[k] + 1), u = 1 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        const double x = b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x;
        const double y = b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y;
        const double d0 = 3 * u * u, d1 = 6 * u * t, d2 = 3 * t * t;
        const double dx = d0 * (p[1].x - p[0].x) + d1 * (p[2].x - p[1].x) + d2 * (p[3].x - p[2].x);
        const double dy = d0 * (p[1].y - p[0].y) + d1 * (p[2].y - p[1].y) + d2 * (p[3].y - p[2].y);
        sum += kWeights[k] * 0.5 * (x * dy - y * dx);
    }
    return 0.5 * sum; // the nodes and weights are for [-1, 1]
}

// The contour as a polygon for containment tests (curves sampled).
std::vector<Pt> polygonOf(const ContourNode& contour) {
    std::vector<Pt> out;
    const auto& segs = contour.segments;
    for (size_t i = 0; i < segs.size(); ++i) {
        const SegmentNode& s = segs[i];
        // The end point of a curve pair is not pushed. The next segment's start, or the polygon's
        // implied closing edge back to the first point, stands in for it.
        out.push_back({s.x0(), s.y0()});
        if (isCurvePair(segs, i)) {
            const SegmentNode& e = segs[i + 1];
            const Pt p[4] = {
                {s.x0(), s.y0()}, {s.x1(), s.y1()}, {e.x0(), e.y0()}, {e.x1(), e.y1()}};
            for (int k = 1; k < kCurveSamples; ++k) {
                const double t = double(k) / kCurveSamples, u = 1 - t;
                const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                out.push_back({b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                               b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y});
            }
            ++i;
        }
    }
    return out;
}

bool inside(const std::vector<Pt>& poly, Pt p) {
    bool in = false;
    // Even-odd ray cast: every edge that crosses the horizontal line through p to the right of p
    // flips the result. j trails i, so the edge from the last vertex back to the first is
    // included.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// One closed contour waiting to be classified: its layer and contour index in the piece, the
// unsigned area used for ordering, its bounding box, and its first point, which is the only point
// tested for containment.
struct Closed {
    size_t layer, contour;
    double absArea;
    Bounds box;
    std::vector<Pt> poly; ///< built once the contour holds a candidate (or has curves)
    Pt first;
};

} // namespace

bool closedForLayout(const ContourNode& contour) {
    const auto& segs = contour.segments;
    // Text contours and single segments never count as closed. Example: a start at (10, 0) and an
    // end at (10.4, 0.5) give a gap of 0.9, so that contour is closed.
    if (contour.mark() == 1.0 || segs.size() < 2)
        return false;
    const double gap = std::fabs(segs.back().x1() - segs.front().x0()) +
                       std::fabs(segs.back().y1() - segs.front().y0());
    return gap <= kClosedWithinMm;
}

double contourArea(const ContourNode& contour) {
    const auto& segs = contour.segments;
    if (segs.empty())
        return 0;
    // Doubled shoelace sum in which each straight segment adds x0*y1 - x1*y0. Example: the square
    // (0,0), (10,0), (10,10), (0,10), back to (0,0), adds 0, 100, 100 and 0, and the closing edge
    // adds 0, giving 200 / 2 = 100, positive for that order.
    double twice = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
        const SegmentNode& s = segs[i];
        if (isCurvePair(segs, i)) {
            const SegmentNode& e = segs[i + 1];
            const Pt p[4] = {
                {s.x0(), s.y0()}, {s.x1(), s.y1()}, {e.x0(), e.y0()}, {e.x1(), e.y1()}};
            // cubicCross gives the half-integral, so doubling it puts it in the same units as the
            // line terms.
            twice += 2 * cubicCross(p);
            ++i;
            continue;
        }
        twice += s.x0() * s.y1() - s.x1() * s.y0();
    }
    // The closing edge from the last end to the first start (zero length
    // when the contour already ends where it began).
    const SegmentNode& last = segs.back();
    const SegmentNode& first = segs.front();
    twice += last.x1() * first.y0() - first.x0() * last.y1();
    return twice / 2;
}

namespace {

// Kinds of every contour; with `holes` off a closed contour held by another
// is only marked Inner (what the area needs). `outerArea` receives the summed
// area of the outer contours.
std::vector<std::vector<ContourKind>>
classify(const PieceNode& piece, const ContourKindRules& rules, bool holes, double* outerArea) {
    std::vector<std::vector<ContourKind>> kinds(piece.layers.size());
    std::vector<Closed> closed;
    for (size_t l = 0; l < piece.layers.size(); ++l) {
        const LayerNode& layer = piece.layers[l];
        // On a marker layer, every contour that is not text becomes Mark, open or closed, and
        // takes no part in the containment tests.
        const bool marker = rules.markingLayers && (layer.ordinal() == kMarkingLayerA ||
                                                    layer.ordinal() == kMarkingLayerB);
        // The Inner default is what open contours keep, since they are never added to closed.
        kinds[l].resize(layer.contours.size(), ContourKind::Inner);
        for (size_t c = 0; c < layer.contours.size(); ++c) {
            const ContourNode& contour = layer.contours[c];
            if (contour.mark() == 1.0) {
                kinds[l][c] = ContourKind::Text;
            } else if (marker) {
                kinds[l][c] = ContourKind::Mark;
            } else if (closedForLayout(contour)) {
                Closed k{l,  c,  std::fabs(contourArea(contour)),
                         {}, {}, {contour.segments[0].x0(), contour.segments[0].y0()}};
                if (contour.hasCurves()) {
                    k.poly = polygonOf(contour); // the box of the curve, not of its controls
                    for (const Pt& p : k.poly)
                        k.box.add(p.x, p.y);
                } else {
                    for (const SegmentNode& s : contour.segments) {
                        k.box.add(s.x0(), s.y0());
                        k.box.add(s.x1(), s.y1());
                    }
                }
                closed.push_back(std::move(k));
            }
        }
    }
    // Largest first, so a contour only needs testing against those before it.
    std::stable_sort(closed.begin(), closed.end(),
                     [](const Closed& a, const Closed& b) { return a.absArea > b.absArea; });
    double area = 0;
    // Each closed contour is tested only against the larger ones before it. A holder must contain
    // its bounding box and be strictly larger, so two contours of equal area never hold each
    // other. A holder's polygon is built the first time it is needed and then kept.
    for (size_t i = 0; i < closed.size(); ++i) {
        const Closed& c = closed[i];
        bool held = false;
        for (size_t j = 0; j < i && !held; ++j) {
            Closed& o = closed[j];
            if (c.box.minX < o.box.minX || c.box.maxX > o.box.maxX || c.box.minY < o.box.minY ||
                c.box.maxY > o.box.maxY || c.absArea >= o.absArea)
                continue;
            if (o.poly.empty())
                o.poly = polygonOf(piece.layers[o.layer].contours[o.contour]);
            held = inside(o.poly, c.first);
        }
        ContourKind kind = ContourKind::Outer;
        if (held) {
            kind = ContourKind::Inner;
            if (holes) {
                const ContourNode& contour = piece.layers[c.layer].contours[c.contour];
                const uint32_t color = piece.layers[c.layer].color();
                const bool holeColor = std::find(rules.holeColors.begin(), rules.holeColors.end(),
                                                 color) != rules.holeColors.end();
                // With holes off, this colour and diameter work is skipped. A held contour becomes
                // Hole when its layer colour is one of the hole colours, or when pieceproc gives
                // it a round diameter whose hole class is above zero.
                auto diameter = pieceproc::roundDiameter(contour);
                if (holeColor || (diameter && pieceproc::holeClass(*diameter) > 0))
                    kind = ContourKind::Hole;
            }
        } else {
            // Only contours held by no other contour add area, so a contour nested inside a hole
            // adds nothing. Example: a 100 mm² outline holding a 20 mm² hole gives 100.
            area += c.absArea;
        }
        kinds[c.layer][c.contour] = kind;
    }
    if (outerArea)
        *outerArea = area;
    return kinds;
}

} // namespace

std::vector<std::vector<ContourKind>> classifyContours(const PieceNode& piece,
                                                       const ContourKindRules& rules) {
    return classify(piece, rules, true, nullptr);
}

double outerArea(const PieceNode& piece, const ContourKindRules& rules) {
    double area = 0;
    // Hole tests are switched off because the area depends only on which closed contours are held.
    classify(piece, rules, false, &area);
    return area;
}

} // namespace plaquet
