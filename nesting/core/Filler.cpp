// The fill: a constructive pass that scans the free space column by column
// and slides each piece into contact, then rounds of ruin and recreate on
// every thread (remove the pieces in a window, fill the window again from the
// pieces still to place, keep the result when it holds at least as much).
// In a strip problem the overlap search of StripSqueeze cuts the length step
// by step (the ruin and recreate moves do it where that search cannot run).
#include "nesting/core/FreeSpace.h"
#include "nesting/core/NestProblem.h"
#include "nesting/core/Random.h"
#include "nesting/core/StripSqueeze.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace plaquet::nesting {

namespace {

using Clock = std::chrono::steady_clock;

// Iterations of one thread in one round: a fixed amount of work, so that a
// round's outcome depends on the seed and the thread count only.
constexpr int kIterationsPerRound = 24;
// Rounds without success before a strip's length is cut by less.
constexpr int kStripPatience = 6;
// Strips: piece moves of one thread in one round of the overlap search per
// piece, and the most pieces it takes on (its pair weights grow with the
// square).
constexpr int kSqueezeMovesPerPiece = 400;
constexpr int kSqueezeMostPieces = 1500;

struct Direction {
    bool xMajor = true; // columns (x outer) or rows (y outer)
    bool xAsc = true, yAsc = true;
};

struct State {
    Layout layout;
    std::vector<int> remaining; // per type * 2 + foot
};

class Engine {
public:
    Engine(const NestProblem& p, double stripLength)
        : mProblem(p), mSpace(p, stripLength), mVariants(makeVariants(p, mSpace.halfGap())) {
        mVariantsOf.resize(p.types.size() * 2);
        for (int i = 0; i < static_cast<int>(mVariants.size()); ++i) {
            const Variant& v = mVariants[i];
            mVariantsOf[v.type * 2 + v.foot].push_back(i);
        }
        double sum = 0;
        int n = 0;
        for (const Variant& v : mVariants) {
            sum += v.area;
            ++n;
        }
        mTypical = n > 0 ? std::sqrt(sum / n) : 1.0;
        mKeyArea.assign(mVariantsOf.size(), 0);
        for (size_t k = 0; k < mVariantsOf.size(); ++k)
            if (!mVariantsOf[k].empty())
                mKeyArea[k] = mVariants[mVariantsOf[k].front()].area;
    }

    State emptyState() const {
        State s{Layout(mSpace, mVariants), std::vector<int>(mVariantsOf.size(), 0)};
        for (size_t t = 0; t < mProblem.types.size(); ++t)
            for (int f = 0; f < 2; ++f)
                if (!mVariantsOf[t * 2 + f].empty())
                    s.remaining[t * 2 + f] = std::max(0, mProblem.types[t].quantity[f]);
        return s;
    }

    int totalPieces() const {
        int n = 0;
        for (size_t t = 0; t < mProblem.types.size(); ++t)
            for (int f = 0; f < 2; ++f)
                if (!mVariantsOf[t * 2 + f].empty())
                    n += std::max(0, mProblem.types[t].quantity[f]);
        return n;
    }

    const FreeSpace& space() const { return mSpace; }
    const std::vector<Variant>& variants() const { return mVariants; }
    const std::vector<std::vector<int>>& variantsOf() const { return mVariantsOf; }

    // The first free position of the variant in the window in scan order,
    // slid against its neighbours.
    bool findPosition(const Layout& layout, int vi, const Box& window, Direction d, double& outX,
                      double& outY) const {
        const Variant& v = mVariants[vi];
        const Box& area = mSpace.box();
        const double xlo = std::max(window.minX, area.minX) - v.box.minX;
        const double xhi = std::min({window.maxX, area.maxX, layout.limitX}) - v.box.maxX;
        const double ylo = std::max(window.minY, area.minY) - v.box.minY;
        const double yhi = std::min(window.maxY, area.maxY) - v.box.maxY;
        if (xlo > xhi || ylo > yhi)
            return false;
        // At most about 1500 steps a side, however small the piece is
        // against the region.
        const double step = std::max({stepOf(v), (xhi - xlo) / 1500, (yhi - ylo) / 1500});
        const int nx = static_cast<int>((xhi - xlo) / step) + 1;
        const int ny = static_cast<int>((yhi - ylo) / step) + 1;
        const int na = d.xMajor ? nx : ny, nb = d.xMajor ? ny : nx;
        for (int a = 0; a < na; ++a) {
            if (mStopped && (*mStopped)())
                return false;
            for (int b = 0; b < nb; ++b) {
                const int ix = d.xMajor ? a : b, iy = d.xMajor ? b : a;
                const double x = d.xAsc ? xlo + ix * step : xhi - ix * step;
                const double y = d.yAsc ? ylo + iy * step : yhi - iy * step;
                if (!layout.fits(vi, x, y))
                    continue;
                outX = x;
                outY = y;
                refine(layout, vi, d, step, outX, outY);
                return true;
            }
        }
        return false;
    }

