// The canvas view: fit, zoom keeping the point under the cursor, pixel
// round trips and the grid line rule.
#include "workspace/core/CanvasView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace plaquet {
namespace {

// The client size is set before fit because fit scales to it.
CanvasView fitted(int w, int h, double machineW, double machineH) {
    CanvasView v;
    v.setClientSize(w, h);
    v.fit(machineW, machineH);
    return v;
}

TEST(CanvasView, FitCentresTheWorkingAreaAndFillsOneDimension) {
    // The table is 1200 x 900 mm in a 600 x 600 px client. Width limits the scale: 1200 / 600 = 2
    // mm per px. The 450 px of table height is centred with a 75 px margin, so originY = -150 mm.
    // The far corner lands at x 600, y (900 + 150) / 2 = 525.
    CanvasView v = fitted(600, 600, 1200, 900);
    EXPECT_DOUBLE_EQ(v.mmPerPixel, 2.0);
    EXPECT_DOUBLE_EQ(v.originX, 0.0);
    EXPECT_DOUBLE_EQ(v.originY, -150.0);
    EXPECT_DOUBLE_EQ(v.viewHeightMm, 1200.0);
    EXPECT_EQ(v.toPx({1200, 900}), (PointPx{600, 525}));

    // In a 300 px wide client the scale is 1200 / 300 = 4 mm per px. The 900 px view spans 3600
    // mm, centred around the 900 mm table: (900 - 3600) / 2 = -1350.
    CanvasView tall = fitted(300, 900, 1200, 900);
    EXPECT_DOUBLE_EQ(tall.mmPerPixel, 4.0);
    EXPECT_DOUBLE_EQ(tall.originX, 0.0);
    EXPECT_DOUBLE_EQ(tall.originY, (900 - 3600) / 2.0);
}

TEST(CanvasView, FitLeavesTheReservedBottomRowsOutsideTheWorkingArea) {
    // A table that fills the height: its bottom edge ends above the rows.
    CanvasView v;
    v.reservedBottomPx = 30;
    // 630 - 30 leaves 600 px of height. The scale is max(900 / 600, 1200 / 1200) = 1.5, so the
    // table's bottom edge lands exactly at px 600.
    v.setClientSize(1200, 630);
    v.fit(1200, 900);
    EXPECT_DOUBLE_EQ(v.mmPerPixel, 1.5);
    EXPECT_EQ(v.pxY(0), 0);
    EXPECT_EQ(v.pxY(900), 600);
    EXPECT_DOUBLE_EQ(v.viewHeightMm, 630 * 1.5) << "the view still covers the whole client";

    // A wide table is centred in the space above the rows.
    CanvasView wide;
    wide.reservedBottomPx = 30;
    // 600 px wide gives 2 mm per px, and the table is 450 px tall. pxY(0) + pxY(900) = 600 shows
    // it is centred in the 600 px above the reserved rows, not in the full 630.
    wide.setClientSize(600, 630);
    wide.fit(1200, 900);
    EXPECT_DOUBLE_EQ(wide.mmPerPixel, 2.0);
    EXPECT_EQ(wide.pxY(0) + wide.pxY(900), 600);

    // Nothing left to fit into: the fit waits.
    CanvasView tiny;
    tiny.reservedBottomPx = 30;
    // A 30 px client with 30 px reserved leaves zero height, so the fit stays pending.
    tiny.setClientSize(600, 30);
    EXPECT_FALSE(tiny.applyPendingFit(1200, 900));
}

TEST(CanvasView, PendingFitWaitsForAClientArea) {
    CanvasView v;
    v.setClientSize(0, 0); // a panel not laid out yet
    EXPECT_FALSE(v.applyPendingFit(1200, 900));
    EXPECT_TRUE(v.fitPending);
    EXPECT_TRUE(std::isfinite(v.mmPerPixel));
    v.setClientSize(600, 600);
    EXPECT_TRUE(v.applyPendingFit(1200, 900));
    EXPECT_FALSE(v.fitPending);
    // The pending fit is consumed once. A later call with other sizes neither refits nor changes
    // the 2.0 scale.
    EXPECT_FALSE(v.applyPendingFit(100, 100)); // only once
    EXPECT_DOUBLE_EQ(v.mmPerPixel, 2.0);
}

TEST(CanvasView, WheelZoomKeepsTheMillimetreUnderTheCursor) {
    struct Case {
        PointPx at;
        int delta;
        double factor;
    };
    // A positive delta halves the scale and a negative one multiplies it by 1.5. Delta -240 still
    // gives 1.5, not 1.5 squared, and delta 0 zooms in like a positive one. The points include
    // corners of the client.
    for (Case c : {Case{{300, 300}, 120, 0.5}, Case{{300, 300}, -120, 1.5},
                   Case{{17, 583}, 120, 0.5}, Case{{599, 0}, -240, 1.5}, Case{{42, 77}, 0, 0.5}}) {
        CanvasView v = fitted(600, 600, 1200, 900);
        PointMm before = v.toMm(c.at);
        // fitPending is set first so the test can show that zooming clears a pending fit.
        v.fitPending = true;
        v.zoomAt(c.at, c.delta);
        PointMm after = v.toMm(c.at);
        EXPECT_NEAR(after.x, before.x, 1e-9) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(after.y, before.y, 1e-9);
        EXPECT_DOUBLE_EQ(v.mmPerPixel, 2.0 * c.factor);
        EXPECT_DOUBLE_EQ(v.viewWidthMm, 1200.0 * c.factor);
        EXPECT_FALSE(v.fitPending);
        EXPECT_EQ(v.toPx(before), c.at);
    }
}

// Random origins, scales and pixels check that the pixel-to-mm-to-pixel round trip is exact.
TEST(CanvasView, PixelsRoundTripThroughMillimetres) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> origin(-500, 500);
    std::uniform_real_distribution<double> scale(0.01, 7.3);
    std::uniform_int_distribution<int> pixel(-2000, 4000);
    for (int i = 0; i < 2000; ++i) {
        CanvasView v;
        v.originX = origin(rng);
        v.originY = origin(rng);
        v.mmPerPixel = scale(rng);
        PointPx p{pixel(rng), pixel(rng)};
        ASSERT_EQ(v.toPx(v.toMm(p)), p) << v.originX << " " << v.originY << " " << v.mmPerPixel;
        // Millimetres come back within one pixel, never beyond it.
        PointMm m{origin(rng), origin(rng)};
        PointMm back = v.toMm(v.toPx(m));
        EXPECT_LT(std::abs(back.x - m.x), v.mmPerPixel);
        EXPECT_LT(std::abs(back.y - m.y), v.mmPerPixel);
    }
}

