// The fill beside libnest2d on the shared nesting instances: a hide with
// hand-placed pieces and defects (share of the free area) and strips
// (density). Both run in the same process on the same machine; every layout
// is checked on the original outlines before its figures count.
//
//   bench_fill [--hide-seconds S] [--strip-seconds S] [--threads N]
//              [--instances hide_120,swim,shirts] [--no-reference]
//              [--reference-cap S]  (libnest2d stopped after max(S, 4 x ours))
//
// libnest2d's no-fit polygons are right only for convex shapes, so it is
// given convex hulls: of the pieces, of the defects and hand-placed pieces,
// and of narrow slices of the box around the hide outside the hide; its
// layouts are then checked with the true outlines.
#include "nesting/core/LayoutCheck.h"
#include "nesting/core/NestInstance.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_LIBNEST2D
#include <clipper.hpp>
#include <libnest2d/libnest2d.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace plaquet::nesting;
namespace fs = std::filesystem;

namespace {

// One solver's figures on one instance. `share` is placed area over free area for a hide and
// placed area over strip length times height for a strip; `pieces` counts placements against `of`,
// the pieces asked for; the `first` pair is filled only for our fill, from its first progress
// report.
struct Figures {
    bool ran = false;
    double share = 0; // of the free area, or density
    int pieces = 0, of = 0;
    int rounds = 0;
    double seconds = 0;
    double firstSeconds = 0, firstShare = 0;
    bool valid = false;
    size_t errors = 0;
};

// Keyed by instance name: written by runOurs and runLibnest2d during the benchmarks, read by
// main's table afterwards. The time limits and thread count below are defaults that main's flags
// overwrite before any benchmark runs.
std::map<std::string, Figures> gOurs, gTheirs;
double gHideSeconds = 30, gStripSeconds = 120;
int gThreads = 2;
// libnest2d is stopped after max(4 × our limit, this cap): with a 30 s hide limit and the 600 s
// cap that is 600 s, with a 200 s strip limit it is 800 s.
double gReferenceCap = 600; // seconds

// Tries both source-relative folders in order and falls back to the absolute path without checking
// that it exists.
fs::path dataFolder() {
    for (const char* rel : {"../shared/testdata/nesting", "../../shared/testdata/nesting"}) {
        const fs::path p = fs::path(PLAQUET_SOURCE_DIR) / rel;
        if (fs::exists(p))
            return p;
    }
    return "/work/shared/testdata/nesting";
}

// Reads the whole file into memory and hands it to readInstance; a file that cannot be opened
// gives nullopt, which the runners report as a skipped benchmark.
std::optional<NestProblem> load(const std::string& name) {
    std::ifstream in(dataFolder() / (name + ".json"));
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return readInstance(text.str());
}

// The layout is checked on the true outlines whatever produced it. A strip's density comes from
// the checker's own placed area and length (0 when the length is 0), a hide's share from the
// caller's placed area over the free area. `pieces` counts placements even when the check fails.
void finish(Figures& f, const NestProblem& p, const std::vector<Placement>& layout,
            double placedArea) {
    const CheckReport c = checkLayout(p, layout);
    f.valid = c.feasible;
    f.errors = c.errors.size();
    f.pieces = static_cast<int>(layout.size());
    if (p.strip)
        f.share = c.length > 0 ? c.placedArea / (c.length * p.stripHeight) : 0;
    else
        f.share = placedArea / freeAreaOf(p);
    f.ran = true;
}

void runOurs(benchmark::State& st, const std::string& name) {
    const auto p = load(name);
    if (!p) {
        st.SkipWithError("instance missing");
        return;
    }
    Figures& f = gOurs[name];
    // With Iterations(1) the body runs once; a second iteration would overwrite the same figures.
    for (auto _ : st) {
        FillOptions o;
        o.seconds = p->strip ? gStripSeconds : gHideSeconds;
        o.threads = gThreads;
        o.seed = 1;
        bool first = true;
        // Only the first report is kept, giving how soon and how well the first layout came; the
        // lambda captures `first` and `f` by reference, so it must not outlive this iteration.
        o.progress = [&](const FillProgress& pr) {
            if (!first)
                return;
            first = false;
            f.firstSeconds = pr.seconds;
            f.firstShare = pr.freeArea > 0 ? pr.placedArea / pr.freeArea : 0;
        };
        // Only the fill itself is timed, not loading or checking, and it is handed to the
        // benchmark as manual time.
        const auto t0 = std::chrono::steady_clock::now();
        const FillResult r = fill(*p, o);
        f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.SetIterationTime(f.seconds);
        f.of = r.totalPieces;
        f.rounds = r.rounds;
        finish(f, *p, r.placements, r.placedArea);
    }
    // Set after the loop from the last iteration's figures; `valid` shows as 1 or 0.
    st.counters["share_pct"] = f.share * 100;
    st.counters["pieces"] = f.pieces;
    st.counters["valid"] = f.valid;
    st.counters["rounds"] = f.rounds;
}

#ifdef HAVE_LIBNEST2D
namespace ln = libnest2d;
// Millimetres become integer units: 1.2345 mm is 1235 units after rounding.
constexpr double kScale = 1000; // libnest2d units per mm

// Clockwise and closed, as libnest2d's Clipper back end takes polygons.
ln::Item item(const Ring& convex) {
    // Walking the ring backwards gives clockwise order when the ring is counterclockwise; the
    // first point is then repeated to close the path.
    ClipperLib::Path path;
    for (auto it = convex.rbegin(); it != convex.rend(); ++it)
        path.push_back({static_cast<ClipperLib::cInt>(std::llround(it->x * kScale)),
                        static_cast<ClipperLib::cInt>(std::llround(it->y * kScale))});
    path.push_back(path.front());
    return ln::Item(path);
}

// The box around the hide outside the hide, in slices whose hulls stand in
// for it.
std::vector<Ring> outsideSlices(const Ring& hide, const Box& box, double width) {
    std::vector<Ring> out;
    ClipperLib::Path h;
    for (const Pt& p : hide)
        h.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                     static_cast<ClipperLib::cInt>(std::llround(p.y * kScale))});
    // Slices `width` mm wide step across the box from its left edge; the last may reach past maxX.
    // Each is cut by the hide with a Clipper difference, and each remaining piece is replaced by
    // its convex hull, which for a narrow piece keeps the hull close to the part outside the hide.
    for (double x = box.minX; x < box.maxX; x += width) {
        // Slice corners are truncated by the cast, while hide points above are rounded.
        ClipperLib::Path slice = {{static_cast<ClipperLib::cInt>(x * kScale),
                                   static_cast<ClipperLib::cInt>(box.minY * kScale)},
                                  {static_cast<ClipperLib::cInt>((x + width) * kScale),
                                   static_cast<ClipperLib::cInt>(box.minY * kScale)},
                                  {static_cast<ClipperLib::cInt>((x + width) * kScale),
                                   static_cast<ClipperLib::cInt>(box.maxY * kScale)},
                                  {static_cast<ClipperLib::cInt>(x * kScale),
                                   static_cast<ClipperLib::cInt>(box.maxY * kScale)}};
        ClipperLib::Clipper c;
        c.AddPath(slice, ClipperLib::ptSubject, true);
        c.AddPath(h, ClipperLib::ptClip, true);
        ClipperLib::Paths rest;
        c.Execute(ClipperLib::ctDifference, rest);
        for (const auto& r : rest) {
            Ring ring;
            for (const auto& q : r)
                ring.push_back({q.X / kScale, q.Y / kScale});
            // Pieces with fewer than three points have no area to hull and are dropped.
            if (ring.size() >= 3)
                out.push_back(convexHull(ring));
        }
    }
    return out;
}