    double score(int vi, double x, double y, Direction d) const {
        const Box& b = mVariants[vi].box;
        const double ex = d.xAsc ? b.maxX + x : -(b.minX + x);
        const double ey = d.yAsc ? b.maxY + y : -(b.minY + y);
        return d.xMajor ? ex + 0.1 * ey : ey + 0.1 * ex;
    }

    // Places one copy of the key (type * 2 + foot) at its best turn; the new
    // item's id, or -1.
    int placeOne(State& s, int key, const Box& window, Direction d) const {
        int bestV = -1;
        double bestX = 0, bestY = 0, bestScore = 0;
        for (int vi : mVariantsOf[key]) {
            double x, y;
            if (!findPosition(s.layout, vi, window, d, x, y))
                continue;
            const double sc = score(vi, x, y, d);
            if (bestV < 0 || sc < bestScore) {
                bestV = vi;
                bestX = x;
                bestY = y;
                bestScore = sc;
            }
        }
        if (bestV < 0)
            return -1;
        --s.remaining[key];
        return s.layout.add(bestV, bestX, bestY);
    }

    std::vector<int> keysByArea() const {
        std::vector<int> keys;
        for (int k = 0; k < static_cast<int>(mVariantsOf.size()); ++k)
            if (!mVariantsOf[k].empty())
                keys.push_back(k);
        std::stable_sort(keys.begin(), keys.end(),
                         [&](int a, int b) { return mKeyArea[a] > mKeyArea[b]; });
        return keys;
    }

    // Largest pieces first, left and right foot in turn; a key that found no
    // place is not tried again (the free space only shrinks).
    template <typename Stop> void construct(State& s, Direction d, const Stop& stopped) const {
        const Box all = mSpace.box();
        std::vector<int> keys = keysByArea();
        std::vector<bool> failed(mVariantsOf.size(), false);
        // Pair the two feet of a type so that they alternate.
        for (size_t i = 0; i < keys.size(); ++i) {
            const int type = keys[i] / 2;
            int other = -1;
            for (size_t j = i + 1; j < keys.size(); ++j)
                if (keys[j] / 2 == type)
                    other = keys[j];
            if (other >= 0)
                keys.erase(std::find(keys.begin() + i + 1, keys.end(), other));
            const int pair[2] = {keys[i], other};
            bool any = true;
            while (any) {
                any = false;
                for (int key : pair) {
                    if (key < 0 || failed[key] || s.remaining[key] <= 0)
                        continue;
                    if (stopped())
                        return;
                    if (placeOne(s, key, all, d) >= 0)
                        any = true;
                    else
                        failed[key] = true;
                }
            }
        }
    }

