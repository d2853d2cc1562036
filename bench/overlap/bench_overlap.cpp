// ContoursOverlap on pairs of piece outlines in near contact, crossing and
// nested, beside Boost.Geometry's intersects, GEOS's prepared intersects and
// an all-pairs test; all four must agree before anything is timed.
#include "bench/common/PieceOutline.h"
#include "libs/linefunc/ContoursOverlap.h"
#include "libs/linefunc/ExactPredicates.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <geos_c.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace plaquet;
using plaquet::bench::Outline;
namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;

namespace {

// Joins the last vertex back to the first through the modulo, so n points give n segments and the
// outline comes out closed.
std::vector<LineSegment> segmentsOf(const Outline& p) {
    std::vector<LineSegment> s;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        s.push_back({a.first, a.second, b.first, b.second});
    }
    return s;
}

Outline shifted(const Outline& p, double dx, double dy) {
    Outline q = p;
    for (auto& v : q) {
        v.first += dx;
        v.second += dy;
    }
    return q;
}

// Tests every segment of `a` against every segment of `b`, n × m pairs in all. If no edges touch,
// the outlines are either apart or one lies wholly inside the other. Both `a` and `b` must be
// non-empty, because their first segments are read.
bool naiveOverlap(const std::vector<LineSegment>& a, const std::vector<LineSegment>& b) {
    for (const auto& s : a)
        for (const auto& t : b)
            if (segmentsTouch(s.x0, s.y0, s.x1, s.y1, t.x0, t.y0, t.x1, t.y1))
                return true;
    // Even-odd ray cast to the right of (x, y). An edge counts only if it straddles y, so
    // horizontal edges are skipped and the division never has a zero denominator.
    auto inside = [](const std::vector<LineSegment>& poly, double x, double y) {
        bool in = false;
        for (const auto& s : poly)
            if ((s.y0 > y) != (s.y1 > y) && s.x0 + (y - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0) > x)
                in = !in;
        return in;
    };
    // Since no edges touch, a single vertex of each outline is enough to decide containment either
    // way.
    return inside(a, b[0].x0, b[0].y0) || inside(b, a[0].x0, a[0].y0);
}

// Repeats the first point to close the ring. `bg::correct` then brings the ring to the orientation
// that the Boost polygon type expects.
BgPolygon boostPolygon(const Outline& p) {
    BgPolygon poly;
    for (const auto& v : p)
        bg::append(poly.outer(), BgPoint(v.first, v.second));
    bg::append(poly.outer(), BgPoint(p[0].first, p[0].second));
    bg::correct(poly);
    return poly;
}

// A single GEOS context, created on the first call and used by every GEOS call here.
GEOSContextHandle_t geos() {
    static GEOSContextHandle_t ctx = GEOS_init_r();
    return ctx;
}

// Owns one GEOS polygon. Copying is deleted so that the destructor frees the polygon exactly once.
struct GeosGeom {
    GEOSGeometry* g = nullptr;
    explicit GeosGeom(const Outline& p) {
        // The sequence holds size + 1 coordinates, and `i % size` repeats the first point at the
        // end to close the ring. GEOS takes ownership of the sequence and of the ring, so only the
        // polygon is destroyed.
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos(), p.size() + 1, 2);
        for (size_t i = 0; i <= p.size(); ++i) {
            const auto& v = p[i % p.size()];
            GEOSCoordSeq_setXY_r(geos(), seq, i, v.first, v.second);
        }
        g = GEOSGeom_createPolygon_r(geos(), GEOSGeom_createLinearRing_r(geos(), seq), nullptr, 0);
    }
    ~GeosGeom() { GEOSGeom_destroy_r(geos(), g); }
    GeosGeom(const GeosGeom&) = delete;
    GeosGeom& operator=(const GeosGeom&) = delete;
};

struct Scenario {
    std::string name;
    Outline a, b;
    // Everything each method needs, built once: a placed piece is static
    // during a slide.
    std::vector<LineSegment> sa, sb;
    PreparedContour pa, pb;
    BgPolygon ba, bb;
    std::unique_ptr<GeosGeom> ga, gb;
    // Points into `ga`'s geometry, so `ga` must outlive it. `main` destroys it before exiting.
    const GEOSPreparedGeometry* prepA = nullptr;
    bool expected = false;

    // Must run after `a` and `b` are set. It builds every method's input, takes the all-pairs
    // result as the expected one, and exits with status 1 if any method disagrees. The GEOS call
    // returns a char (1 or 0 normally), so it is compared with 1 or 0.
    void prepare() {
        sa = segmentsOf(a);
        sb = segmentsOf(b);
        pa = PreparedContour(sa);
        pb = PreparedContour(sb);
        ba = boostPolygon(a);
        bb = boostPolygon(b);
        ga = std::make_unique<GeosGeom>(a);
        gb = std::make_unique<GeosGeom>(b);
        prepA = GEOSPrepare_r(geos(), ga->g);
        expected = naiveOverlap(sa, sb);
        const bool ours = ContoursOverlap(pa, pb);
        const bool boost = bg::intersects(ba, bb);
        const char geosResult = GEOSPreparedIntersects_r(geos(), prepA, gb->g);
        if (ours != expected || boost != expected || geosResult != (expected ? 1 : 0)) {
            std::fprintf(stderr, "%s: results differ (naive %d, ours %d, boost %d, geos %d)\n",
                         name.c_str(), expected, ours, boost, geosResult);
            std::exit(1);
        }
    }
};

