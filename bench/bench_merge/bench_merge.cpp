// Merge of connected lines on drawings of shoe-like pieces chopped into loose
// segments in random order and direction: the indexed merge at 1000, 10000
// and 100000 segments, and the all-pairs reference at 1000 and 10000 in the
// same run. The two are checked to agree before anything is timed.
#include "model/shapes/ConnectedLineMerge.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace plaquet;

namespace {

// Each generated piece outline is cut into exactly this many segments, so 1000 segments make 4
// pieces.
constexpr int kSegmentsPerPiece = 250;

struct Segment {
    PointF a, b;
    uint32_t color;
};

// Outline of a shoe-like piece: a long egg with a waist, in millimetres.
PointF outlinePoint(double t, double cx, double cy) {
    // t runs over [0, 1). Example: t = 0 gives a = 0, waist ≈ 1, rx = 118.8 and ry = 46, so the
    // point is (cx + 118.8, cy).
    const double a = 2 * M_PI * t;
    const double waist = 1 - 0.25 * std::exp(-std::pow((std::cos(a) - 0.1) / 0.3, 2));
    const double rx = 110 * (1 + 0.08 * std::cos(a));
    const double ry = 40 * waist * (1 + 0.15 * std::cos(a));
    return {static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a))};
}

// The segment count is rounded down to whole pieces, at least one. Example: 10000 gives 40 pieces
// and 7 per row, so piece 9 sits in column 2, row 1, centred at (630, 150). Its colour is 9 modulo
// `colors`.
std::vector<Segment> drawing(int segments, int colors, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Segment> out;
    const int pieces = std::max(1, segments / kSegmentsPerPiece);
    const int perRow = static_cast<int>(std::ceil(std::sqrt(pieces)));
    for (int p = 0; p < pieces; ++p) {
        const double cx = 130 + (p % perRow) * 250.0, cy = 50 + (p / perRow) * 100.0;
        const uint32_t color = static_cast<uint32_t>(p % colors);
        PointF prev = outlinePoint(0, cx, cy);
        for (int k = 1; k <= kSegmentsPerPiece; ++k) {
            // For k = 250 the index wraps to t = 0, so the last segment ends exactly on the first
            // point and the outline closes.
            const PointF next =
                outlinePoint(double(k % kSegmentsPerPiece) / kSegmentsPerPiece, cx, cy);
            out.push_back({prev, next, color});
            prev = next;
        }
    }
    // The shuffle and the random flips are driven by the fixed seed, so every run gets the same
    // loose segments in the same scrambled order and direction.
    std::shuffle(out.begin(), out.end(), rng);
    for (Segment& s : out)
        if (rng() & 1)
            std::swap(s.a, s.b);
    return out;
}

std::vector<std::unique_ptr<CShape>> shapes(const std::vector<Segment>& segs) {
    std::vector<std::unique_ptr<CShape>> out;
    out.reserve(segs.size());
    for (const Segment& s : segs) {
        auto shape = std::make_unique<CShape>();
        ShapePath p;
        p.addLine(s.a, s.b);
        shape->setPath(std::move(p));
        shape->SetColor(s.color);
        // colorKey gets the same value as the colour.
        shape->colorKey = s.color;
        out.push_back(std::move(shape));
    }
    return out;
}

// The points and segment types are compared in output order, so agreement needs the same contours
// in the same order, not just the same count.
std::vector<std::pair<std::vector<PointF>, std::vector<uint8_t>>>
signature(const std::vector<std::unique_ptr<CShape>>& merged) {
    std::vector<std::pair<std::vector<PointF>, std::vector<uint8_t>>> out;
    for (const auto& s : merged)
        out.emplace_back(s->path().points(), s->path().types());
    return out;
}

// Both the building of the input shapes and the freeing of the merged result happen with timing
// paused, so only mergeConnectedShapes is timed. The counter reports the contour count from the
// last iteration.
void runMerge(benchmark::State& state, MergeSearch search) {
    const auto segs =
        drawing(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 7);
    size_t contours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto in = shapes(segs);
        state.ResumeTiming();
        auto merged = mergeConnectedShapes(std::move(in), 0.1, search);
        contours = merged.size();
        benchmark::DoNotOptimize(merged.data());
        state.PauseTiming();
        merged.clear();
        state.ResumeTiming();
    }
    state.counters["contours"] = static_cast<double>(contours);
}

void BM_MergeIndexed(benchmark::State& state) {
    runMerge(state, MergeSearch::Indexed);
}
void BM_MergeAllPairs(benchmark::State& state) {
    runMerge(state, MergeSearch::AllPairs);
}

// The run at 100000 segments with 5 colours measures the same size with the segments split across
// colours.
BENCHMARK(BM_MergeIndexed)
    ->ArgNames({"segments", "colors"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 5})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeAllPairs)
    ->ArgNames({"segments", "colors"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// Remembers each run's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Times are keyed by the full name, such as "BM_MergeIndexed/segments:1000/colors:1", which is
    // what main looks up. They are in the benchmarks' unit, milliseconds.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

// A different seed and three colours from the timed drawings; both searches merge their own copy
// of the same segments.
bool agree(int segments) {
    const auto segs = drawing(segments, 3, 11);
    return signature(mergeConnectedShapes(shapes(segs), 0.1, MergeSearch::Indexed)) ==
           signature(mergeConnectedShapes(shapes(segs), 0.1, MergeSearch::AllPairs));
}

} // namespace

// If the two merges disagree, the program exits with 1 before anything is timed.
int main(int argc, char** argv) {
    for (int n : {1000, 10000})
        if (!agree(n)) {
            std::fprintf(stderr, "indexed and all-pairs merges disagree at %d segments\n", n);
            return 1;
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio is printed only when both of its runs took place, for example when a filter leaves
    // one out.
    for (const char* n : {"1000", "10000"}) {
        const std::string args = std::string("/segments:") + n + "/colors:1";
        auto fast = reporter.times.find("BM_MergeIndexed" + args);
        auto ref = reporter.times.find("BM_MergeAllPairs" + args);
        if (fast != reporter.times.end() && ref != reporter.times.end())
            std::printf("all-pairs / indexed at %s segments: %.1fx\n", n,
                        ref->second / fast->second);
    }
    auto big = reporter.times.find("BM_MergeIndexed/segments:100000/colors:1");
    if (big != reporter.times.end())
        std::printf("100000 segments: %.1f ms (target under 500 ms)\n", big->second);
    benchmark::Shutdown();
}
