// Overlap minimisation for strips; see StripSqueeze.h.
//
// The overlap of two pieces is measured on circles inscribed in them: every
// pair of circles that cut into each other adds its depth times the smaller
// radius, so pushing two pieces apart lowers it smoothly. Circles leave the
// thin parts of a piece uncovered, so the exact contour test decides whether
// two pieces overlap at all; an overlap the circles do not see counts a small
// amount that still falls as their circles or their boxes move apart. Zero
// means no overlap, exactly. The pair's measure is the square root of that
// sum times the geometric mean of the two pieces' square-rooted areas: a
// shallow overlap still counts against a deep one (so the last few do not
// linger), and a large piece's overlap counts more than a small one's, so
// the small pieces are the ones that move into the gaps. On the shirts
// strip this gave 86.7 % against 85.9 % in 60 s (three seeds); on swim the
// same within the seeds' spread.
#include "nesting/core/StripSqueeze.h"

#include "libs/linefunc/ContoursOverlap.h"
#include "nesting/core/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plaquet::nesting {

namespace {

// Circles per piece, down to this share of the largest.
constexpr int kPoles = 24;
constexpr double kLeastPole = 0.12;
// Depth below which the measure of two circles fades smoothly instead of
// dropping to zero, as a share of the smaller radius.
constexpr double kFade = 0.05;
// How far beyond touching (in fades) two circles still count.
constexpr double kReach = 20;
// Candidate positions per move before the best is refined.
constexpr int kSamples = 48;
constexpr int kRefineEvaluations = 96;
// Passes over the overlapping pieces without a new least overlap before an
// attempt at a length is given up.
constexpr int kPatience = 300;

bool boxesMeet(const Box& a, double ax, double ay, const Box& b, double bx, double by) {
    return a.maxX + ax >= b.minX + bx && b.maxX + bx >= a.minX + ax && a.maxY + ay >= b.minY + by &&
           b.maxY + by >= a.minY + ay;
}

} // namespace

StripSqueeze::StripSqueeze(const std::vector<Variant>& variants,
                           const std::vector<std::vector<int>>& variantsOf, double height)
    : mVariants(&variants), mVariantsOf(&variantsOf), mHeight(height) {
    mShapes.resize(variants.size());
    for (size_t k = 0; k < variantsOf.size(); ++k) {
        double narrowest = std::numeric_limits<double>::infinity();
        for (int vi : variantsOf[k]) {
            const Variant& v = variants[vi];
            Shape& s = mShapes[vi];
            s.key = static_cast<int>(k);
            s.size = std::max({v.box.maxX - v.box.minX, v.box.maxY - v.box.minY, 1e-9});
            const double precision = s.size * 0.002;
            for (const Circle& c :
                 inscribedCircles(v.grown, kPoles, precision, kLeastPole, precision))
                s.poles.push_back({c.x, c.y, c.r});
            s.weight = std::sqrt(std::max(v.area, 1e-12));
            s.unit = s.poles.empty() ? s.size * 0.05 : s.poles.front().r;
            if (v.box.maxY - v.box.minY <= height)
                narrowest = std::min(narrowest, v.box.maxX - v.box.minX);
        }
        if (std::isfinite(narrowest))
            mLeastLength = std::max(mLeastLength, narrowest);
    }
}

