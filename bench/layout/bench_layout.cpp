// A placement decision: a piece of about 800 segments dragged 300 mm toward
// a dense layout of 30, 300 or 3000 such pieces, slid to contact. Measured
// with the engine's box index and with a plain scan of every record (the
// reference); both must reach the same decision before they are timed. The
// "+hide" rows lay the same layouts on a hide of 1000 outline points with 50
// zones (defects and grade C zones the pieces do not accept) scattered over
// it, the drops included.
#include "bench/common/OutlinePieces.h"
#include "bench/common/Timing.h"
#include "model/Project.h"
#include "workspace/core/CanvasView.h"
#include "workspace/core/LayoutWorkspace.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace plaquet;

namespace {

constexpr int kVertices = 800;
constexpr int kVariants = 4;
constexpr int kDrops = 100;

struct Drop {
    PointPx press, release;
    int variant;
};

struct Scene {
    Project project;
    CanvasView view;
    std::unique_ptr<LayoutWorkspace> ws;
    std::vector<Drop> drops;
    double layoutLeft = 0;

    explicit Scene(int count, bool onHide) {
        DrawingRecord d;
        for (int v = 0; v < kVariants; ++v) {
            d.pieces.push_back(
                bench::outlinePiece(bench::pieceOutline(kVertices, 0, 0, v % 2 ? M_PI : 0, v)));
            PieceCount c = PieceCount::withDefaults("piece", "1");
            c.setLeftPlanned(1 << 30);
            c.setFootMode(0);
            d.counts.push_back(c);
        }
        d.workingPieces = d.pieces;
        Bounds size;
        for (auto& p : d.pieces)
            size.add(pieceBounds(p));
        project.drawings.push_back(d);

        // Rows and columns 4 mm apart; the layout starts at x = 1000 mm.
        const double pitchX = size.maxX + 4, pitchY = size.maxY + 4;
        const int cols =
            std::max(1, static_cast<int>(std::lround(std::sqrt(count * pitchY / pitchX))));
        layoutLeft = 1000;
        for (int i = 0; i < count; ++i) {
            const int v = i % kVariants;
            PlacedPiece p;
            p.working = project.drawings[0].workingPieces[v];
            translatePiece(p.working, layoutLeft + (i % cols) * pitchX, (i / cols) * pitchY);
            p.record.setDrawingIndex(0);
            p.record.setPieceIndex(v);
            p.updateBox();
            project.placed.add(std::move(p)); // the full copy is not needed here
        }
        const int rows = (count + cols - 1) / cols;
        if (onHide)
            layHide(layoutLeft + cols * pitchX, rows * pitchY, static_cast<unsigned>(count));
        view.mmPerPixel = 1;
        LayoutOptions o;
        o.layoutDis = 2;
        ws = std::make_unique<LayoutWorkspace>(project, view, o);
        ws->layoutReplaced();

        // Released 40 mm short of the layout's left edge at a random height,
        // pressed 300 mm further left (a little slanted).
        std::mt19937 rng(static_cast<unsigned>(count));
        std::uniform_real_distribution<double> row(0, rows * pitchY - pitchY);
        std::uniform_int_distribution<int> slant(-30, 30), variant(0, kVariants - 1);
        for (int k = 0; k < kDrops; ++k) {
            const int y = static_cast<int>(row(rng) + pitchY / 2);
            const int x = static_cast<int>(layoutLeft - 40 - size.maxX / 2);
            drops.push_back({{x - 300, y + slant(rng)}, {x, y}, variant(rng)});
        }
    }

    // A wavy hide around the layout and the drops' paths, and 50 zones of
    // 60 points each, 20 to 50 mm across, anywhere on it.
    void layHide(double right, double bottom, unsigned seed) {
        LeatherHide& l = project.leather;
        const double x0 = layoutLeft - 500, y0 = -120, x1 = right + 120, y1 = bottom + 120;
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const double rx = (x1 - x0) / 2 * 1.25, ry = (y1 - y0) / 2 * 1.25;
        for (int i = 0; i < 1000; ++i) {
            const double t = 2 * M_PI * i / 1000;
            // A superellipse 1.25 times the rectangle: its corners stay inside.
            const double c = std::cos(t), sn = std::sin(t);
            const double r = 1 + 0.01 * std::sin(9 * t);
            l.hide.outline.push_back(
                {cx + rx * r * std::copysign(std::pow(std::abs(c), 0.5), c),
                 cy + ry * r * std::copysign(std::pow(std::abs(sn), 0.5), sn)});
        }
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> ux(x0 + 60, x1 - 60), uy(y0 + 60, y1 - 60),
            ur(10, 25);
        for (int z = 0; z < 50; ++z) {
            Zone zone;
            zone.kind = z % 2 ? ZoneKind::GradeC : ZoneKind::Defect;
            const double zx = ux(rng), zy = uy(rng), zr = ur(rng);
            for (int i = 0; i < 60; ++i)
                zone.outline.push_back({zx + zr * std::cos(2 * M_PI * i / 60),
                                        zy + zr * std::sin(2 * M_PI * i / 60)});
            l.zones.push_back(std::move(zone));
        }
        for (int v = 0; v < kVariants; ++v)
            l.setGrade(0, v, AcceptedGrade::AOrB);
    }