// Distance along (ux, uy) at which b, moved from a's centre, just leaves a.
double contactDistance(const Outline& a, const Outline& b, double ux, double uy) {
    // Bisection over [0, 600], keeping `lo` at a shift that overlaps and `hi` at one that does
    // not. After 60 halvings the interval is about 600 / 2^60 wide. The result `hi` is the
    // smallest distance found with no overlap.
    const auto sa = segmentsOf(a);
    double lo = 0, hi = 600;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if (naiveOverlap(sa, segmentsOf(shifted(b, ux * mid, uy * mid))))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// For each size n there are three cases. `near_2mm` moves `b` 2 beyond contact, so there is a gap.
// `crossing` moves it 10 short of contact, so the outlines overlap. `nested` is a half-size copy
// of another variant sharing `a`'s centre. `prepare` checks the expected result of every case.
std::vector<std::unique_ptr<Scenario>> makeScenarios() {
    std::vector<std::unique_ptr<Scenario>> out;
    for (int n : {200, 1024, 2000}) {
        const Outline a = bench::pieceOutline(n, 0, 0, 0, 0);
        const Outline b = bench::pieceOutline(n, 0, 0, M_PI, 1);
        // Close to a unit vector, since 0.3² + 0.954² ≈ 1.0001, so the distances come out in
        // outline units.
        const double ux = 0.3, uy = 0.954; // a diagonal approach, mostly from below
        const double contact = contactDistance(a, b, ux, uy);
        Outline nested;
        for (const auto& v : bench::pieceOutline(n, 0, 0, 0.1, 2))
            nested.push_back({v.first * 0.5, v.second * 0.5});
        const std::pair<const char*, Outline> cases[] = {
            {"near_2mm", shifted(b, ux * (contact + 2), uy * (contact + 2))},
            {"crossing", shifted(b, ux * (contact - 10), uy * (contact - 10))},
            {"nested", nested},
        };
        for (const auto& [kind, moved] : cases) {
            auto s = std::make_unique<Scenario>();
            s->name = std::string(kind) + "/" + std::to_string(n);
            s->a = a;
            s->b = moved;
            s->prepare();
            out.push_back(std::move(s));
        }
    }
    return out;
}

// Keeps the CPU time of each run (steadier than wall time on a shared
// machine) so that ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Per-iteration CPU time in microseconds, keyed by benchmark name. Dividing by the unit
    // multiplier gives seconds, and the factor 1e6 turns those into microseconds.
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                microseconds[r.benchmark_name()] =
                    r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    auto scenarios = makeScenarios();
    for (auto& sp : scenarios) {
        Scenario* s = sp.get();
        // The lambdas capture raw `Scenario` pointers. The `scenarios` vector owns them and lives
        // until `main` returns, which is after every run.
        benchmark::RegisterBenchmark(("ours/" + s->name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st)
                benchmark::DoNotOptimize(ContoursOverlap(s->pa, s->pb));
        })->Unit(benchmark::kMicrosecond);
        // Passes plain spans, so any preparation `ContoursOverlap` does on plain segments falls
        // inside the timed loop.
        benchmark::RegisterBenchmark(("ours_unprepared/" + s->name).c_str(), [s](benchmark::State&
                                                                                     st) {
            for (auto _ : st)
                benchmark::DoNotOptimize(ContoursOverlap(std::span(s->sa), std::span(s->sb)));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("geos_prepared/" + s->name).c_str(), [s](benchmark::State&
                                                                                   st) {
            for (auto _ : st)
                benchmark::DoNotOptimize(GEOSPreparedIntersects_r(geos(), s->prepA, s->gb->g));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("boost/" + s->name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st)
                benchmark::DoNotOptimize(bg::intersects(s->ba, s->bb));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("naive/" + s->name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st)
                benchmark::DoNotOptimize(naiveOverlap(s->sa, s->sb));
        })->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-16s %9s %9s %9s %9s %12s %12s %12s\n", "case", "ours_us", "geos_us",
                "boost_us", "naive_us", "geos/ours", "boost/ours", "naive/ours");
    for (const auto& s : scenarios) {
        // Returns 0 for a benchmark that did not run. Rows without an "ours" time are skipped so
        // that no ratio divides by zero.
        auto t = [&](const char* who) {
            auto it = reporter.microseconds.find(std::string(who) + "/" + s->name);
            return it == reporter.microseconds.end() ? 0.0 : it->second;
        };
        const double ours = t("ours");
        if (ours <= 0)
            continue;
        std::printf("%-16s %9.3f %9.3f %9.3f %9.1f %11.1fx %11.1fx %11.0fx\n", s->name.c_str(),
                    ours, t("geos_prepared"), t("boost"), t("naive"), t("geos_prepared") / ours,
                    t("boost") / ours, t("naive") / ours);
    }
    // Frees the prepared geometries while their `GeosGeom` owners are still alive. The owners
    // themselves are freed when `scenarios` goes out of scope.
    for (auto& s : scenarios)
        GEOSPreparedGeom_destroy_r(geos(), s->prepA);
    benchmark::Shutdown();
    return 0;
}
