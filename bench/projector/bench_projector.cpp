// Projector repaint costs: the static layer (frame and 500 placed pieces of
// about 800 segments, outlined and filled) on two 1920 x 1080 tiles through a
// keystoned 40 x 30 grid, the same layer after one more placement (only the
// new piece drawn over it), one overlay frame with a filled piece in hand, and
// the grid mapping by the fast cell search beside the plain scan of cells.
#include "bench/common/OutlinePieces.h"
#include "bench/common/Timing.h"
#include "model/Project.h"
#include "platform/LargePages.h"
#include "projection/core/ProjectorMap.h"
#include "projection/ui/ProjectorPainter.h"
#include "tests/projection/GridFixtures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

namespace plaquet {
namespace {

// Pieces are laid out 20 to a row (see the constructor), so 500 pieces fill 25 rows.
constexpr int kPieces = 500;
// Outer and hole segments together give the 800 segments per piece that the summary line prints.
constexpr int kOuterSegments = 700;
constexpr int kHoleSegments = 100;
// Caps both the trace points taken from the pieces and the random check points at this count.
constexpr int kMapPoints = 200000;

/// A piece of about 800 segments, 62 x 28 mm, with a round hole.
PieceNode makePiece(double cx, double cy, int variant) {
    // Each outline point is scaled by a quarter and then moved so that the outline sits at (cx,
    // cy).
    bench::Outline outer = bench::pieceOutline(kOuterSegments, 0, 0, 0, variant);
    for (auto& p : outer)
        p = {cx + p.first * 0.25, cy + p.second * 0.25};
    bench::Outline hole;
    for (int i = 0; i < kHoleSegments; ++i) {
        // The hole has 100 points spaced 2π/100 apart on a 6 mm circle around the same centre as
        // the outline.
        const double t = 2 * M_PI * i / kHoleSegments;
        hole.push_back({cx + 6 * std::cos(t), cy + 6 * std::sin(t)});
    }
    PieceNode piece;
    LayerNode layer;
    layer.setColor(0x00ffffff);
    // The outer contour comes first and the hole second, both on one layer.
    layer.contours = {bench::closedContour(outer), bench::closedContour(hole)};
    piece.layers.push_back(layer);
    return piece;
}

// Everything here is built once and shared by every benchmark; only the two images and tick change
// between iterations.
struct Scene {
    ProjectorCalibrationData data;
    ProjectorMap map;
    Project project;
    FillColors fill;
    QImage cache, frame;
    PieceNode hand;
    std::vector<std::pair<double, double>> points, checkPoints;
    int tick = 0;

    Scene() {
        // Two 1920-pixel tiles side by side give a 3840 x 1080 output, which is the size of cache
        // and frame below.
        data = testgrid::makeGrid({.tileColumns = 2, .tileWidth = 1920, .tileHeight = 1080,
                                   .columns = 40, .rows = 30, .keystone = 0.05, .jitterPx = 1});
        map = ProjectorMap(data);

        DrawingRecord drawing;
        // Ten sizes, 36 to 45, are added both as counts of one drawing and as fill entries, with
        // the colour stepping by 0x101010 per size.
        for (int s = 0; s < 10; ++s) {
            drawing.counts.push_back(PieceCount::withDefaults("Vamp", std::to_string(36 + s)));
            fill.addSize({1, uint32_t(0x3050a0 + 0x101010 * s), std::to_string(36 + s)});
        }
        project.drawings.push_back(drawing);
        for (int i = 0; i < kPieces; ++i) {
            // Column i % 20 gives 58 mm steps from 35 and row i / 20 gives 35 mm steps from 22.
            // For example, i = 21 is placed at (93, 57), and the last piece, i = 499, at (1137,
            // 862).
            const double cx = 35 + (i % 20) * 58.0, cy = 22 + (i / 20) * 35.0;
            PlacedPiece placed;
            placed.working = makePiece(cx, cy, i);
            placed.record.setDrawingIndex(0);
            // Piece indices cycle through the ten counts made above.
            placed.record.setPieceIndex(i % 10);
            project.placed.add(std::move(placed));
        }
        // The hand piece sits at (600, 450), which is the same point overlayFrame maps as the
        // pointer.
        hand = makePiece(600, 450, 3);
        cache = QImage(3840, 1080, QImage::Format_RGB32);
        frame = QImage(3840, 1080, QImage::Format_RGB32);

        // The lookup is timed on what drawing asks of it: the end points of
        // the placed pieces' segments in trace order, every 2nd one.
        for (const PlacedPiece& placed : project.placed)
            for (const LayerNode& l : placed.working.layers)
                for (const ContourNode& c : l.contours)
                    for (size_t k = 0; k < c.segments.size() && int(points.size()) < kMapPoints; k += 2)
                        points.push_back({c.segments[k].x1(), c.segments[k].y1()});
        // and checked beforehand on random points around the grid as well.
        std::mt19937 rng(11);
        // The seed is fixed, so each run checks the same points, and the ranges include points
        // just below zero on both axes.
        std::uniform_real_distribution<double> xs(-20, 1220), ys(-20, 920);
        for (int i = 0; i < kMapPoints; ++i)
            checkPoints.push_back({xs(rng), ys(rng)});
    }

