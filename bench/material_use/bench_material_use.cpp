// Material use of 1000 placed pieces of 800 outline segments with six holes
// of 32 segments each: the status line's function (contour kinds by
// containment, exact areas of the outer contours) against the plainest
// reference, the shoelace area of the outline alone where the outline is
// known to be the first contour. Both must agree on the area before anything
// is timed; the ratio is what telling outlines from holes costs.
#include "bench/common/OutlinePieces.h"
#include "io/core/MaterialUse.h"
#include "model/Project.h"
#include "platform/LargePages.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace plaquet;

namespace {

// Each vertex coordinate is multiplied by this factor, so every area shrinks by 0.11 × 0.11 =
// 0.0121.
constexpr int kPieces = 1000;
constexpr int kVertices = 800;
constexpr int kHoles = 6;
constexpr int kHoleVertices = 32;
constexpr double kScale = 0.11;

// Each piece has two layers: the outline alone in the layer with ordinal 1 and six circular holes
// in the layer with ordinal 2. The pieces go on a grid of 40 columns, 30 apart across and 36 apart
// down. For example, piece 41 lands in column 1, row 1 and is moved by (50, 46).
Project layout() {
    Project p;
    for (int i = 0; i < kPieces; ++i) {
        bench::Outline o = bench::pieceOutline(kVertices, 0, 0, 0, i % 4);
        for (auto& v : o)
            v = {v.first * kScale, v.second * kScale};
        PieceNode piece;
        LayerNode outer;
        outer.setOrdinal(1);
        outer.contours.push_back(bench::closedContour(o));
        LayerNode holes;
        holes.setOrdinal(2);
        for (int h = 0; h < kHoles; ++h) {
            bench::Outline circle;
            // The hole centres run from x = -8 to x = 8 in steps of 3.2. With a radius of 1,
            // neighbouring circles leave a gap of 1.2.
            const double cx = -8 + 3.2 * h, r = 1.0;
            for (int k = 0; k < kHoleVertices; ++k) {
                const double t = 2 * M_PI * k / kHoleVertices;
                circle.push_back({cx + r * std::cos(t), r * std::sin(t)});
            }
            holes.contours.push_back(bench::closedContour(circle));
        }
        piece.layers = {outer, holes};
        PlacedPiece placed = PlacedPiece::make(piece, 0, 0, 1);
        placed.moveBy(20 + 30 * (i % 40), 10 + 36 * (i / 40));
        p.placed.add(std::move(placed));
    }
    return p;
}

// Sums the cross product of each segment's endpoints and halves it. The absolute value makes the
// result the same for clockwise and anticlockwise contours.
double shoelace(const ContourNode& c) {
    double twice = 0;
    for (const SegmentNode& s : c.segments)
        twice += s.x0() * s.y1() - s.x1() * s.y0();
    return std::fabs(twice) / 2;
}

// Reads only the first contour of the first layer of each piece's full geometry and subtracts no
// holes. `layout` guarantees that this contour is the outline.
double referenceArea(const Project& p) {
    double area = 0;
    for (const PlacedPiece& placed : p.placed)
        area += shoelace(placed.full.layers[0].contours[0]);
    return area;
}

// The layout is built on the first call only and then shared by both benchmarks and `main`, so its
// construction is never timed.
const Project& sharedLayout() {
    static const Project p = layout();
    return p;
}

void BM_MaterialUse(benchmark::State& state) {
    const Project& p = sharedLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(materialUse(p, 900));
}
BENCHMARK(BM_MaterialUse)->Unit(benchmark::kMillisecond);

void BM_ReferenceShoelaceOfKnownOutlines(benchmark::State& state) {
    const Project& p = sharedLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(referenceArea(p));
}
BENCHMARK(BM_ReferenceShoelaceOfKnownOutlines)->Unit(benchmark::kMillisecond);

// Runs `f` 15 times and keeps the shortest wall time in milliseconds. The minimum discards runs
// slowed by interruptions. The 1e300 start value ensures that the first run always replaces it.
template <class F> double bestMs(F f) {
    double best = 1e300;
    for (int i = 0; i < 15; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                      .count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    useLargeHeapPages(argv);
    const Project& p = sharedLayout();
    const double ours = materialUse(p, 900).pieceAreaMm2, ref = referenceArea(p);
    // The tolerance is relative: against a reference of 100000 it allows a difference of 0.1. On a
    // mismatch the program exits before any benchmark runs.
    if (std::fabs(ours - ref) > 1e-6 * ref) {
        std::fprintf(stderr, "areas differ: %.6f against %.6f\n", ours, ref);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Writing each result to a volatile keeps the timed call from being optimised away.
    volatile double sink = 0;
    const double a = bestMs([&] { sink = materialUse(p, 900).pieceAreaMm2; });
    const double b = bestMs([&] { sink = referenceArea(p); });
    std::printf("material use of %d pieces: %.2f ms, reference %.2f ms, ratio %.1f\n", kPieces, a,
                b, a / b);
    benchmark::Shutdown();
    return 0;
}