void runLibnest2d(benchmark::State& st, const std::string& name) {
    const auto p = load(name);
    if (!p) {
        st.SkipWithError("instance missing");
        return;
    }
    Figures& f = gTheirs[name];
    for (auto _ : st) {
        std::vector<ln::Item> items;
        // meaning[i] holds the type and foot of items[i] for the first freeItems items; fixed
        // items appended later have no entry.
        std::vector<Placement> meaning; // per free item
        // One item per copy: quantity[foot] hulls of that foot's outline for every type.
        for (size_t t = 0; t < p->types.size(); ++t)
            for (int foot = 0; foot < 2; ++foot)
                for (int k = 0; k < p->types[t].quantity[foot]; ++k) {
                    items.push_back(item(convexHull(p->types[t].outline[foot])));
                    meaning.push_back({static_cast<int>(t), static_cast<Foot>(foot), 0, 0, 0});
                }
        const size_t freeItems = items.size();
        ln::Box bin;
        ln::NestConfig<ln::NfpPlacer, ln::FirstFitSelection> cfg;
        // The first type's rotations, in degrees, are used for every type; with no types only 0 is
        // allowed.
        std::vector<double> turns =
            p->types.empty() ? std::vector<double>{0} : p->types.front().rotations;
        cfg.placer_config.rotations.clear();
        for (double r : turns)
            cfg.placer_config.rotations.push_back(ln::Radians(r * M_PI / 180));
        double gap = p->gap;
        Box region{};
        if (p->strip) {
            // A bin twice as long as the pieces need at full density; the
            // pile it leaves (centred, libnest2d's default alignment) is moved
            // to the strip's start afterwards. Left to its DONT_ALIGN setting
            // libnest2d puts one piece in each bin.
            double area = 0;
            // Only the first foot's outline and quantity go into the area. With 50000 mm² and a
            // 500 mm strip, the bin is 2 × 50000 / 500 = 200 mm long.
            for (const PieceType& t : p->types)
                area += std::fabs(signedArea(t.outline[0])) * t.quantity[0];
            region = {0, 0, 2 * area / p->stripHeight, p->stripHeight};
        } else {
            region = boxOf(p->region);
            // The hide's box is widened by 5 mm on each side so the outside slices ring the hide.
            region = {region.minX - 5, region.minY - 5, region.maxX + 5, region.maxY + 5};
            // Fixed pieces cannot follow a pile moved to the centre.
            cfg.placer_config.alignment = ln::NfpPlacer::Config::Alignment::DONT_ALIGN;
            std::vector<Ring> fixed = outsideSlices(p->region, region, 20);
            for (const Ring& o : p->obstacles)
                fixed.push_back(convexHull(o));
            for (const Ring& r : fixed) {
                items.push_back(item(r));
                // Slices and defect hulls sit in bin 0 with the free items, appended after them so
                // indices below freeItems still match `meaning`.
                items.back().markAsFixedInBin(0);
            }
        }
        bin = ln::Box({static_cast<ln::Coord>(region.minX * kScale),
                       static_cast<ln::Coord>(region.minY * kScale)},
                      {static_cast<ln::Coord>(region.maxX * kScale),
                       static_cast<ln::Coord>(region.maxY * kScale)});
        const auto t0 = std::chrono::steady_clock::now();
        // libnest2d has no time limit of its own: it runs its one pass to the
        // end, stopped only if it takes far longer than ours.
        const double limit = p->strip ? gStripSeconds : gHideSeconds;
        // libnest2d polls this; true stops the run.
        ln::NestControl ctl([&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() >
                   std::max(limit * 4, gReferenceCap);
        });
        // The spacing is the gap plus 0.05 mm in units: a 2 mm gap gives 2050.
        const size_t bins =
            ln::nest(items, bin, static_cast<ln::Coord>((gap + 0.05) * kScale), cfg, ctl);
        // Setting BENCH_FILL_DEBUG prints how many free items landed in each bin.
        if (std::getenv("BENCH_FILL_DEBUG")) {
            std::map<int, int> perBin;
            for (size_t i = 0; i < freeItems; ++i)
                ++perBin[items[i].binId()];
            std::fprintf(stderr, "libnest2d: %zu bins;", bins);
            for (auto [b, c] : perBin)
                std::fprintf(stderr, " bin %d: %d", b, c);
            std::fprintf(stderr, "\n");
        }
        f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.SetIterationTime(f.seconds);
        std::vector<Placement> layout;
        double area = 0;
        // Only free items in bin 0 count as placed; items in other bins are left out and show in
        // `of` against `pieces`.
        for (size_t i = 0; i < freeItems; ++i) {
            if (items[i].binId() != 0)
                continue;
            Placement pl = meaning[i];
            double turn = items[i].rotation().toDegrees();
            // The angle is brought into [0, 360) and snapped to the allowed turn it matches within
            // 1e-6 degrees: −90 becomes 270, and 89.9999999 becomes 90.
            turn = std::fmod(std::fmod(turn, 360) + 360, 360);
            for (double r : turns)
                if (std::fabs(std::remainder(turn - r, 360)) < 1e-6)
                    turn = r;
            pl.rotation = turn;
            // Translations go back to millimetres.
            pl.dx = items[i].translation().X / kScale;
            pl.dy = items[i].translation().Y / kScale;
            layout.push_back(pl);
            // Area is taken from the true outline, not the hull libnest2d placed.
            area += std::fabs(signedArea(p->types[pl.type].outline[pl.foot]));
        }
        // The pile sits centred in the double-length bin; shifting every placement by the leftmost
        // placed outline's minX puts the layout at the strip's start.
        if (p->strip && !layout.empty()) {
            double left = INFINITY;
            for (const Placement& pl : layout)
                left = std::min(left, boxOf(placedOutline(*p, pl)).minX);
            for (Placement& pl : layout)
                pl.dx -= left;
        }
        // `of` counts free items, the pieces asked for.
        f.of = static_cast<int>(freeItems);
        finish(f, *p, layout, area);
    }
    st.counters["share_pct"] = f.share * 100;
    st.counters["pieces"] = f.pieces;
    st.counters["valid"] = f.valid;
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names = {"hide_120", "swim", "shirts"};
    bool reference = true;
    std::vector<char*> rest = {argv[0]};
    // Flags of our own are consumed here; anything else is kept for the benchmark library. Values
    // go through atof/atoi unchecked, except that threads is at least 1.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hide-seconds" && i + 1 < argc)
            gHideSeconds = std::atof(argv[++i]);
        else if (a == "--strip-seconds" && i + 1 < argc)
            gStripSeconds = std::atof(argv[++i]);
        else if (a == "--threads" && i + 1 < argc)
            gThreads = std::max(1, std::atoi(argv[++i]));
        else if (a == "--reference-cap" && i + 1 < argc)
            gReferenceCap = std::atof(argv[++i]);
        else if (a == "--no-reference")
            reference = false;
        else if (a == "--instances" && i + 1 < argc) {
            // The list replaces the default instances; it is split on commas, and empty entries
            // stay in it.
            names.clear();
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');)
                names.push_back(n);
        } else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    // The benchmark library sees only the program name and the flags not consumed above.
    benchmark::Initialize(&n, rest.data());
    for (const std::string& name : names) {
        // One iteration each, timed by the runner's own clock and shown in seconds.
        benchmark::RegisterBenchmark(("ours/" + name).c_str(),
                                     [name](benchmark::State& st) { runOurs(st, name); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
#ifdef HAVE_LIBNEST2D
        if (reference)
            benchmark::RegisterBenchmark(("libnest2d/" + name).c_str(),
                                         [name](benchmark::State& st) { runLibnest2d(st, name); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
#endif
    }
    (void)reference;
    // Runs every registered benchmark; the figures end up in gOurs and gTheirs.
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%-10s %-10s %8s %8s %7s %8s %6s %11s\n", "instance", "solver", "share%",
                "pieces", "of", "time_s", "valid", "first");
    for (const std::string& name : names)
        for (auto* table : {&gOurs, &gTheirs}) {
            const auto it = table->find(name);
            // Instances that failed to load, or a reference left out with --no-reference, leave no
            // row.
            if (it == table->end() || !it->second.ran)
                continue;
            const Figures& f = it->second;
            char first[32] = "";
            // Only our fill reports progress, so the first-layout column stays blank for
            // libnest2d.
            if (table == &gOurs)
                std::snprintf(first, sizeof first, "%.1f%% %.2fs", f.firstShare * 100,
                              f.firstSeconds);
            std::printf("%-10s %-10s %8.2f %8d %7d %8.1f %6s %11s\n", name.c_str(),
                        table == &gOurs ? "ours" : "libnest2d", f.share * 100, f.pieces, f.of,
                        f.seconds, f.valid ? "yes" : "NO", first);
        }
    // The ratio lines need both solvers run and a positive libnest2d share; the time divisor is at
    // least 1e-9 s.
    for (const std::string& name : names)
        if (gOurs[name].ran && gTheirs[name].ran && gTheirs[name].share > 0)
            std::printf("%-10s ours / libnest2d: %.3f x the share, %.2f x the time\n", name.c_str(),
                        gOurs[name].share / gTheirs[name].share,
                        gOurs[name].seconds / std::max(gTheirs[name].seconds, 1e-9));
    benchmark::Shutdown();
    return 0;
}
