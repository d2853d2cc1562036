// The canvas with 1000 placed pieces of 800 segments each, drawn into an
// offscreen 1920 x 1080 image through the widget's own paint: the static
// layer rebuilt (what a zoom or a placement costs) and one hover frame over the
// cached layer (what each 33 ms tick costs). The reference draws the same
// outlines with plain QPainter polylines, without the canvas, into an image of
// the same size; both pictures must show the outlines in the same places
// before anything is timed.
#include "bench/common/OutlinePieces.h"
#include "bench/common/Timing.h"
#include "model/Project.h"
#include "settings/AppState.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace plaquet;

namespace {

constexpr int kPieces = 1000;
constexpr int kVertices = 800;
constexpr int kVariants = 4;
constexpr int kColumns = 40;    // 40 x 25 cells over the 1200 x 900 mm area
constexpr double kScale = 0.11; // about 27 x 12 mm per piece
const QSize kImageSize(1920, 1080);

PieceNode outlinePiece(int variant) {
    PieceNode p = bench::outlinePiece(bench::pieceOutline(kVertices, 0, 0, 0, variant), kScale);
    p.layers[0].setColor(0); // black
    return p;
}

bool dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

/// The share of the dark pixels of `a` that have a dark pixel of `b` at most
/// one pixel away: rounding may move a line by a pixel, nothing more.
double darkCoveredBy(const QImage& a, const QImage& b) {
    long dark_ = 0, covered = 0;
    for (int y = 1; y + 1 < a.height(); ++y)
        for (int x = 1; x + 1 < a.width(); ++x) {
            if (!dark(a, x, y))
                continue;
            ++dark_;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = dark(b, x + dx, y + dy);
            covered += near;
        }
    return dark_ ? double(covered) / dark_ : 0;
}

struct Scene {
    Project project;
    AppState state;
    std::unique_ptr<CITSViewDlg> canvas;
    QImage target{kImageSize, QImage::Format_RGB32};
    QImage plainLayer{kImageSize, QImage::Format_RGB32};
    QPoint hoverAt[2] = {{900, 500}, {960, 540}};
    int frame = 0;

    Scene() {
        DrawingRecord d;
        for (int v = 0; v < kVariants; ++v) {
            d.pieces.push_back(outlinePiece(v));
            PieceCount c = PieceCount::withDefaults("piece", "38");
            c.setLeftPlanned(1 << 30);
            d.counts.push_back(c);
        }
        d.workingPieces = d.pieces;
        project.drawings.push_back(d);
        const double pitchX = 1200.0 / kColumns, pitchY = 900.0 / (kPieces / kColumns);
        for (int i = 0; i < kPieces; ++i) {
            const int v = i % kVariants;
            PlacedPiece p = PlacedPiece::make(project.drawings[0].pieces[v], 0, v, 1);
            p.moveBy(2 + (i % kColumns) * pitchX, 2 + (i / kColumns) * pitchY);
            project.placed.add(std::move(p));
        }

        canvas = std::make_unique<CITSViewDlg>(state);
        canvas->resize(kImageSize);
        canvas->setProject(&project);
        canvas->requestFit();
        canvas->render(&target); // fits the area to the image
        agree();
        canvas->takePiece(0, 1);
        hover(0);
        if (!canvas->hasHover()) {
            std::fprintf(stderr, "the canvas shows no hover piece\n");
            std::exit(1);
        }
    }

    // Before the hover piece exists, so that both show the placed pieces only.
    void agree() {
        canvasRebuild();
        plainRebuild();
        const double plainInOurs = darkCoveredBy(plainLayer, target);
        const double oursInPlain = darkCoveredBy(target, plainLayer);
        std::printf("outline pixels near the other drawing's: plain %.4f, canvas %.4f\n",
                    plainInOurs, oursInPlain);
        if (plainInOurs < 0.99 || oursInPlain < 0.95) {
            std::fprintf(stderr, "canvas and plain drawing disagree\n");
            std::exit(1);
        }
    }

    void hover(int which) {
        const QPointF at = hoverAt[which];
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &move);
    }

