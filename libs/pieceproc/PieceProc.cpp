// Geometric classification of piece contours.
#include "PieceProc.h"

#include "model/RingOperations.h"

#include <algorithm>
#include <cmath>

namespace plaquet::pieceproc {

namespace {

struct Pt {
    double x, y;
};

// Cubic Bézier point at t by Bernstein weights: t = 0 gives a and t = 1 gives d.
Pt cubic(Pt a, Pt b, Pt c, Pt d, double t) {
    double u = 1 - t;
    double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    return {k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y};
}

// Points along the contour: curve pairs sampled, lines with their midpoints,
// so a polygon's corners alone can never pass for a circle.
std::vector<Pt> samples(const ContourNode& c) {
    std::vector<Pt> pts;
    const auto& s = c.segments;
    for (size_t i = 0; i < s.size(); ++i) {
        // A kind-1 segment followed by a kind-2 one is read as one cubic. The start and first
        // control come from the first, the second control and end from the second. Samples are
        // taken at t = 0, 1/8, …, 7/8, leaving the end to the next segment's start.
        if (s[i].kind() == 1 && i + 1 < s.size() && s[i + 1].kind() == 2) {
            Pt p0{s[i].x0(), s[i].y0()}, p1{s[i].x1(), s[i].y1()};
            Pt p2{s[i + 1].x0(), s[i + 1].y0()}, p3{s[i + 1].x1(), s[i + 1].y1()};
            for (int k = 0; k < 8; ++k)
                pts.push_back(cubic(p0, p1, p2, p3, k / 8.0));
            ++i;
            continue;
        }
        Pt a{s[i].x0(), s[i].y0()}, b{s[i].x1(), s[i].y1()};
        pts.push_back(a);
        pts.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    return pts;
}

// The absolute value makes clockwise and counter-clockwise contours compare alike, and the last
// point closes back to the first. For example, (0,0), (1,0), (1,1), (0,1) sum to 2, area 1.
double shoelace(const std::vector<Pt>& pts) {
    double s = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
}

enum Class { Outer, Inner, Text, Hole1, Hole2, Hole3, Hole4, ClassCount };

}  // namespace

// Diameter bands: (0, 2.5] gives 1, (2.5, 4.5] gives 2, (4.5, 8] gives 3 and (8, 20] gives 4, so
// 3.0 gives 2. Zero, negative or above 20 gives 0, meaning not a hole.
int holeClass(double d) {
    if (d <= 0)
        return 0;
    if (d <= 2.5)
        return 1;
    if (d <= 4.5)
        return 2;
    if (d <= 8.0)
        return 3;
    if (d <= 20.0)
        return 4;
    return 0;
}

std::optional<double> roundDiameter(const ContourNode& contour) {
    if (contour.closed() != 1 || contour.segments.empty())
        return std::nullopt;
    std::vector<Pt> pts = samples(contour);
    // At least eight samples: one sampled curve pair or four line segments.
    if (pts.size() < 8)
        return std::nullopt;
    double minX = pts[0].x, maxX = minX, minY = pts[0].y, maxY = minY;
    for (const auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    double w = maxX - minX, h = maxY - minY;
    // The sample box must be square within 5% of its longer side. For example, w = 10 and h = 10.4
    // pass, since 0.4 ≤ 0.52.
    if (w <= 0 || h <= 0 || std::fabs(w - h) > 0.05 * std::max(w, h))
        return std::nullopt;
    double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    double rMin = 1e300, rMax = 0;
    for (const auto& p : pts) {
        double r = std::hypot(p.x - cx, p.y - cy);
        rMin = std::min(rMin, r);
        rMax = std::max(rMax, r);
    }
    // Every sample must lie at nearly one distance from the box centre, spread within 5% of the
    // largest. A 10 × 10 square has midpoints at 5 and corners at about 7.07, so it fails.
    if (rMax <= 0 || (rMax - rMin) > 0.05 * rMax)
        return std::nullopt;
    return (w + h) / 2;
}

std::optional<PieceRing> classify(const PieceRing& ring, const Colors& colors, bool dealInout,
                                  bool dealHole) {
    if ((!dealInout && !dealHole) || ring.empty())
        return std::nullopt;
    // Classifies a copy, leaving the caller's ring unchanged.
    return classify(PieceRing(ring), colors, dealInout, dealHole);
}

// Consumes the ring: contours are moved out of each piece and its layers freed. Each piece becomes
// a piece with one layer per non-empty class.
std::optional<PieceRing> classify(PieceRing&& ring, const Colors& colors, bool dealInout,
                                  bool dealHole) {
    if ((!dealInout && !dealHole) || ring.empty())
        return std::nullopt;
    PieceRing out;
    out.reserve(ring.size());
    for (PieceNode& piece : ring) {
        // The outline: the closed contour enclosing the largest area.
        const ContourNode* outline = nullptr;
        // Strict > keeps the first of equal areas, and contours marked 1.0 are never the outline.
        double best = -1;
        for (const auto& layer : piece.layers)
            for (const auto& c : layer.contours)
                if (c.closed() == 1 && c.mark() != 1.0) {
                    double a = shoelace(samples(c));
                    if (a > best) {
                        best = a;
                        outline = &c;
                    }
                }
        std::vector<ContourNode> classes[ClassCount];
        for (auto& layer : piece.layers) {
            for (auto& c : layer.contours) {
                // The 1.0 mark wins over everything. The outline is Outer only with dealInout,
                // else Inner. With dealHole, another round contour with a diameter in a band
                // becomes a hole class. Everything else is Inner.
                Class k = Inner;
                if (c.mark() == 1.0) {
                    k = Text;
                } else if (dealInout && &c == outline) {
                    k = Outer;
                } else if (dealHole && &c != outline) {
                    if (auto d = roundDiameter(c)) {
                        if (int h = holeClass(*d))
                            k = static_cast<Class>(Hole1 + h - 1);
                    }
                }
                classes[k].push_back(std::move(c));
            }
        }
        const uint32_t colorOf[ClassCount] = {colors.outer,   colors.inner,   colors.text,
                                              colors.hole[0], colors.hole[1], colors.hole[2],
                                              colors.hole[3]};
        PieceNode np;
        np.bytes = piece.bytes;
        // Ordinals count only emitted layers, so a piece with just Outer and Hole2 contours gets
        // layers 1 and 2.
        uint16_t ordinal = 1;
        for (int k = 0; k < ClassCount; ++k) {
            if (classes[k].empty())
                continue;
            LayerNode layer;
            // Each new layer starts from the first original layer's bytes, then gets its own
            // ordinal and colour.
            if (!piece.layers.empty())
                layer.bytes = piece.layers.front().bytes;
            layer.setOrdinal(ordinal++);
            layer.setColor(colorOf[k]);
            layer.contours = std::move(classes[k]);
            np.layers.push_back(std::move(layer));
        }
        // The first original layer's text goes to the first new layer only.
        if (!np.layers.empty() && !piece.layers.empty())
            np.layers.front().text = piece.layers.front().text;
        // Swapping with an empty vector frees the capacity, which clear() would keep.
        std::vector<LayerNode>().swap(piece.layers);
        out.push_back(std::move(np));
    }
    return out;
}

// Works on a copy, so the caller's contour is unchanged. It flattens with 0.5, then sets kind 0.
ContourNode prepareForSizeMarks(const ContourNode& contour) {
    ContourNode c = contour;
    flattenContour(c, 0.5);
    c.setKind(0);
    return c;
}

}  // namespace plaquet::pieceproc