// Conversion truncates toward zero and clamps at ±2^29 px. NaN gives 0.
TEST(CanvasView, PixelsTruncateTowardZeroAndSaturate) {
    CanvasView v; // origin 0, 1 mm per pixel
    EXPECT_EQ(v.pxX(2.7), 2);
    EXPECT_EQ(v.pxX(-2.7), -2);
    EXPECT_EQ(v.pxY(1e300), 1 << 29);
    EXPECT_EQ(v.pxY(-1e300), -(1 << 29));
    EXPECT_EQ(v.pxX(std::nan("")), 0);
}

TEST(CanvasView, GridLinesNeverFallOnTheFrame) {
    struct Case {
        double extent;
        std::vector<double> lines;
    };
    // Lines sit at multiples of 200 that are at least 200 mm from both edges. So 399 has none, 400
    // has only 200, and 900 stops at 600 because 800 is only 100 from the edge. Zero, negative and
    // NaN extents give none.
    for (const Case& c :
         {Case{399, {}}, Case{400, {200}}, Case{600, {200, 400}}, Case{900, {200, 400, 600}},
          Case{0, {}}, Case{-400, {}}, Case{std::nan(""), {}}})
        EXPECT_EQ(gridLinePositions(c.extent), c.lines) << c.extent;
    // A huge extent is capped at 10000 lines.
    EXPECT_EQ(gridLinePositions(1e12).size(), 10000u); // bounded for garbage ranges
}

} // namespace
} // namespace plaquet