double StripSqueeze::rawOverlap(int va, double xa, double ya, int vb, double xb, double yb) const {
    const Shape& a = mShapes[va];
    const Shape& b = mShapes[vb];
    double sum = 0;
    bool deep = false;
    // Only the circles near the other piece's box can count: each side's
    // circles against the other's box widened by the farthest reach.
    Pole near[2][kPoles];
    int count[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const Shape& s = side == 0 ? a : b;
        const Shape& o = side == 0 ? b : a;
        const Box& ob = (*mVariants)[side == 0 ? vb : va].box;
        const double sx = side == 0 ? xa : xb, sy = side == 0 ? ya : yb;
        const double ox = side == 0 ? xb : xa, oy = side == 0 ? yb : ya;
        const double margin = o.unit * (1 + kReach * kFade);
        const double x0 = ob.minX + ox - margin, x1 = ob.maxX + ox + margin;
        const double y0 = ob.minY + oy - margin, y1 = ob.maxY + oy + margin;
        for (const Pole& p : s.poles) {
            const double px = p.x + sx, py = p.y + sy;
            if (px + p.r >= x0 && px - p.r <= x1 && py + p.r >= y0 && py - p.r <= y1)
                near[side][count[side]++] = {px, py, p.r};
        }
    }
    for (int ia = 0; ia < count[0]; ++ia) {
        const Pole& p = near[0][ia];
        const double px = p.x, py = p.y;
        for (int ib = 0; ib < count[1]; ++ib) {
            const Pole& q = near[1][ib];
            const double m = std::min(p.r, q.r), fade = kFade * m;
            const double rr = p.r + q.r, reach = rr + kReach * fade;
            const double dx = px - q.x, dy = py - q.y;
            const double d2 = dx * dx + dy * dy;
            if (d2 >= reach * reach)
                continue;
            const double depth = rr - std::sqrt(d2);
            if (depth > 0)
                deep = true;
            sum += (depth >= fade ? depth : fade * fade / (2 * fade - depth)) * m;
        }
    }
    const Variant& A = (*mVariants)[va];
    const Variant& B = (*mVariants)[vb];
    if (!deep && !ContoursOverlap(B.contour, A.contour, xa - xb, ya - yb))
        return 0;
    const double least = kFade * std::min(a.unit, b.unit);
    if (deep)
        return least * least + sum;
    // An overlap no circle sees: the share of the boxes that overlap still
    // falls as the pieces part.
    const Box& ab = A.box;
    const Box& bb = B.box;
    const double ox = std::min(ab.maxX + xa, bb.maxX + xb) - std::max(ab.minX + xa, bb.minX + xb);
    const double oy = std::min(ab.maxY + ya, bb.maxY + yb) - std::max(ab.minY + ya, bb.minY + yb);
    const double areaA = (ab.maxX - ab.minX) * (ab.maxY - ab.minY);
    const double areaB = (bb.maxX - bb.minX) * (bb.maxY - bb.minY);
    return least * least *
               (1 +
                std::max(ox, 0.0) * std::max(oy, 0.0) / std::max(std::min(areaA, areaB), 1e-12)) +
           sum;
}

double StripSqueeze::pairOverlap(int va, double xa, double ya, int vb, double xb, double yb) const {
    const double v = rawOverlap(va, xa, ya, vb, xb, yb);
    if (v == 0)
        return 0;
    return std::sqrt(v) * std::sqrt(mShapes[va].weight * mShapes[vb].weight);
}

double StripSqueeze::endOf(const std::vector<Piece>& pieces) const {
    double end = 0;
    for (const Piece& p : pieces)
        end = std::max(end, (*mVariants)[p.variant].box.maxX + p.x);
    return end;
}

bool StripSqueeze::clear(const std::vector<Piece>& pieces, double limit) const {
    const auto& vs = *mVariants;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& a = pieces[i];
        const Box& b = vs[a.variant].box;
        if (b.minX + a.x < 0 || b.maxX + a.x > limit || b.minY + a.y < 0 || b.maxY + a.y > mHeight)
            return false;
        for (size_t j = 0; j < i; ++j) {
            const Piece& o = pieces[j];
            if (boxesMeet(b, a.x, a.y, vs[o.variant].box, o.x, o.y) &&
                ContoursOverlap(vs[o.variant].contour, vs[a.variant].contour, a.x - o.x, a.y - o.y))
                return false;
        }
    }
    return true;
}

// One thread's search: the pieces, the weights of the pairs, the strip's
// current limit.
struct StripSqueeze::Search {
    const StripSqueeze& sq;
    Random rng;
    std::vector<Piece> p;
    std::vector<float> weight; // n x n
    int n = 0;
    double limit = 0;

    Search(const StripSqueeze& s, uint64_t seed, const std::vector<Piece>& start)
        : sq(s), rng(seed), p(start), n(static_cast<int>(start.size())) {
        weight.assign(static_cast<size_t>(n) * n, 1.0f);
    }

    const Variant& var(int vi) const { return (*sq.mVariants)[vi]; }

    bool allowed(int vi) const {
        const Box& b = var(vi).box;
        return b.maxX - b.minX <= limit && b.maxY - b.minY <= sq.mHeight;
    }

