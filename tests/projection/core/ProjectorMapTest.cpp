// The grid mapping: cells, extrapolation, straddling cells, degenerate cells,
// tiles, and the fast cell search against the plain scan.
#include "projection/core/ProjectorMap.h"
#include "tests/projection/GridFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace plaquet {
namespace {

CalibrationCell cell(double x0, double y0, double x1, double y1, std::array<int32_t, 4> xs,
                     std::array<int32_t, 4> ys) {
    CalibrationCell c;
    c.x0Mm = x0;
    c.y0Mm = y0;
    c.x1Mm = x1;
    c.y1Mm = y1;
    c.pxX = xs;
    c.pxY = ys;
    return c;
}

ProjectorCalibrationData oneTile(std::vector<CalibrationCell> cells, int columns, int rows) {
    ProjectorCalibrationData d;
    d.block.tileColumns = 1;
    d.block.tileRows = 1;
    d.block.gridPresent = 1;
    d.block.gridColumns = columns;
    d.block.gridRows = rows;
    d.grid = std::move(cells);
    return d;
}

// Two 100 x 100 mm cells side by side at 2 px per mm on one projector.
ProjectorCalibrationData twoCells() {
    return oneTile({cell(0, 0, 100, 100, {0, 200, 0, 200}, {0, 0, 200, 200}),
                    cell(100, 0, 200, 100, {200, 400, 200, 400}, {0, 0, 200, 200})},
                   2, 1);
}

TEST(ProjectorMap, MapsThroughCellsAndExtrapolatesOutside) {
    const ProjectorMap map(twoCells());
    struct Case {
        const char* what;
        double x, y;
        std::optional<ProjectorPx> px;
    } cases[] = {
        {"inside the first cell", 50, 25, ProjectorPx{100, 50}},
        {"inside the second cell", 150.2, 99.9, ProjectorPx{300, 200}},   // 300.4 -> 300, 199.8 -> 200
        {"on the shared edge: first cell", 100, 10, ProjectorPx{200, 20}},
        {"10 mm right of the grid: last column", 210, 50, ProjectorPx{420, 100}},
        {"below the grid: last row", 50, 130, ProjectorPx{100, 260}},
        {"left of the grid: first cell", -10, 50, ProjectorPx{-20 + 1, 100}}, // -19.5 cut toward zero
        {"not a number", std::nan(""), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.map(c.x, c.y), c.px) << c.what;
        EXPECT_EQ(map.mapByScan(c.x, c.y), c.px) << c.what;
    }
}

TEST(ProjectorMap, OffsetsAreAddedBeforeAndAfter) {
    ProjectorCalibrationData d = twoCells();
    d.block.offsetXMm = 10;
    d.block.offsetYMm = -5;
    d.block.offsetXPx = 3;
    d.block.offsetYPx = -7;
    const ProjectorMap map(d);
    EXPECT_EQ(map.mapWithOffsets(40, 30), (ProjectorPx{100 + 3, 50 - 7}));
}

TEST(ProjectorMap, NoGridMapsNothing) {
    ProjectorCalibrationData d;
    EXPECT_FALSE(ProjectorMap(d).map(10, 10));
    d = twoCells();
    d.block.gridRows = 0; // counts that do not match the cells: no grid
    EXPECT_FALSE(ProjectorMap(d).map(10, 10));
}

TEST(ProjectorMap, DegenerateCellFailsAndTheScanGoesOn) {
    // The first cell's corners are collinear (its interpolation lines are
    // parallel); the point qualifies for it first and then for the cell
    // below it, which maps it.
    ProjectorCalibrationData d =
        oneTile({cell(0, 0, 100, 100, {0, 0, 0, 0}, {0, 0, 0, 0}),
                 cell(0, 100, 100, 200, {0, 200, 0, 200}, {200, 200, 400, 400})},
                1, 2);
    const ProjectorMap map(d);
    EXPECT_FALSE(mapWithCell(d.grid[0], 50, 50));
    // Extrapolated from the lower cell: y = 50 mm lies 50 mm above it.
    EXPECT_EQ(map.map(50, 50), (ProjectorPx{100, 100}));
    EXPECT_EQ(map.mapByScan(50, 50), (ProjectorPx{100, 100}));
    // A cell without width in mm fails as well (no division by zero).
    EXPECT_FALSE(mapWithCell(cell(5, 0, 5, 10, {0, 10, 0, 10}, {0, 0, 10, 10}), 5, 5));
}

TEST(ProjectorMap, TheCellMappingIsTheIntersectionOfItsTwoLines) {
    // The mapping works the intersection out as the bilinear point, without
    // divisions; on random quadrilaterals and points, inside the cell and
    // far outside it, it gives the intersection's pixel but where that lies
    // within rounding of a half pixel.
    std::mt19937 rng(25);
    std::uniform_real_distribution<double> corner(-40, 40), mm(-300, 400);
    int compared = 0, ties = 0;
    for (int k = 0; k < 2000; ++k) {
        const CalibrationCell c =
            cell(0, 0, 100, 80,
                 {int32_t(corner(rng)), int32_t(500 + corner(rng)), int32_t(corner(rng)), int32_t(500 + corner(rng))},
                 {int32_t(corner(rng)), int32_t(corner(rng)), int32_t(400 + corner(rng)), int32_t(400 + corner(rng))});
        for (int i = 0; i < 50; ++i) {
            const double x = mm(rng), y = mm(rng);
            const auto fast = mapWithCell(c, x, y), reference = mapWithCellByIntersection(c, x, y);
            ASSERT_EQ(fast.has_value(), reference.has_value()) << x << " " << y;
            if (!fast)
                continue;
            ++compared;
            if (*fast == *reference)
                continue;
            // The exact bilinear point, to tell a tie from a wrong answer.
            const long double fx = x / 100.0L, fy = y / 80.0L;
            auto exact = [&](const std::array<int32_t, 4>& p) {
                return p[0] + fx * (p[1] - p[0]) + fy * (p[2] - p[0]) + fx * fy * (p[0] - p[1] - p[2] + p[3]) + 0.5L;
            };
            const long double ex = exact(c.pxX), ey = exact(c.pxY);
            const bool tie = std::fabs(ex - std::round(ex)) < 1e-6L || std::fabs(ey - std::round(ey)) < 1e-6L;
            EXPECT_TRUE(tie) << x << " " << y;
            ties += tie;
        }
    }
    EXPECT_GT(compared, 90000);
    EXPECT_LT(ties, compared / 1000);
}

TEST(ProjectorMap, TileIndexRule) {
    struct Case {
        int px, count, size, tile;
    } cases[] = {{0, 2, 1920, 0},    {1919, 2, 1920, 0}, {1920, 2, 1920, 1},
                 {5000, 2, 1920, 1}, {-5, 2, 1920, 0},   {3000, 1, 1920, 0},
                 {10, 0, 1920, -1},  {10, -2, 1920, -3}, {3839, 2, 1920, 1},
                 {1279, 3, 1280, 0}, {1280, 3, 1280, 1}, {2559, 3, 1280, 1},
                 {2560, 4, 1280, 2}, {9999, 4, 1280, 3}, {6399, 6, 1280, 4},
                 {9999, 6, 1280, 5}, {10, 2, 0, 1},      {2147483647, 4, 1000000000, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(tileIndex(c.px, c.count, c.size), c.tile) << c.px << " " << c.count;
}

// Two projectors of 100 px side by side, three 10 mm cells in a row; the
// middle one spans pixels 90..110 and so straddles the two projectors.
ProjectorCalibrationData straddling(std::array<int32_t, 4> leftXs, std::array<int32_t, 4> rightXs) {
    ProjectorCalibrationData d;
    d.block.tileColumns = 2;
    d.block.tileRows = 1;
    d.block.tileWidth = 100;
    d.block.tileHeight = 100;
    d.block.gridPresent = 1;
    d.block.gridColumns = 3;
    d.block.gridRows = 1;
    const std::array<int32_t, 4> ys{0, 0, 90, 90};
    d.grid = {cell(0, 0, 10, 10, leftXs, ys), cell(10, 0, 20, 10, {90, 110, 90, 110}, ys),
              cell(20, 0, 30, 10, rightXs, ys)};
    return d;
}

TEST(ProjectorMap, StraddlingCellUsesANeighbourWhoseResultStaysInItsTile) {
    struct Case {
        const char* what;
        std::array<int32_t, 4> leftXs, rightXs;
        double x;
        int px;
    } cases[] = {
        // 94 px over 10 mm: 10.5 mm gives 98.7 -> 99, still the left tile.
        {"left neighbour", {0, 94, 0, 94}, {120, 130, 120, 130}, 10.5, 99},
        // 9 px per mm: 12 mm gives 108, past the left tile; the right
        // neighbour (1 px per mm from 120 at 20 mm) gives 112 in its tile.
        {"right neighbour", {0, 90, 0, 90}, {120, 130, 120, 130}, 12, 112},
        // Right neighbour at 10 px per mm from 100: 12 mm gives 20, out of
        // its tile too; the scan goes on to that cell itself (it qualifies as
        // well and lies in one tile) and extrapolates to 20.
        {"neither: next cell", {0, 90, 0, 90}, {100, 200, 100, 200}, 12, 20},
    };
    for (const Case& c : cases) {
        const ProjectorMap map(straddling(c.leftXs, c.rightXs));
        EXPECT_EQ(map.map(c.x, 5), (ProjectorPx{c.px, 45})) << c.what;
        EXPECT_EQ(map.mapByScan(c.x, 5), (ProjectorPx{c.px, 45})) << c.what;
    }
}

// The fast search against the scan, point by point, on grids whose cells
// are regular, keystoned, jittered, and with edges that differ cell by cell.
TEST(ProjectorMap, FastSearchEqualsTheScan) {
    using testgrid::GridSpec;
    std::vector<std::pair<const char*, ProjectorCalibrationData>> grids;
    grids.push_back({"regular one tile", testgrid::makeGrid(GridSpec{})});
    GridSpec two;
    two.tileColumns = 2;
    two.tileWidth = 1920;
    two.tileHeight = 1080;
    two.columns = 40;
    two.rows = 30;
    two.keystone = 0.08;
    grids.push_back({"keystoned two tiles 40x30", testgrid::makeGrid(two)});
    GridSpec irregular = two;
    irregular.jitterPx = 6;
    irregular.edgeJitter = 0.4;
    irregular.seed = 7;
    grids.push_back({"irregular two tiles", testgrid::makeGrid(irregular)});
    // Cells whose right and bottom edges differ within a row and a column,
    // some of them degenerate.
    ProjectorCalibrationData ragged = testgrid::makeGrid(irregular);
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> shift(-25, 25);
    for (size_t i = 0; i < ragged.grid.size(); ++i) {
        ragged.grid[i].x1Mm += shift(rng);
        ragged.grid[i].y1Mm += shift(rng);
        if (i % 97 == 0)
            ragged.grid[i].pxX = {5, 5, 5, 5};
    }
    grids.push_back({"ragged edges", ragged});
    GridSpec big = two;
    big.columns = 64;
    big.rows = 64;
    big.seed = 3;
    big.jitterPx = 2;
    grids.push_back({"64x64", testgrid::makeGrid(big)});

    std::mt19937 pick(20261214);
    for (const auto& [name, data] : grids) {
        const ProjectorMap map(data);
        std::uniform_real_distribution<double> xs(-100, data.block.workWidthMm + 100);
        std::uniform_real_distribution<double> ys(-100, data.block.workHeightMm + 100);
        int mapped = 0;
        for (int i = 0; i < 20000; ++i) {
            const double x = xs(pick), y = ys(pick);
            const auto fast = map.map(x, y);
            const auto scan = map.mapByScan(x, y);
            ASSERT_EQ(fast, scan) << name << " at " << x << ", " << y;
            mapped += fast.has_value();
        }
        // A walk of small steps with the hint carried from point to point, as
        // the contour tracer does.
        ProjectorMap::Hint hint;
        double wx = 0, wy = 0;
        std::uniform_real_distribution<double> step(-4, 4);
        for (int i = 0; i < 20000; ++i) {
            wx = std::clamp(wx + step(pick), -100.0, data.block.workWidthMm + 100);
            wy = std::clamp(wy + step(pick), -100.0, data.block.workHeightMm + 100);
            ASSERT_EQ(map.map(wx, wy, &hint), map.mapByScan(wx, wy)) << name << " walk at " << wx << ", " << wy;
        }
        // Points on the cell edges themselves.
        for (const CalibrationCell& c : data.grid) {
            ASSERT_EQ(map.map(c.x1Mm, c.y1Mm), map.mapByScan(c.x1Mm, c.y1Mm)) << name;
            ASSERT_EQ(map.map(c.x0Mm, c.y1Mm), map.mapByScan(c.x0Mm, c.y1Mm)) << name;
        }
        EXPECT_GT(mapped, 10000) << name;
    }
}

} // namespace
} // namespace plaquet