    // One ruin and recreate move; true when kept.
    bool iterate(State& s, Random& rng) const {
        const Box& area = mSpace.box();
        std::vector<int> alive;
        for (int id = 0; id < static_cast<int>(s.layout.items().size()); ++id)
            if (s.layout.alive(id))
                alive.push_back(id);
        const double right = std::min(area.maxX, s.layout.limitX);
        double cx, cy;
        if (!alive.empty() && rng.uniform() < 0.6) {
            const Box b = s.layout.itemBox(alive[rng.below(static_cast<int>(alive.size()))]);
            cx = (b.minX + b.maxX) / 2;
            cy = (b.minY + b.maxY) / 2;
        } else {
            cx = rng.uniform(area.minX, right);
            cy = rng.uniform(area.minY, area.maxY);
        }
        const double r = mTypical * rng.uniform(0.5, 1.4);
        const Box ruin{cx - r, cy - r, cx + r, cy + r};
        const double before = s.layout.placedArea();
        std::vector<Layout::Item> removed;
        for (int id : alive) {
            const Box b = s.layout.itemBox(id);
            const double mx = (b.minX + b.maxX) / 2, my = (b.minY + b.maxY) / 2;
            if (mx < ruin.minX || mx > ruin.maxX || my < ruin.minY || my > ruin.maxY)
                continue;
            const Layout::Item it = s.layout.items()[id];
            removed.push_back(it);
            const Variant& v = mVariants[it.variant];
            ++s.remaining[v.type * 2 + v.foot];
            s.layout.remove(id);
        }
        // Recreate: the pieces to place, largest first with some noise.
        std::vector<std::pair<double, int>> order;
        for (int k = 0; k < static_cast<int>(mVariantsOf.size()); ++k)
            if (s.remaining[k] > 0)
                order.push_back({mKeyArea[k] * rng.uniform(0.7, 1.3), k});
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        });
        Direction d;
        d.xMajor = rng.uniform() < 0.5;
        d.xAsc = mProblem.strip ? true : rng.uniform() < 0.5;
        d.yAsc = rng.uniform() < 0.5;
        const double grow = r * 0.5;
        const Box window{ruin.minX - grow, ruin.minY - grow, ruin.maxX + grow, ruin.maxY + grow};
        std::vector<int> added;
        for (const auto& entry : order) {
            const int key = entry.second;
            while (s.remaining[key] > 0) {
                const int id = placeOne(s, key, window, d);
                if (id < 0)
                    break;
                added.push_back(id);
            }
        }
        if (s.layout.placedArea() >= before - 1e-9 * std::max(before, 1.0))
            return true;
        // Undo: take out what was added, put back what was removed where it was.
        for (int id : added) {
            const Variant& v = mVariants[s.layout.items()[id].variant];
            ++s.remaining[v.type * 2 + v.foot];
            s.layout.remove(id);
        }
        for (const Layout::Item& it : removed) {
            const Variant& v = mVariants[it.variant];
            --s.remaining[v.type * 2 + v.foot];
            s.layout.add(it.variant, it.x, it.y);
        }
        return false;
    }

    // Tries every piece still to place anywhere (smallest first): room a
    // move opened elsewhere is used.
    void insertMore(State& s, Direction d) const {
        std::vector<int> keys = keysByArea();
        std::reverse(keys.begin(), keys.end());
        for (int key : keys)
            while (s.remaining[key] > 0 && placeOne(s, key, mSpace.box(), d) >= 0)
                ;
    }

private:
    // A twelfth of the piece's smaller side, and no more than a 200th of the
    // region's smaller side: a pocket with a few millimetres to spare is
    // not stepped over.
    double stepOf(const Variant& v) const {
        const double size = std::min(v.box.maxX - v.box.minX, v.box.maxY - v.box.minY);
        const Box& r = mSpace.box();
        const double region = std::min(r.maxX - r.minX, r.maxY - r.minY);
        return std::max(std::min(size / 12, region / 200), 1e-3);
    }

    void refine(const Layout& layout, int vi, Direction d, double step, double& x,
                double& y) const {
        const double tol = step / 64;
        const double sx = d.xAsc ? -1 : 1, sy = d.yAsc ? -1 : 1;
        for (int pass = 0; pass < 2; ++pass)
            for (int axis = 0; axis < 2; ++axis) {
                const bool alongX = d.xMajor ? axis == 1 : axis == 0;
                const double ux = alongX ? sx : 0, uy = alongX ? 0 : sy;
                for (double len = step; len >= tol; len /= 2) {
                    int guard = 0;
                    while (guard++ < 64 && layout.fits(vi, x + ux * len, y + uy * len)) {
                        x += ux * len;
                        y += uy * len;
                    }
                }
            }
    }

public:
    /// Asked between scan columns: a long scan ends at Stop or the time limit.
    const std::function<bool()>* mStopped = nullptr;

private:
    const NestProblem& mProblem;
    FreeSpace mSpace;
    std::vector<Variant> mVariants;
    std::vector<std::vector<int>> mVariantsOf;
    std::vector<double> mKeyArea;
    double mTypical = 1;
};

// An upper bound of the strip's length: every piece side by side.
double stripStart(const NestProblem& p) {
    double length = 0;
    for (const PieceType& t : p.types)
        for (int f = 0; f < 2; ++f)
            if (t.quantity[f] > 0 && !t.outline[f].empty()) {
                const Box b = boxOf(t.outline[f]);
                length += (std::max(b.maxX - b.minX, b.maxY - b.minY) + p.gap) * t.quantity[f];
            }
    return std::max(length, 1.0);
}