    // The largest offset that keeps `extent` + offset at or below `edge`, as
    // the exact tests add them.
    static double upTo(double edge, double extent) {
        double v = edge - extent;
        while (v + extent > edge)
            v = std::nextafter(v, -std::numeric_limits<double>::infinity());
        return v;
    }

    // Brings (x, y) into the strip for the variant.
    void clamp(int vi, double& x, double& y) const {
        const Box& b = var(vi).box;
        x = std::clamp(x, -b.minX, std::max(-b.minX, upTo(limit, b.maxX)));
        y = std::clamp(y, -b.minY, std::max(-b.minY, upTo(sq.mHeight, b.maxY)));
    }

    // The weighted overlap of piece i as variant vi at (x, y); stops adding
    // once past `cutoff`.
    double weighted(int i, int vi, double x, double y, double cutoff) const {
        const Box& b = var(vi).box;
        double sum = 0;
        const float* w = &weight[static_cast<size_t>(i) * n];
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const Piece& o = p[j];
            if (!boxesMeet(b, x, y, var(o.variant).box, o.x, o.y))
                continue;
            const double v = sq.pairOverlap(vi, x, y, o.variant, o.x, o.y);
            if (v > 0) {
                sum += w[j] * v;
                if (sum >= cutoff)
                    return sum;
            }
        }
        return sum;
    }

    // Moves piece i to the place (and turn) where its weighted overlap is least.
    void move(int i) {
        const std::vector<int>& turns = (*sq.mVariantsOf)[sq.mShapes[p[i].variant].key];
        int bestV = p[i].variant;
        double bestX = p[i].x, bestY = p[i].y;
        double best = weighted(i, bestV, bestX, bestY, std::numeric_limits<double>::infinity());
        if (best == 0)
            return;
        auto tryAt = [&](int vi, double x, double y) {
            clamp(vi, x, y);
            const double v = weighted(i, vi, x, y, best);
            if (v < best) {
                best = v;
                bestV = vi;
                bestX = x;
                bestY = y;
                return true;
            }
            return false;
        };
        const Box& cur = var(p[i].variant).box;
        const double cx = p[i].x + (cur.minX + cur.maxX) / 2,
                     cy = p[i].y + (cur.minY + cur.maxY) / 2;
        const double size = sq.mShapes[p[i].variant].size;
        for (int s = 0; s < kSamples && best > 0; ++s) {
            const int vi = turns[rng.below(static_cast<int>(turns.size()))];
            if (!allowed(vi))
                continue;
            const Box& b = var(vi).box;
            if (s % 2 == 0) {
                tryAt(vi, rng.uniform(-b.minX, limit - b.maxX),
                      rng.uniform(-b.minY, sq.mHeight - b.maxY));
            } else {
                // Near where it is: a step of up to half its size.
                const double r = size * (s % 4 == 1 ? 0.5 : 0.15);
                tryAt(vi, cx - (b.minX + b.maxX) / 2 + rng.uniform(-r, r),
                      cy - (b.minY + b.maxY) / 2 + rng.uniform(-r, r));
            }
        }
        // Refine: a pattern search in eight directions with a growing or
        // shrinking step.
        static constexpr double kDir[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                              {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        double step = size * 0.05;
        const double least = size * 1e-4;
        int evaluations = 0;
        int first = rng.below(8);
        while (step >= least && best > 0 && evaluations < kRefineEvaluations) {
            bool better = false;
            for (int k = 0; k < 8 && !better; ++k) {
                const int d = (first + k) % 8;
                ++evaluations;
                if (tryAt(bestV, bestX + kDir[d][0] * step, bestY + kDir[d][1] * step)) {
                    better = true;
                    first = d;
                }
            }
            step *= better ? 1.5 : 0.5;
        }
        p[i] = {bestV, bestX, bestY};
    }

    struct Overlap {
        int i, j;
        double amount;
    };

    std::vector<Overlap> overlaps() const {
        std::vector<Overlap> out;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) {
                const Piece& a = p[i];
                const Piece& b = p[j];
                if (!boxesMeet(var(a.variant).box, a.x, a.y, var(b.variant).box, b.x, b.y))
                    continue;
                const double v = sq.pairOverlap(a.variant, a.x, a.y, b.variant, b.x, b.y);
                if (v > 0)
                    out.push_back({i, j, v});
            }
        return out;
    }

    void raiseWeights(const std::vector<Overlap>& over) {
        double most = 0;
        for (const Overlap& o : over)
            most = std::max(most, o.amount);
        for (float& w : weight)
            w = std::max(1.0f, w * 0.95f);
        for (const Overlap& o : over) {
            // Undo the decay, then raise by more for the deeper overlaps.
            const float f = static_cast<float>((1.2 + 0.8 * o.amount / most) / 0.95);
            float& a = weight[static_cast<size_t>(o.i) * n + o.j];
            float& b = weight[static_cast<size_t>(o.j) * n + o.i];
            a = b = std::max(a, 1.0f) * f;
        }
    }

    // Cuts the strip: the pieces right of a random line move left by the
    // amount cut, the rest stay.
    void cutTo(double newLimit, double end) {
        const double shift = end - newLimit;
        const double line = rng.uniform(0, end);
        limit = newLimit;
        for (Piece& q : p) {
            const Box& b = var(q.variant).box;
            if (q.x + (b.minX + b.maxX) / 2 > line)
                q.x -= shift;
            if (!allowed(q.variant))
                for (int vi : (*sq.mVariantsOf)[sq.mShapes[q.variant].key])
                    if (allowed(vi)) {
                        const Box& nb = var(vi).box;
                        q.x += (b.minX + b.maxX - nb.minX - nb.maxX) / 2;
                        q.y += (b.minY + b.maxY - nb.minY - nb.maxY) / 2;
                        q.variant = vi;
                        break;
                    }
            clamp(q.variant, q.x, q.y);
        }
        std::fill(weight.begin(), weight.end(), 1.0f);
    }
};