    // Times a full repaint of the static layer, including the clear. The flag goes into the
    // scene's fourth field; the benchmarks pass false for outlined and true for filled.
    double staticLayer(bool filled) {
        const double t0 = bench::threadCpuMs();
        cache.fill(Qt::black);
        QPainter p(&cache);
        ProjectorPainter painter(map);
        ProjectorScene scene{&project, nullptr, &fill, filled, true};
        painter.drawFrame(p);
        painter.drawPlaced(p, scene);
        // The painter is ended before the clock is read, so the work it finishes on end is
        // counted.
        p.end();
        return bench::threadCpuMs() - t0;
    }

    /// The static layer after one placement: the layer holds the others and
    /// the new piece is drawn over it, as the projector window does.
    double afterPlacement() {
        // The layer is rebuilt on every iteration, outside the timed span, so each timed step
        // starts from the same image.
        cache.fill(Qt::black);
        {
            QPainter p(&cache);
            ProjectorPainter painter(map);
            ProjectorScene scene{&project, nullptr, &fill, true, true};
            painter.drawFrame(p);
            // The enclosing block ends this painter before the timed one opens on the same image,
            // because a Qt paint device takes one active painter at a time.
            painter.drawPlaced(p, scene); // untimed: the layer before the placement
        }
        const double t0 = bench::threadCpuMs();
        QPainter p(&cache);
        ProjectorPainter painter(map);
        ProjectorScene scene{&project, nullptr, &fill, true, true};
        // The third argument is the index of the last placed piece, so only that piece is drawn
        // over the existing layer.
        painter.drawPlaced(p, scene, project.placed.size() - 1);
        p.end();
        return bench::threadCpuMs() - t0;
    }

    // Copies the static layer held in cache and draws the hand over it. BM_OverlayFrame repaints
    // cache first, outside the timed value.
    double overlayFrame() {
        const double t0 = bench::threadCpuMs();
        QPainter p(&frame);
        p.drawImage(0, 0, cache);
        ProjectorPainter painter(map);
        ProjectorScene scene{&project, nullptr, &fill, true, true};
        HandState h;
        h.piece = &hand;
        // The drag alternates between 0 and 3 mm, so consecutive frames put the hand in different
        // places.
        h.dragXMm = (++tick % 2) * 3.0;
        // A point the map cannot place falls back to a default-constructed ProjectorPx, and the
        // frame is drawn anyway.
        h.pointer = map.mapWithOffsets(600 + h.dragXMm, 450).value_or(ProjectorPx{});
        // 1200 mm over 3840 pixels gives 0.3125 mm per pixel.
        h.mmPerPx = 1200.0 / 3840;
        h.label = QStringLiteral("Vamp#39  (3/10)");
        h.fillColor = 0x00a0ff;
        painter.drawHand(p, scene, h);
        p.end();
        return bench::threadCpuMs() - t0;
    }