// Pieces reaching past the strip's new end go back to the pieces to place.
void cutStrip(State& s, const std::vector<Variant>& variants, double limit) {
    s.layout.limitX = limit;
    for (int id = 0; id < static_cast<int>(s.layout.items().size()); ++id)
        if (s.layout.alive(id) && s.layout.itemBox(id).maxX > limit) {
            const Variant& v = variants[s.layout.items()[id].variant];
            ++s.remaining[v.type * 2 + v.foot];
            s.layout.remove(id);
        }
}

// Runs `run(t)` for t = 0 .. threads - 1, thread 0 on the calling thread,
// and returns when all are done.
template <typename Run> void onEveryThread(int threads, const Run& run) {
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(run, t);
    run(0);
    for (std::thread& th : pool)
        th.join();
}

bool allPlaced(const State& s) {
    for (int r : s.remaining)
        if (r > 0)
            return false;
    return true;
}

} // namespace

namespace {

// An outline that crosses itself has no one inside: an obstacle of that kind
// counts as its hull (which holds it under any reading), a piece of that kind
// is not placed.
NestProblem withoutSelfCrossings(const NestProblem& problem) {
    NestProblem p = problem;
    for (Ring& o : p.obstacles)
        if (selfCrossing(o))
            o = convexHull(o);
    for (QualityZone& z : p.zones)
        if (selfCrossing(z.outline))
            z.outline = convexHull(z.outline);
    for (PieceType& t : p.types)
        if (selfCrossing(t.outline[0]) || selfCrossing(t.outline[1]))
            t.quantity[0] = t.quantity[1] = 0;
    return p;
}

} // namespace