StripSqueeze::Outcome StripSqueeze::run(const std::vector<Piece>& start, double cut, uint64_t seed,
                                        int moveBudget,
                                        const std::function<bool()>& stopped) const {
    Outcome out;
    out.pieces = start;
    out.end = endOf(start);
    out.cut = cut;
    if (start.size() < 2)
        return out;
    Search s(*this, seed, start);
    int moves = 0;
    std::vector<int> order;
    while (moves < moveBudget && !stopped()) {
        const double limit = std::max(out.end * (1 - out.cut), mLeastLength);
        if (limit >= out.end * (1 - kLeastCut / 2))
            break; // as short as the widest piece
        s.p = out.pieces;
        s.cutTo(limit, out.end);
        ++moves; // every attempt counts, so that the budget always ends
        double least = std::numeric_limits<double>::infinity();
        int idle = 0;
        bool done = false;
        // An attempt begun runs to its end (no overlap left, or patience
        // spent), up to a hard cap.
        const int cap = moves + 2 * moveBudget;
        while (moves < cap && idle < kPatience) {
            const std::vector<Search::Overlap> over = s.overlaps();
            if (over.empty()) {
                done = true;
                break;
            }
            double total = 0;
            for (const Search::Overlap& o : over)
                total += o.amount;
            if (total < least * (1 - 1e-6)) {
                least = total;
                idle = 0;
            } else {
                ++idle;
            }
            s.raiseWeights(over);
            order.clear();
            std::vector<bool> seen(s.n, false);
            for (const Search::Overlap& o : over)
                for (int k : {o.i, o.j})
                    if (!seen[k]) {
                        seen[k] = true;
                        order.push_back(k);
                    }
            for (size_t k = order.size(); k > 1; --k)
                std::swap(order[k - 1], order[s.rng.below(static_cast<int>(k))]);
            for (int i : order) {
                if (moves >= cap || stopped())
                    break;
                s.move(i);
                ++moves;
            }
            if (stopped())
                break;
        }
        if (done && clear(s.p, limit)) {
            out.pieces = s.p;
            out.end = endOf(s.p);
            out.shorter = true;
        } else if (moves < cap && !stopped()) {
            out.cut = std::max(out.cut * 0.8, kLeastCut); // given up: cut less next time
        }
    }
    return out;
}

} // namespace plaquet::nesting
