// Tooth codes cut into a closed outline: layout of the pattern along the
// outline, the notch of each letter in the frame of its chord, and the test
// that the new outline is still simple.
#include "libs/toothcode/ToothGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace plaquet::toothcode {

namespace {

struct Pt {
    double x = 0;
    double y = 0;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }
double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
double length(Pt a) { return std::hypot(a.x, a.y); }

// Points closer than this are one point.
constexpr double kSamePoint = 1e-9;
// A contour whose last end lies this close (|dx| + |dy|) to its first start is closed.
constexpr double kClosedGap = 0.01;
// Largest tooth dimension accepted, mm: beyond any shoe piece.
constexpr double kMaxDimension = 1000.0;
// Sections of the round bottom of a U notch.
constexpr int kUSections = 8;

std::string format(const char* fmt, double a, double b = 0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

ToothResult refuse(Refusal why, std::string message) {
    ToothResult r;
    r.refusal = why;
    r.message = std::move(message);
    return r;
}

// A closed polygon with the arc length at each vertex.
struct Ring {
    std::vector<Pt> pts;
    std::vector<double> arc; // arc[i]: outline length from pts[0] to pts[i]
    double perimeter = 0;

    void measure() {
        arc.assign(pts.size(), 0);
        double s = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            arc[i] = s;
            s += length(pts[(i + 1) % pts.size()] - pts[i]);
        }
        perimeter = s;
    }
    // The outline point at arc length `s` (0 <= s <= perimeter).
    Pt at(double s) const {
        size_t n = pts.size();
        size_t i = std::upper_bound(arc.begin(), arc.end(), s) - arc.begin();
        i = i == 0 ? 0 : i - 1;
        Pt a = pts[i];
        Pt b = pts[(i + 1) % n];
        double len = length(b - a);
        double t = len > 0 ? (s - arc[i]) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        return a + (b - a) * t;
    }
};

struct OutPoint {
    Pt p;
    bool startsNotchSegment = false; // the segment leaving this point is new
};

void push(std::vector<OutPoint>& out, Pt p, bool notch) {
    if (!out.empty() && length(out.back().p - p) < kSamePoint) {
        out.back().startsNotchSegment = out.back().startsNotchSegment || notch;
        return;
    }
    out.push_back({p, notch});
}

double orient(Pt a, Pt b, Pt c) { return cross(b - a, c - a); }

bool onSegment(Pt a, Pt b, Pt p) {
    return std::min(a.x, b.x) - kSamePoint <= p.x && p.x <= std::max(a.x, b.x) + kSamePoint &&
           std::min(a.y, b.y) - kSamePoint <= p.y && p.y <= std::max(a.y, b.y) + kSamePoint;
}

// Whether the closed segments ab and cd share a point.
bool segmentsMeet(Pt a, Pt b, Pt c, Pt d) {
    if (std::max(a.x, b.x) < std::min(c.x, d.x) - kSamePoint ||
        std::max(c.x, d.x) < std::min(a.x, b.x) - kSamePoint ||
        std::max(a.y, b.y) < std::min(c.y, d.y) - kSamePoint ||
        std::max(c.y, d.y) < std::min(a.y, b.y) - kSamePoint)
        return false;
    double scale = std::max({length(b - a), length(d - c), 1e-12});
    double eps = kSamePoint * scale;
    double o1 = orient(a, b, c), o2 = orient(a, b, d);
    double o3 = orient(c, d, a), o4 = orient(c, d, b);
    auto sign = [eps](double v) { return v > eps ? 1 : (v < -eps ? -1 : 0); };
    int s1 = sign(o1), s2 = sign(o2), s3 = sign(o3), s4 = sign(o4);
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return true;
    return (s1 == 0 && onSegment(a, b, c)) || (s2 == 0 && onSegment(a, b, d)) ||
           (s3 == 0 && onSegment(c, d, a)) || (s4 == 0 && onSegment(c, d, b));
}

// The inner points of the notch of `code` between the outline points a and b
// (a and b themselves excluded); `n` is the unit normal the notch goes along.
std::vector<Pt> notchPoints(char code, Pt a, Pt b, Pt n, double height) {
    double c = length(b - a);
    Pt u = (b - a) * (1.0 / c);
    std::vector<Pt> pts;
    if (code == 'V') {
        pts.push_back(a + u * (c / 2) + n * height);
    } else if (code == 'U') {
        double r = c / 2;
        double side = std::max(0.0, height - r);
        double ry = std::min(height, r);
        if (side > 0)
            pts.push_back(a + n * side);
        for (int j = 1; j < kUSections; ++j) {
            double phi = M_PI * j / kUSections;
            pts.push_back(a + u * (r - r * std::cos(phi)) + n * (side + ry * std::sin(phi)));
        }
        if (side > 0)
            pts.push_back(b + n * side);
    } else { // 'H'
        double half = height / 2;
        pts.push_back(a + n * half);
        pts.push_back(b + n * half);
    }
    return pts;
}

struct Tooth {
    char code;
    double from; // arc length from the pattern start
    double to;
};

} // namespace

