// The projector painter draws the same pixels into the image formats the
// raster engine has fast stroke paths for as into plain ARGB32, where every
// pixel takes the general span route, and leaves a caller's clip alone.
#include "projection/ui/ProjectorPainter.h"
#include "model/Project.h"
#include "tests/projection/GridFixtures.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace plaquet {
namespace {

ContourNode ring(double cx, double cy, double rx, double ry, int segments) {
    ContourNode c;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments, b = 2 * M_PI * (i + 1) / segments;
        c.segments.push_back(SegmentNode::line(cx + rx * std::cos(a), cy + ry * std::sin(a),
                                               cx + rx * std::cos(b), cy + ry * std::sin(b)));
    }
    c.setClosed(1);
    return c;
}

ContourNode box(double x0, double y0, double x1, double y1) {
    ContourNode c;
    c.segments = {SegmentNode::line(x0, y0, x1, y0), SegmentNode::line(x1, y0, x1, y1),
                  SegmentNode::line(x1, y1, x0, y1), SegmentNode::line(x0, y1, x0, y0)};
    c.setClosed(1);
    return c;
}

PieceNode piece(std::vector<ContourNode> contours, uint32_t layerColor = 0x00ffffff) {
    PieceNode p;
    LayerNode layer;
    layer.setColor(layerColor);
    layer.contours = std::move(contours);
    p.layers.push_back(layer);
    return p;
}

/// Two 320 x 200 projectors under a keystoned, jittered 10 x 8 grid, and
/// pieces of short segments and of long ones: across the seam of the tiles,
/// beyond the work area's edges (cut by the device) and overlapping each other.
struct PainterScene {
    ProjectorMap map;
    Project project;
    FillColors fill;
    std::vector<PieceNode> loose;

    PainterScene() {
        map = ProjectorMap(testgrid::makeGrid({.tileColumns = 2, .tileWidth = 320, .tileHeight = 200,
                                               .columns = 10, .rows = 8, .keystone = 0.06,
                                               .jitterPx = 1}));

        DrawingRecord drawing;
        for (int s = 0; s < 3; ++s) {
            drawing.counts.push_back(PieceCount::withDefaults("Vamp", std::to_string(38 + s)));
            fill.addSize({1, uint32_t(0x2060c0 + 0x301010 * s), std::to_string(38 + s)});
        }
        project.drawings.push_back(drawing);
        const std::vector<PieceNode> pieces = {
            piece({ring(300, 300, 120, 60, 900), ring(300, 300, 20, 20, 120)}),
            piece({ring(600, 450, 90, 150, 700)}, 0x0000ff00), // across the seam
            piece({box(450, 380, 760, 520), ring(520, 450, 30, 30, 64)}),
            piece({box(1100, 700, 1290, 960)}, 0x00ff00ff), // past right and bottom
            piece({ring(-30, 20, 100, 50, 400)}),           // past left and top
            piece({box(200, 600, 201, 880), box(230, 650, 232, 651)}),
        };
        for (size_t i = 0; i < pieces.size(); ++i) {
            PlacedPiece placed;
            placed.working = pieces[i];
            placed.record.setDrawingIndex(0);
            placed.record.setPieceIndex(int(i % 4)); // index 3 names no count: outlined
            project.placed.add(std::move(placed));
        }
        loose = {pieces[0], pieces[1], pieces[3]};
    }

    /// The static layer, then the selection's look and a shifted piece in
    /// hand drawn piece by piece.
    QImage render(QImage::Format format, bool filled, const QRect& callerClip = {}) const {
        QImage image(640, 200, format);
        image.fill(Qt::black);
        QPainter p(&image);
        if (!callerClip.isNull())
            p.setClipRect(callerClip);
        ProjectorPainter painter(map);
        ProjectorScene scene{&project, nullptr, const_cast<FillColors*>(&fill), filled, true};
        painter.drawFrame(p);
        painter.drawPlaced(p, scene);
        const TraceLimits limits = TraceLimits::wholeCanvas(map.block());
        for (const PieceNode& n : loose) {
            if (filled)
                painter.drawFilled(p, n, 7.5, -3.2, limits, 0x40a030, 2, &kSelectionPenRgb);
            else
                painter.drawOutline(p, n, 7.5, -3.2, limits, 2, &kSelectionPenRgb);
            painter.drawOutline(p, n, -12.3, 9.1, limits, 1, nullptr);
        }
        EXPECT_EQ(p.hasClipping(), !callerClip.isNull())
            << "the painter's clip state is left as found";
        p.end();
        return image.convertToFormat(QImage::Format_RGB32);
    }
};

QImage blackImage() {
    QImage i(640, 200, QImage::Format_RGB32);
    i.fill(Qt::black);
    return i;
}

int differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(ProjectorPainter, FastStrokeFormatsGiveThePixelsOfTheGeneralPath) {
    const PainterScene s;
    const QImage blank = blackImage();
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "outlined");
        const QImage reference = s.render(QImage::Format_ARGB32, filled);
        ASSERT_GT(differing(reference, blank, reference.rect()), 4000)
            << "the scene draws something";
        for (const QImage::Format fast :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
            EXPECT_EQ(differing(s.render(fast, filled), reference, reference.rect()), 0) << fast;
    }
}

TEST(ProjectorPainter, ACallersClipStaysInForce) {
    const PainterScene s;
    const QRect clip(150, 40, 330, 120); // across the seam of the tiles
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "outlined");
        const QImage whole = s.render(QImage::Format_ARGB32, filled);
        const QImage clipped = s.render(QImage::Format_RGB32, filled, clip);
        EXPECT_EQ(differing(clipped, whole, clip), 0);
        QImage outside = clipped;
        QPainter(&outside).fillRect(clip, Qt::black);
        EXPECT_EQ(outside, blackImage()) << "nothing drawn outside the caller's clip";
    }
    // A clip set and then switched off cuts nothing and is there again when
    // switched back on.
    QImage image = blackImage();
    QPainter p(&image);
    p.setClipRect(clip);
    p.setClipping(false);
    ProjectorPainter(s.map).drawPlaced(p, {&s.project, nullptr, nullptr, false, true});
    EXPECT_FALSE(p.hasClipping());
    p.setClipping(true);
    EXPECT_EQ(p.clipBoundingRect().toRect(), clip);
    p.end();
    QPainter(&image).fillRect(clip, Qt::black);
    EXPECT_GT(differing(image, blackImage(), image.rect()), 100)
        << "drawn outside the switched-off clip";
}

} // namespace
} // namespace plaquet