    double canvasRebuild() {
        canvas->setLayerDirty(1);
        const double t0 = bench::threadCpuMs();
        canvas->render(&target);
        return bench::threadCpuMs() - t0;
    }

    double canvasHoverFrame() {
        hover(++frame % 2); // the hover piece moves: a fresh frame every time
        const double t0 = bench::threadCpuMs();
        canvas->render(&target);
        return bench::threadCpuMs() - t0;
    }

    // Every segment's points through the same view as floating-point
    // polylines, one per contour.
    void plainPiece(QPainter& painter, const PieceNode& piece, double dxMm, double dyMm) const {
        const CanvasView& v = canvas->view();
        auto at = [&](double xMm, double yMm) {
            return QPointF((xMm + dxMm - v.originX) / v.mmPerPixel,
                           (yMm + dyMm - v.originY) / v.mmPerPixel);
        };
        QPolygonF line;
        for (const LayerNode& layer : piece.layers) {
            const uint32_t rgb = layer.color();
            QPen pen(QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff), 1);
            pen.setCosmetic(true);
            painter.setPen(pen);
            for (const ContourNode& c : layer.contours) {
                line.clear();
                for (const SegmentNode& s : c.segments)
                    line << at(s.x0(), s.y0());
                if (!c.segments.empty())
                    line << at(c.segments.back().x1(), c.segments.back().y1());
                painter.drawPolyline(line);
            }
        }
    }

    double plainRebuild() {
        const double t0 = bench::threadCpuMs();
        plainLayer.fill(Qt::white);
        QPainter painter(&plainLayer);
        for (const PlacedPiece& p : project.placed)
            plainPiece(painter, p.full, 0, 0);
        painter.end();
        return bench::threadCpuMs() - t0;
    }

    double plainHoverFrame() {
        const QPoint at = hoverAt[++frame % 2];
        const double t0 = bench::threadCpuMs();
        QPainter painter(&target);
        painter.drawImage(0, 0, plainLayer);
        const CanvasView& v = canvas->view();
        plainPiece(painter, project.drawings[0].pieces[1], v.mmX(at.x()), v.mmY(at.y()));
        painter.end();
        return bench::threadCpuMs() - t0;
    }
};

std::unique_ptr<Scene> theScene;
std::map<std::string, std::vector<double>> samples; // ms per iteration

Scene& scene() {
    if (!theScene)
        theScene = std::make_unique<Scene>();
    return *theScene;
}

template <double (Scene::*Step)()> void run(benchmark::State& state, const char* name) {
    Scene& s = scene();
    auto& out = samples[name];
    out.clear();
    for (auto _ : state) {
        const double ms = (s.*Step)();
        out.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_CanvasRebuild(benchmark::State& s) {
    run<&Scene::canvasRebuild>(s, "canvas rebuild");
}
void BM_PlainRebuild(benchmark::State& s) {
    run<&Scene::plainRebuild>(s, "plain rebuild");
}
void BM_CanvasHoverFrame(benchmark::State& s) {
    run<&Scene::canvasHoverFrame>(s, "canvas hover");
}
void BM_PlainHoverFrame(benchmark::State& s) {
    run<&Scene::plainHoverFrame>(s, "plain hover");
}

} // namespace

BENCHMARK(BM_CanvasRebuild)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRebuild)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasHoverFrame)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHoverFrame)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d placed pieces of %d segments, %dx%d image, thread CPU ms (median).\n",
                kPieces, kVertices, kImageSize.width(), kImageSize.height());
    std::printf("%-12s %10s %10s %13s %10s\n", "", "canvas_ms", "plain_ms", "canvas/plain",
                "target_ms");
    const struct {
        const char* label;
        const char* ours;
        const char* plain;
        double target;
    } rows[] = {{"rebuild", "canvas rebuild", "plain rebuild", 50},
                {"hover frame", "canvas hover", "plain hover", 5}};
    for (const auto& r : rows) {
        const double a = bench::median(samples[r.ours]), b = bench::median(samples[r.plain]);
        if (a == 0 || b == 0)
            continue;
        std::printf("%-12s %10.2f %10.2f %12.2fx %10.0f\n", r.label, a, b, a / b, r.target);
    }
    benchmark::Shutdown();
    return 0;
}
