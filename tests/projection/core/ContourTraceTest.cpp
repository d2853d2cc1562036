// Tracing contours through the grid, the fill runs built from the strokes,
// and the placement and conversion rules of the projector window.
#include "projection/core/ContourTrace.h"
#include "projection/core/FillBatch.h"
#include "projection/core/ProjectorLayout.h"
#include "tests/projection/GridFixtures.h"
#include "workspace/core/LibraryLabel.h"

#include <gtest/gtest.h>

namespace plaquet {
namespace {

struct Recorder {
    std::vector<std::vector<ProjectorPx>> strokes;
    int gaps = 0;
    void point(ProjectorPx p, bool newStroke) {
        if (newStroke)
            strokes.emplace_back();
        strokes.back().push_back(p);
    }
    void gap() { ++gaps; }
};

ContourNode contour(std::vector<std::pair<double, double>> pts) {
    ContourNode c;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        c.segments.push_back(SegmentNode::line(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
    return c;
}

// Two projectors of 100 x 100 px side by side at 0.99 px per mm; the cells
// end exactly at the boundary, so none straddles.
ProjectorCalibrationData twoTiles() {
    ProjectorCalibrationData d;
    d.block.tileColumns = 2;
    d.block.tileRows = 1;
    d.block.tileWidth = 100;
    d.block.tileHeight = 100;
    d.block.outputEndX = 200;
    d.block.outputEndY = 100;
    d.block.gridPresent = 1;
    d.block.gridColumns = 2;
    d.block.gridRows = 1;
    CalibrationCell a;
    a.x1Mm = 100;
    a.y1Mm = 100;
    a.pxX = {0, 99, 0, 99};
    a.pxY = {0, 0, 99, 99};
    CalibrationCell b = a;
    b.x0Mm = 100;
    b.x1Mm = 200;
    b.pxX = {100, 199, 100, 199};
    d.grid = {a, b};
    return d;
}

TEST(ContourTrace, SubdividesAlongTheMajorAxis) {
    const ProjectorMap map(twoTiles());
    const TraceLimits all = TraceLimits::wholeCanvas(map.block());
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> pts;
        std::vector<ProjectorPx> samples;
    } cases[] = {
        {"shorter than 0.5 mm: the end point only", {{10, 10}, {10.3, 10.4}}, {{10, 10}, {10, 10}}},
        {"12 mm across: every 5 mm, then the end",
         {{10, 10}, {22, 16}},
         {{10, 10}, {15, 12}, {20, 15}, {22, 16}}},
        {"upward along y, signed step",
         {{10, 30}, {12, 19}},
         {{10, 30}, {11, 25}, {12, 20}, {12, 19}}},
    };
    for (const Case& c : cases) {
        Recorder r;
        traceContour(map, contour(c.pts), 0, 0, kPieceStepMm, all, r);
        ASSERT_EQ(r.strokes.size(), 1u) << c.what;
        EXPECT_EQ(r.strokes[0], c.samples) << c.what;
    }
}

TEST(ContourTrace, StrokesBreakAtTileBoundariesAndUndrawableSamples) {
    const ProjectorMap map(twoTiles());
    {
        // 90 -> 110 mm crosses from the left projector into the right one.
        Recorder r;
        traceContour(map, contour({{90, 50}, {110, 50}}), 0, 0, kPieceStepMm,
                     TraceLimits::wholeCanvas(map.block()), r);
        ASSERT_EQ(r.strokes.size(), 2u);
        EXPECT_EQ(r.strokes[0].back(), (ProjectorPx{99, 50}));
        EXPECT_EQ(r.strokes[1].front(), (ProjectorPx{105, 50}));
    }
    {
        // A limit of x <= 150: the samples past it lift the pen; coming back
        // starts a new stroke. The drag offset shifts everything by 10 mm.
        Recorder r;
        traceContour(map, contour({{120, 10}, {160, 10}, {120, 20}}), 10, 0, kPieceStepMm, TraceLimits{150, 99},
                     r);
        ASSERT_EQ(r.strokes.size(), 2u);
        EXPECT_GT(r.gaps, 0);
        EXPECT_EQ(r.strokes[0].front(), (ProjectorPx{130, 10}));
        for (const auto& stroke : r.strokes)
            for (ProjectorPx p : stroke)
                EXPECT_LE(p.x, 150);
    }
}

TEST(ContourTrace, LimitsOfTheOutputRange) {
    ProjectorCalibration b;
    b.outputStartX = 5;
    b.outputEndX = 1024;
    b.outputStartY = 0;
    b.outputEndY = 768;
    EXPECT_EQ(TraceLimits::outputRange(b).maxX, 1018);
    b.outputStartX = 512;
    EXPECT_EQ(TraceLimits::outputRange(b).maxX, 1023);
    EXPECT_EQ(TraceLimits::outputRange(b).maxY, 767);
}

TEST(FillRuns, StrayFirstPointDroppedAndSeamJoined) {
    FillRunCollector c;
    // A contour that begins mid-stroke: run 1 starts after a gap, run 2 is
    // the stroke that ends where run 1 began.
    for (ProjectorPx p : {ProjectorPx{50, 50}, ProjectorPx{60, 50}, ProjectorPx{60, 60}})
        c.point(p, p.x == 50 && p.y == 50);
    c.gap();
    c.point({0, 60}, true);
    c.point({0, 60}, false); // repeated pixel: not appended
    c.point({40, 60}, false);
    c.point({40, 61}, false);
    c.point({50, 50}, false);
    c.endContour();
    // The second run's first point lay 40 px from its second and went; the
    // first run was appended to it at the seam.
    ASSERT_EQ(c.runs.size(), 1u);
    EXPECT_EQ(c.runs[0], (PixelRun{{40, 60}, {40, 61}, {50, 50}, {60, 50}, {60, 60}}));
}

TEST(FillRuns, AContourCrossingATileBoundaryIsJoinedAtItsStart) {
    // An ellipse-like contour sampled 10 px apart, starting at its right tip
    // on the right tile, crossing into the left tile (x < 100) and back: the
    // trace breaks it into three runs at the boundary.
    FillRunCollector c;
    const PixelRun top{{200, 50}, {190, 40}, {170, 35}, {150, 33}, {130, 33}, {110, 34}};
    const PixelRun left{{95, 35}, {60, 40}, {40, 50}, {60, 60}, {95, 65}};
    const PixelRun bottom{{110, 66}, {130, 67}, {150, 67}, {170, 65}, {190, 60}, {200, 50}};
    for (const PixelRun* run : {&top, &left, &bottom}) {
        for (size_t i = 0; i < run->size(); ++i)
            c.point((*run)[i], i == 0);
        if (run != &bottom)
            c.gap();
    }
    c.endContour();
    // The right tile's part is one polygon from the boundary round the tip
    // and back, not two polygons closed by chords through the tip.
    ASSERT_EQ(c.runs.size(), 2u);
    PixelRun right(bottom.begin() + 1, bottom.end()); // stray first point dropped
    right.insert(right.end(), top.begin() + 1, top.end());
    EXPECT_EQ(c.runs[1], right);
    EXPECT_EQ(c.runs[0], PixelRun(left.begin() + 1, left.end()));
}

TEST(FillRuns, LongContoursKeepEveryPixelOnceAndEachContourStartsAfresh) {
    FillRunCollector c;
    for (int contour = 0; contour < 2; ++contour) {
        // 1500 pixels along a staircase, each sampled twice or three times:
        // the steps change x alone or y alone.
        PixelRun expected;
        for (int i = 0; i < 1500; ++i) {
            const ProjectorPx p{100 + i / 2 + contour, 7 + (i + 1) / 2};
            expected.push_back(p);
            for (int k = 0; k < 2 + i % 2; ++k)
                c.point(p, i == 0 && k == 0);
        }
        c.endContour();
        ASSERT_EQ(c.runs.size(), size_t(contour + 1));
        EXPECT_EQ(c.runs.back(), expected);
    }
}

TEST(FillRuns, LongRunsThinnedForFilling) {
    PixelRun run;
    for (int i = 0; i < 40; ++i)
        run.push_back({i / 2, 0}); // pairs of neighbours 0 or 1 px apart
    std::vector<ProjectorPx> out;
    thinForFill(run, out);
    EXPECT_EQ(out.front(), (ProjectorPx{0, 0}));
    EXPECT_EQ(out.back(), (ProjectorPx{19, 0}));
    for (size_t i = 1; i + 1 < out.size(); ++i)
        EXPECT_GT(std::abs(out[i].x - out[i - 1].x), 1);
    run.resize(29);
    thinForFill(run, out);
    EXPECT_EQ(out.size(), 29u); // below 30 points: kept whole
}

TEST(ProjectorLayout, WindowPlacementAndPanels) {
    ProjectorCalibration b;
    b.tileColumns = 2;
    b.tileRows = 1;
    b.tileWidth = 1920;
    b.tileHeight = 1080;
    b.desktopLeft = 1920;
    b.desktopTop = 0;
    b.outputStartX = 0;
    b.outputEndX = 3840;
    auto p = placeProjector(b, 40);
    EXPECT_TRUE(p.fullWidth);
    EXPECT_EQ(p.rect, (ScreenRect{1920, 0, 3800, 1080}));
    b.outputStartX = 512;
    p = placeProjector(b, 0);
    EXPECT_FALSE(p.fullWidth);
    EXPECT_EQ(p.rect, (ScreenRect{1920, 0, 3840, 1080}));

    // topwin_width at 100 or less, or the whole width or more: whole width.
    for (int topwin : {0, 100, 3840, 5000}) {
        SavedPanelRect saved;
        EXPECT_EQ(placeLibraryPanel(b, topwin, saved).width, 3840) << topwin;
        EXPECT_EQ(saved.startX, 1920);
    }
    SavedPanelRect saved{1920, 2000, 30, 2000 + 1500, 280};
    EXPECT_EQ(placeLibraryPanel(b, 1500, saved), (ScreenRect{2000, 30, 1500, 250}));
    saved.startX = 0; // another desktop: back to the projector's corner
    EXPECT_EQ(placeLibraryPanel(b, 1500, saved), (ScreenRect{1920, 0, 1500, 250}));
    EXPECT_EQ(saved.startX, 1920) << "the corner of this desktop is remembered";
    EXPECT_EQ(placeExportPanel(b), (ScreenRect{2020, 830, 200, 250}));
    EXPECT_EQ(exportPanelAt(b, 300), (ScreenRect{2220, 880, 152, 200}));
}

TEST(ProjectorLayout, LibraryPanelComesBackToItsSavedSpotOnlyWhenItStillFits) {
    ProjectorCalibration b;
    b.tileColumns = 2;
    b.tileWidth = 1024;
    b.desktopLeft = 1280;
    b.desktopTop = 16;
    // The panel dragged to (1400, 90) at 2048 px wide (the whole canvas), then stored.
    const SavedPanelRect stored = savedPanelRect(1280, {1400, 90, 2048, kLibraryPanelHeight});
    EXPECT_EQ(stored, (SavedPanelRect{1280, 1400, 90, 1400 + 2048, 90 + 250}));
    struct Case {
        const char* what;
        int desktopLeft, topwin;
        ScreenRect expected;
    } cases[] = {
        {"same desktop, same width", 1280, 0, {1400, 90, 2048, 250}},
        {"topwin_width 2048 is the canvas width: still the same panel",
         1280,
         2048,
         {1400, 90, 2048, 250}},
        {"a narrower panel from topwin_width", 1280, 900, {1280, 16, 900, 250}},
        {"the projectors moved on the desktop", 0, 0, {0, 16, 2048, 250}},
    };
    for (const Case& c : cases) {
        SavedPanelRect saved = stored;
        b.desktopLeft = c.desktopLeft;
        EXPECT_EQ(placeLibraryPanel(b, c.topwin, saved), c.expected) << c.what;
        EXPECT_EQ(saved.startX, c.desktopLeft) << c.what;
    }
    // A panel stored at its narrower width comes back there.
    b.desktopLeft = 1280;
    SavedPanelRect narrow = savedPanelRect(1280, {1500, 40, 900, kLibraryPanelHeight});
    EXPECT_EQ(placeLibraryPanel(b, 900, narrow), (ScreenRect{1500, 40, 900, 250}));
}

TEST(ProjectorLayout, LibraryPanelShowsOnTheProjectorWindow) {
    const ScreenRect projector{1920, 0, 800, 500};
    const struct {
        const char* what;
        ScreenRect current, expected;
    } cases[] = {
        {"moved by the operator, on the window: stays", {2000, 120, 600, 250}, {2000, 120, 600, 250}},
        {"placed before the projector moved to its screen", {0, 0, 600, 250}, {1920, 0, 600, 250}},
        {"hanging over the right edge", {2200, 0, 600, 250}, {1920, 0, 600, 250}},
        {"wider than the window", {1920, 0, 3840, 250}, {1920, 0, 800, 250}},
        {"higher than the window", {1920, 0, 600, 900}, {1920, 0, 600, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(libraryPanelOnProjector(projector, c.current), c.expected) << c.what;
    EXPECT_EQ(libraryPanelOnProjector({0, 0, 0, 0}, {5, 6, 7, 8}), (ScreenRect{5, 6, 7, 8}))
        << "no window to show it on: left where it is";
}

TEST(ProjectorLayout, PieceUnderAProjectorPixel) {
    const std::vector<PiecePixelRect> rects = {
        {10, 10, 50, 40}, {}, {40, 30, 90, 80}, {0, 0, 0, 0}};
    struct Case {
        ProjectorPx p;
        int index;
    } cases[] = {
        {{10, 10}, 0},  // edges count
        {{45, 35}, 0},  // overlapping rectangles: the first in placed order
        {{50, 41}, 2},  // below the first
        {{90, 80}, 2},  // far corner
        {{91, 80}, -1}, // outside all
        {{0, 0}, -1},   // a piece with nothing drawable holds no pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieceAtPixel(rects, c.p), c.index) << c.p.x << "," << c.p.y;
}

TEST(ProjectorLayout, CanvasProjectorConversionRoundTrip) {
    const ProjectorMap map(twoTiles());
    const PixelBounds bounds = workAreaPixelBounds(map);
    // The 1200 x 900 mm default work area extrapolated over two cells.
    EXPECT_TRUE(bounds.any);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    CanvasFrame canvas{2.0, -100, -50, 200, 100};
    ProjectorCalibrationData d = twoTiles();
    d.block.workWidthMm = 200;
    d.block.workHeightMm = 100;
    const ProjectorMap small(d);
    const PixelBounds b = workAreaPixelBounds(small);
    EXPECT_EQ(b, (PixelBounds{0, 0, 199, 99, true}));
    const CanvasProjectorConversion conv(canvas, b);
    // Work area edges on the canvas: L = 50, R = 150, T = 25, B = 75.
    EXPECT_EQ(conv.toProjector(50, 25), (ProjectorPx{0, 0}));
    EXPECT_EQ(conv.toProjector(150, 75), (ProjectorPx{199, 99}));
    EXPECT_EQ(conv.toProjector(100, 50), (ProjectorPx{99, 49})); // 99.5, 49.5 cut
    EXPECT_EQ(conv.toCanvas(99, 49), (ProjectorPx{99, 49}));     // 49.7 + 50, 24.7 + 25
    EXPECT_DOUBLE_EQ(conv.canvasToMmX(100), 100.0);
}

TEST(ProjectorLayout, HandLabelTextAndPosition) {
    struct Case {
        std::u32string name, size, label;
    } cases[] = {{U"A", U"39", U"A39  (2/5)"}, {U"Toe", U"39", U"Toe#39  (2/5)"}, {U"Toe#", U"39", U"Toe#39  (2/5)"}};
    for (const Case& c : cases)
        EXPECT_EQ(hoverLabel(c.name, c.size, 2, 5), c.label);
    // A 100 x 50 mm piece at 0.5 mm per pixel centred on (400, 300): the
    // piece spans 300..500 x 250..350; an 80 x 16 px text sits over it.
    EXPECT_EQ(handLabelPosition(100, 50, {400, 300}, 0.5, 80, 16), (ProjectorPx{360, 234}));
}

TEST(ProjectorLayout, InverseColourRule) {
    EXPECT_EQ(layerPenColor(0x000000, 0x000000), 0xffffffu);
    EXPECT_EQ(layerPenColor(0x123456, 0x000000), 0x123456u);
    EXPECT_EQ(layerPenColor(0x00ff00, 0x00ff00), 0xff00ffu);
}

} // namespace
} // namespace plaquet