    static void translatePiece(PieceNode& p, double dx, double dy) {
        scaleOffset(p.layers, 1, 1, dx, dy);
    }

    // One drop; returns the time of the decision (button release) and
    // whether and where the piece was placed. The layout is restored after.
    double decide(const Drop& d, bool linear, bool& placed, Bounds& box) {
        ws->setLinearScan(linear);
        ws->takePiece(0, d.variant);
        ws->mouseMove(d.press);
        ws->leftDown(d.press);
        ws->mouseMove(d.release);
        const size_t before = project.placed.size();
        const double t0 = bench::threadCpuMs();
        ws->leftUp(d.release);
        const double t1 = bench::threadCpuMs();
        placed = project.placed.size() > before;
        ws->rightDoubleClick(d.release); // let go of the current piece
        if (placed) {
            const PlacementRecord r = project.placed[before].record;
            box = {};
            box.add(r.minX(), r.minY());
            box.add(r.maxX(), r.maxY());
            // Its left end lies in no other box: a right click there removes it.
            ws->rightDown({static_cast<int>(std::ceil(r.minX())) + 1,
                           static_cast<int>((r.minY() + r.maxY()) / 2)});
            if (project.placed.size() != before) {
                std::fprintf(stderr, "the bench could not take its piece back\n");
                std::exit(1);
            }
        }
        ws->overlapsLayout(PieceNode{}); // rebuild the index outside the timing
        ws->takeRequests();
        return t1 - t0;
    }
};

std::map<int, std::unique_ptr<Scene>> scenes;
std::map<std::string, std::vector<double>> samples; // ms per drop

constexpr int kOnHide = 1 << 20; // added to the piece count for the hide scenes

Scene& scene(int key) {
    auto& s = scenes[key];
    const int n = key & (kOnHide - 1);
    if (!s) {
        s = std::make_unique<Scene>(n, (key & kOnHide) != 0);
        // Both methods must agree on every drop before anything is timed
        // (this also prepares the neighbours' outlines once).
        for (const Drop& d : s->drops) {
            bool pa = false, pb = false;
            Bounds ba, bb;
            s->decide(d, false, pa, ba);
            s->decide(d, true, pb, bb);
            if (pa != pb || (pa && (ba.minX != bb.minX || ba.minY != bb.minY))) {
                std::fprintf(stderr, "%d pieces: index and scan disagree\n", n);
                std::exit(1);
            }
        }
    }
    return *s;
}

void runDrops(benchmark::State& state, bool linear, bool onHide = false) {
    const int n = static_cast<int>(state.range(0));
    Scene& s = scene(n + (onHide ? kOnHide : 0));
    auto& out = samples[(linear ? "scan/" : "index/") + std::to_string(n) + (onHide ? "+hide" : "")];
    out.clear();
    size_t k = 0, accepted = 0;
    for (auto _ : state) {
        bool placed = false;
        Bounds box;
        const double ms = s.decide(s.drops[k++ % s.drops.size()], linear, placed, box);
        accepted += placed;
        out.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["accepted"] = static_cast<double>(accepted);
}

void BM_Index(benchmark::State& s) {
    runDrops(s, false);
}
void BM_Scan(benchmark::State& s) {
    runDrops(s, true);
}
void BM_IndexOnHide(benchmark::State& s) {
    runDrops(s, false, true);
}
void BM_ScanOnHide(benchmark::State& s) {
    runDrops(s, true, true);
}

double percentile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

} // namespace

BENCHMARK(BM_Index)->Arg(30)->Arg(300)->Arg(3000)->Iterations(kDrops)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(30)->Arg(300)->Arg(3000)->Iterations(kDrops)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_IndexOnHide)->Arg(300)->Arg(3000)->Iterations(kDrops)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_ScanOnHide)->Arg(300)->Arg(3000)->Iterations(kDrops)->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nDecision times in thread CPU ms over %d drops each.\n", kDrops);
    std::printf("%-8s %12s %12s %12s %12s %14s\n", "placed", "index_med_ms", "index_max_ms",
                "scan_med_ms", "scan_max_ms", "scan/index(med)");
    for (const char* n : {"30", "300", "3000", "300+hide", "3000+hide"}) {
        const auto& a = samples[std::string("index/") + n];
        const auto& b = samples[std::string("scan/") + n];
        if (a.empty() || b.empty())
            continue;
        const double am = percentile(a, 0.5), bm = percentile(b, 0.5);
        std::printf("%-10s %10.3f %12.3f %12.3f %12.3f %13.1fx\n", n, am, percentile(a, 1.0), bm,
                    percentile(b, 1.0), bm / am);
    }
    std::printf("Target: index median under 2 ms, also on a hide with 50 zones.\n");
    benchmark::Shutdown();
    return 0;
}