FillResult fill(const NestProblem& original, const FillOptions& options) {
    const NestProblem cleaned = withoutSelfCrossings(original);
    const NestProblem& problem = cleaned;
    const auto start = Clock::now();
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(std::max(0.0, options.seconds)));
    auto stopped = [&] {
        return (options.stop && options.stop->load(std::memory_order_relaxed)) ||
               Clock::now() >= deadline;
    };
    Engine engine(problem, problem.strip ? stripStart(problem) : 0.0);
    const std::function<bool()> stopTest = stopped;
    engine.mStopped = &stopTest;
    const int threads = std::max(1, options.threads);
    const int total = engine.totalPieces();

    FillProgress best;
    best.totalPieces = total;
    auto report = [&](const State& s, int rounds, bool finished) {
        best.placements.clear();
        for (const Layout::Item& it : s.layout.items()) {
            if (it.variant < 0)
                continue;
            const Variant& v = engine.variants()[it.variant];
            best.placements.push_back({v.type, v.foot, v.rotation, it.x, it.y});
        }
        best.placedPieces = s.layout.count();
        best.placedArea = s.layout.placedArea();
        if (problem.strip) {
            best.length = s.layout.rightEnd();
            best.freeArea = best.length * problem.stripHeight;
        } else {
            best.freeArea = engine.space().freeArea();
        }
        best.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best.rounds = rounds;
        best.finished = finished;
        if (options.progress)
            options.progress(best);
    };

    State current = engine.emptyState();
    engine.construct(current, Direction{}, stopped);
    report(current, 0, false);
    State solution = current; // strip: the shortest layout with every piece

    double shrink = 0.02;
    int failures = 0;
    if (problem.strip && allPlaced(current))
        cutStrip(current, engine.variants(), solution.layout.rightEnd() * (1 - shrink));

    int round = 0;
    auto roundsLeft = [&] { return options.maxRounds <= 0 || round < options.maxRounds; };
    auto seedOf = [&](int t) {
        return options.seed * 0x100000001B3ull + static_cast<uint64_t>(round) * 7919u +
               static_cast<uint64_t>(t) * 104729u;
    };
    if (problem.strip && allPlaced(solution) && total >= 2 && total <= kSqueezeMostPieces) {
        // Strips: the overlap search from the first layout, every thread
        // from the round's shortest layout; the shortest of a round (lowest
        // thread on a tie) starts the next.
        const StripSqueeze squeeze(engine.variants(), engine.variantsOf(), problem.stripHeight);
        std::vector<StripSqueeze::Piece> pieces;
        for (const Layout::Item& it : solution.layout.items())
            if (it.variant >= 0)
                pieces.push_back({it.variant, it.x, it.y});
        double cut = shrink;
        while (!stopped() && roundsLeft()) {
            std::vector<StripSqueeze::Outcome> outs(threads);
            auto run = [&](int t) {
                outs[t] =
                    squeeze.run(pieces, cut, seedOf(t), kSqueezeMovesPerPiece * total, stopTest);
            };
            onEveryThread(threads, run);
            ++round;
            int pick = 0;
            for (int t = 1; t < threads; ++t)
                if (outs[t].shorter && (!outs[pick].shorter || outs[t].end < outs[pick].end))
                    pick = t;
            cut = outs[pick].cut;
            if (!outs[pick].shorter)
                continue;
            // The layout goes out only as the collision tests of the first
            // layout accept it, piece by piece.
            State next = engine.emptyState();
            bool ok = true;
            for (const StripSqueeze::Piece& q : outs[pick].pieces) {
                if (!next.layout.fits(q.variant, q.x, q.y)) {
                    ok = false;
                    break;
                }
                const Variant& v = engine.variants()[q.variant];
                --next.remaining[v.type * 2 + v.foot];
                next.layout.add(q.variant, q.x, q.y);
            }
            if (!ok)
                continue;
            pieces = outs[pick].pieces;
            solution = std::move(next);
            report(solution, round, false);
        }
        report(solution, round, true);
        return best;
    }
    while (!stopped() && roundsLeft()) {
        if (problem.strip && !allPlaced(solution))
            break; // not every piece fits the strip's height
        if (!problem.strip && allPlaced(current))
            break; // every piece is in: nothing left to improve
        std::vector<State> work(threads, current);
        auto run = [&](int t) {
            Random rng(seedOf(t));
            State& s = work[t];
            for (int k = 0; k < kIterationsPerRound; ++k) {
                if (stopped() || (problem.strip && allPlaced(s)))
                    break;
                engine.iterate(s, rng);
                // Strips cut by the old way need the waiting pieces back
                // anywhere; on a hide the scan of the whole hide for every
                // waiting piece took three quarters of the time and gained
                // less than the moves it took the place of.
                if (problem.strip && k % 8 == 7)
                    engine.insertMore(s, Direction{});
            }
        };
        onEveryThread(threads, run);
        ++round;
        // The round's best: all pieces in (strip), else the most area; the
        // lowest thread on a tie.
        int pick = 0;
        for (int t = 1; t < threads; ++t) {
            const bool doneT = allPlaced(work[t]), donePick = allPlaced(work[pick]);
            if ((problem.strip && doneT && !donePick) ||
                (doneT == donePick &&
                 work[t].layout.placedArea() > work[pick].layout.placedArea() + 1e-9))
                pick = t;
        }
        if (!problem.strip) {
            if (work[pick].layout.placedArea() > current.layout.placedArea() + 1e-9) {
                current = std::move(work[pick]);
                report(current, round, false);
            } else {
                current = std::move(work[pick]);
            }
            continue;
        }
        current = std::move(work[pick]);
        if (allPlaced(current)) {
            solution = current;
            solution.layout.limitX = 1e300;
            report(solution, round, false);
            failures = 0;
            cutStrip(current, engine.variants(), solution.layout.rightEnd() * (1 - shrink));
        } else if (++failures >= kStripPatience) {
            failures = 0;
            shrink = std::max(shrink / 2, 0.001);
            current = solution;
            cutStrip(current, engine.variants(), solution.layout.rightEnd() * (1 - shrink));
        }
    }
    report(problem.strip ? solution : current, round, true);
    return best;
}

Ring placedOutline(const NestProblem& problem, const Placement& p) {
    Ring r = rotated(problem.types.at(p.type).outline[p.foot], p.rotation);
    for (Pt& q : r) {
        q.x += p.dx;
        q.y += p.dy;
    }
    return r;
}

double pieceArea(const NestProblem& problem, const Placement& p) {
    return std::fabs(signedArea(problem.types.at(p.type).outline[p.foot]));
}

double freeAreaOf(const NestProblem& problem) {
    return problem.strip ? 0 : uncoveredArea(problem.region, problem.obstacles);
}

} // namespace plaquet::nesting