ToothResult applyTeeth(const ContourNode& contour, const ToothParams& params, double xMm,
                       double yMm, double mmPerPixel, int32_t mode) {
    if (mode != kModeApply)
        return refuse(Refusal::BadArguments, format("unknown tooth-code mode %.0f", mode));
    if (!(std::isfinite(mmPerPixel) && mmPerPixel > 0))
        return refuse(Refusal::BadArguments, "the view scale must be a number above 0");
    if (!std::isfinite(xMm) || !std::isfinite(yMm))
        return refuse(Refusal::BadArguments, "the click point is not a number");

    // The pattern.
    int32_t len = params.patternLength;
    if (len <= 0)
        return refuse(Refusal::BadPattern, "the tooth pattern is empty");
    if (len >= static_cast<int32_t>(sizeof params.pattern))
        return refuse(Refusal::BadPattern, "the tooth pattern is longer than 1023 letters");
    std::vector<char> codes;
    for (int32_t i = 0; i < len; ++i) {
        char c = params.pattern[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != 'V' && c != 'U' && c != 'H') {
            std::string shown = (c >= 0x21 && c < 0x7f) ? std::string(1, c) : "?";
            return refuse(Refusal::BadPattern, "the tooth pattern holds \"" + shown +
                                                   "\", which is no tooth code (V, U, H)");
        }
        codes.push_back(c);
    }

    // The dimensions.
    auto fine = [](double v, bool zeroOk) {
        return std::isfinite(v) && v <= kMaxDimension && (zeroOk ? v >= 0 : v > 0);
    };
    if (!fine(params.width, false) || !fine(params.height, false) ||
        !fine(params.spacing, true) || !fine(params.halfSpacing, true))
        return refuse(Refusal::BadDimensions,
                      "tooth width and height must lie above 0 and the spacings at or above 0 "
                      "(at most 1000 mm)");

    // The outline.
    if (contour.segments.empty())
        return refuse(Refusal::NotOutline, "the contour has no segment");
    if (contour.hasCurves())
        return refuse(Refusal::HasCurves, "the contour still holds curves");
    Ring ring;
    for (const SegmentNode& s : contour.segments) {
        if (!std::isfinite(s.x0()) || !std::isfinite(s.y0()) || !std::isfinite(s.x1()) ||
            !std::isfinite(s.y1()))
            return refuse(Refusal::NotOutline, "the contour holds a point that is not a number");
        Pt p{s.x0(), s.y0()};
        if (ring.pts.empty() || length(ring.pts.back() - p) >= kSamePoint)
            ring.pts.push_back(p);
    }
    const SegmentNode& first = contour.segments.front();
    const SegmentNode& last = contour.segments.back();
    bool endsMeet =
        std::abs(last.x1() - first.x0()) + std::abs(last.y1() - first.y0()) < kClosedGap;
    if (!endsMeet && contour.closed() == 0)
        return refuse(Refusal::NotOutline, "the contour is not closed");
    if (!endsMeet) { // a closed contour whose last end stands apart: that end is a point too
        Pt p{last.x1(), last.y1()};
        if (length(ring.pts.back() - p) >= kSamePoint)
            ring.pts.push_back(p);
    }
    while (ring.pts.size() > 1 && length(ring.pts.back() - ring.pts.front()) < kSamePoint)
        ring.pts.pop_back();
    if (ring.pts.size() < 3)
        return refuse(Refusal::NotOutline, "the contour has fewer than three points");
    double area2 = 0;
    for (size_t i = 0; i < ring.pts.size(); ++i)
        area2 += cross(ring.pts[i], ring.pts[(i + 1) % ring.pts.size()]);
    if (std::abs(area2) < 1e-12)
        return refuse(Refusal::NotOutline, "the contour encloses no area");
    ring.measure();

    // The outline point nearest to the click.
    Pt click{xMm, yMm};
    double best = INFINITY;
    double startArc = 0;
    size_t startEdge = 0;
    for (size_t i = 0; i < ring.pts.size(); ++i) {
        Pt a = ring.pts[i];
        Pt b = ring.pts[(i + 1) % ring.pts.size()];
        Pt ab = b - a;
        double l2 = dot(ab, ab);
        double t = l2 > 0 ? std::clamp(dot(click - a, ab) / l2, 0.0, 1.0) : 0;
        double d = length(click - (a + ab * t));
        if (d < best) {
            best = d;
            startArc = ring.arc[i] + t * std::sqrt(l2);
            startEdge = i;
        }
    }
    double tolerance = kClickTolerancePx * mmPerPixel;
    if (best > tolerance)
        return refuse(Refusal::TooFar,
                      format("the point is %.2f mm from the outline; at most %.2f mm is accepted",
                             best, tolerance));
    Pt start = ring.at(startArc);

    // Where the teeth lie, measured from the start along the outline.
    std::vector<Tooth> teeth;
    double s = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        if (k > 0)
            s += codes[k] == 'H' ? params.halfSpacing : params.spacing;
        teeth.push_back({codes[k], s, s + params.width});
        s += params.width;
    }
    double patternLength = s;
    if (patternLength >= ring.perimeter)
        return refuse(Refusal::TooLong,
                      format("the pattern needs %.2f mm of outline; the outline is %.2f mm long",
                             patternLength, ring.perimeter));

    // A pattern running over the contour's first point: let the outline
    // start where the pattern starts, so no notch straddles the seam.
    if (startArc + patternLength > ring.perimeter) {
        Ring turned;
        turned.pts.push_back(start);
        size_t n = ring.pts.size();
        for (size_t k = 1; k <= n; ++k) {
            Pt p = ring.pts[(startEdge + k) % n];
            if (length(p - turned.pts.back()) >= kSamePoint &&
                length(p - turned.pts.front()) >= kSamePoint)
                turned.pts.push_back(p);
        }
        turned.measure();
        ring = std::move(turned);
        startArc = 0;
    }

    // The inside lies left of the direction of travel when the area is positive.
    double side = (area2 > 0 ? 1.0 : -1.0) * (params.inward ? 1.0 : -1.0);
    std::vector<OutPoint> out;
    size_t v = 0; // next vertex of the ring to emit
    size_t n = ring.pts.size();
    for (const Tooth& t : teeth) {
        double from = startArc + t.from;
        double to = startArc + t.to;
        while (v < n && ring.arc[v] < from)
            push(out, ring.pts[v++], false);
        while (v < n && ring.arc[v] <= to)
            ++v;
        Pt a = ring.at(from);
        Pt b = ring.at(to);
        double chord = length(b - a);
        if (chord < kSamePoint)
            return refuse(Refusal::DoesNotFit,
                          "the outline turns too sharply here for the teeth");
        Pt u = (b - a) * (1.0 / chord);
        Pt normal = Pt{-u.y, u.x} * side;
        push(out, a, true);
        for (Pt p : notchPoints(t.code, a, b, normal, params.height))
            push(out, p, true);
        push(out, b, false);
    }
    while (v < n)
        push(out, ring.pts[v++], false);
    if (out.size() > 1 && length(out.back().p - out.front().p) < kSamePoint) {
        out.front().startsNotchSegment = out.front().startsNotchSegment || out.back().startsNotchSegment;
        out.pop_back();
    }

    // Every new segment against every other one: no notch may cross the
    // outline (the far side of a narrow piece) or another notch.
    size_t m = out.size();
    for (size_t i = 0; i < m; ++i) {
        if (!out[i].startsNotchSegment)
            continue;
        Pt a = out[i].p, b = out[(i + 1) % m].p;
        for (size_t j = 0; j < m; ++j) {
            if (j == i || j == (i + 1) % m || i == (j + 1) % m)
                continue;
            if (out[j].startsNotchSegment && j < i)
                continue;
            if (segmentsMeet(a, b, out[j].p, out[(j + 1) % m].p))
                return refuse(Refusal::DoesNotFit,
                              "the teeth do not fit here: a notch would cross the outline or "
                              "another notch");
        }
    }

    ContourNode result;
    result.bytes = contour.bytes;
    result.clearLinks();
    result.setKind(ContourNode::kKindLines);
    result.setClosed(1);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t i = 0; i < m; ++i) {
        Pt a = out[i].p, b = out[(i + 1) % m].p;
        result.segments.push_back(SegmentNode::line(a.x, a.y, b.x, b.y));
        minX = std::min(minX, a.x);
        minY = std::min(minY, a.y);
        maxX = std::max(maxX, a.x);
        maxY = std::max(maxY, a.y);
    }
    result.setBox(minX, minY, maxX, maxY);

    ToothResult r;
    r.contour = std::move(result);
    r.outXMm = start.x;
    r.outYMm = start.y;
    return r;
}

} // namespace plaquet::toothcode