    // Maps every trace point by the fast search or by the scan. The sum uses each result, and a
    // miss adds 1, so DoNotOptimize keeps the whole loop alive.
    double mapAll(bool fast) {
        const double t0 = bench::threadCpuMs();
        long sum = 0;
        // The hint is carried from point to point, and trace-order points lie near their
        // predecessors.
        ProjectorMap::Hint hint; // carried from point to point, as the tracer does
        for (const auto& [x, y] : points) {
            const auto px = fast ? map.map(x, y, &hint) : map.mapByScan(x, y);
            sum += px ? px->x + px->y : 1;
        }
        benchmark::DoNotOptimize(sum);
        return bench::threadCpuMs() - t0;
    }
};

// The scene is built lazily on first use, and samples holds each benchmark's per-iteration
// milliseconds, keyed by name, for the medians that main prints.
std::unique_ptr<Scene> theScene;
std::map<std::string, std::vector<double>> samples;

// On the first call, builds the scene and compares the hintless fast search with the scan on both
// point sets. Any difference ends the process with status 1 before anything is timed.
Scene& scene() {
    if (!theScene) {
        theScene = std::make_unique<Scene>();
        // The fast search must give the scan's answers before it is timed.
        std::vector<std::pair<double, double>> all = theScene->points;
        all.insert(all.end(), theScene->checkPoints.begin(), theScene->checkPoints.end());
        for (const auto& [x, y] : all)
            if (theScene->map.map(x, y) != theScene->map.mapByScan(x, y)) {
                std::fprintf(stderr, "fast search and scan differ at %g %g\n", x, y);
                std::exit(1);
            }
    }
    return *theScene;
}

// Clears earlier samples under the same name, then records each step's milliseconds. The time is
// handed to the benchmark in seconds, as manual timing expects.
template <class F> void run(benchmark::State& state, const char* name, F step) {
    Scene& s = scene();
    auto& out = samples[name];
    out.clear();
    for (auto _ : state) {
        const double ms = step(s);
        out.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_StaticLayerOutlined(benchmark::State& st) {
    run(st, "static outlined", [](Scene& s) { return s.staticLayer(false); });
}
void BM_StaticLayerFilled(benchmark::State& st) {
    run(st, "static filled", [](Scene& s) { return s.staticLayer(true); });
}
void BM_StaticLayerAfterPlacement(benchmark::State& st) {
    run(st, "after placement", [](Scene& s) { return s.afterPlacement(); });
}
void BM_OverlayFrame(benchmark::State& st) {
    run(st, "overlay", [](Scene& s) {
        // This result is discarded, so only the overlay's own time is counted.
        s.staticLayer(true);
        return s.overlayFrame();
    });
}
void BM_MapFast(benchmark::State& st) {
    run(st, "map fast", [](Scene& s) { return s.mapAll(true); });
}
void BM_MapScan(benchmark::State& st) {
    run(st, "map scan", [](Scene& s) { return s.mapAll(false); });
}

} // namespace
} // namespace plaquet

using namespace plaquet;

// Iteration counts are fixed, and UseManualTime makes each benchmark report the thread CPU time
// returned by its step.
BENCHMARK(BM_StaticLayerOutlined)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticLayerFilled)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticLayerAfterPlacement)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayFrame)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFast)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapScan)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    useLargeHeapPages(argv);
    // The offscreen Qt platform is used unless the caller chose one, so painting needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d placed pieces of %d segments, grid 40 x 30 on 2 x 1920 x 1080, thread CPU ms (median).\n",
                kPieces, kOuterSegments + kHoleSegments);
    std::printf("%-18s %10s %10s\n", "", "ms", "target_ms");
    const struct {
        const char* label;
        const char* key;
        double target;
    } rows[] = {{"static outlined", "static outlined", 30},
                {"static filled", "static filled", 30},
                {"after placement", "after placement", 30},
                {"overlay frame", "overlay", 5}};
    // Rows with no samples are skipped, which happens when a benchmark was filtered out; note that
    // samples[key] inserts an empty entry.
    for (const auto& r : rows)
        if (!samples[r.key].empty())
            std::printf("%-18s %10.2f %10.0f\n", r.label, bench::median(samples[r.key]), r.target);
    const double fast = bench::median(samples["map fast"]),
                 scan = bench::median(samples["map scan"]);
    // The ratio is printed only when both map benchmarks produced a positive median.
    if (fast > 0 && scan > 0)
        std::printf("%zu trace points: fast search %.2f ms, plain scan %.2f ms, scan/fast %.1fx (target 20x)\n",
                    scene().points.size(), fast, scan, scan / fast);
    benchmark::Shutdown();
    return 0;
}
