// para.dat: whole blocks or defaults, never a half-read record.
#include "settings/MachineParameters.h"

#include "../platform/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {

// A block assembled byte by byte, independently of the code under test.
std::string block(int32_t columns, int32_t rows, uint32_t present, double workWidth = 1500.0) {
    // Unlike the receiver test's helper, put32 writes the integers in little-endian order byte by
    // byte. The background colour word sits at 80.
    std::string b(96, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(0, 2);      // tile columns
    put32(8, 1280);   // tile width
    std::memcpy(&b[40], &workWidth, 8);
    double h = 1000.0;
    std::memcpy(&b[48], &h, 8);
    put32(80, 0x00FF0000);  // blue background
    put32(84, present);
    put32(88, static_cast<uint32_t>(columns));
    put32(92, static_cast<uint32_t>(rows));
    return b;
}

// Each cell gets a double 10*i at offset 0 and the int32 100+i at offset 44. The test later reads
// that int32 as pxX[3].
std::string cells(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string c(64, '\0');
        double x0 = i * 10.0;
        std::memcpy(&c[0], &x0, 8);
        int32_t pxD = 100 + i;
        std::memcpy(&c[44], &pxD, 4);  // pixel x of corner D
        out += c;
    }
    return out;
}

}  // namespace

// Without a file the defaults are 1200 by 900 with no grid, and projection is unavailable.
TEST(MachineParameters, MissingFileKeepsDefaultsAndClearsProjection) {
    test::TempDir dir;
    MachineParameters m;
    m.load(dir.file("para.dat"));
    EXPECT_DOUBLE_EQ(m.workWidthMm(), 1200.0);
    EXPECT_DOUBLE_EQ(m.workHeightMm(), 900.0);
    EXPECT_FALSE(m.calibration.hasGrid());
    EXPECT_FALSE(m.projectionAvailable);
}

// A short file, a short grid, counts whose product overflows 32 bits (0x10000 squared) or a grid
// beyond 4096 cells (65*64 = 4160) all drop the whole file, so the width returns to 1200. Negative
// counts or zero rows keep the block but not the grid. Bytes after the grid are ignored. Wherever
// no cells remain, both grid counts read 0.
TEST(MachineParameters, FileCases) {
    struct Case {
        const char* name;
        std::string bytes;
        double workWidth;
        size_t cells;
        bool projectionAvailable;
    } cases[] = {
        {"empty file", "", 1200.0, 0, true},
        {"truncated block", block(0, 0, 0).substr(0, 95), 1200.0, 0, true},
        {"block without grid", block(0, 0, 0), 1500.0, 0, true},
        {"grid word set but zero rows", block(3, 0, 1), 1500.0, 0, true},
        {"grid of 2x3", block(2, 3, 1) + cells(6), 1500.0, 6, false},
        {"grid shorter than claimed", block(2, 3, 1) + cells(5), 1200.0, 0, true},
        {"negative counts", block(-2, -3, 1) + cells(6), 1500.0, 0, true},
        {"overflowing counts", block(0x10000, 0x10000, 1) + cells(2), 1200.0, 0, true},
        {"grid beyond the limit", block(65, 64, 1) + cells(65 * 64), 1200.0, 0, true},
        {"extra bytes after the grid", block(1, 1, 1) + cells(1) + "junk", 1500.0, 1, false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        MachineParameters m;
        m.load(dir.write("para.dat", c.bytes));
        EXPECT_DOUBLE_EQ(m.workWidthMm(), c.workWidth) << c.name;
        EXPECT_EQ(m.calibration.grid.size(), c.cells) << c.name;
        EXPECT_EQ(m.projectionAvailable, c.projectionAvailable) << c.name;
        if (c.cells == 0) {
            EXPECT_EQ(m.calibration.block.gridColumns, 0) << c.name;
            EXPECT_EQ(m.calibration.block.gridRows, 0) << c.name;
        }
    }
}

// The block and cell fields land at the offsets the helpers wrote. grid[4] has x0 = 40 and pxX[3]
// = 104. save returns an empty string on success and reproduces the input byte for byte.
TEST(MachineParameters, FieldsAtTheirOffsetsAndByteExactRoundTrip) {
    test::TempDir dir;
    std::string original = block(2, 3, 1) + cells(6);
    MachineParameters m;
    m.load(dir.write("para.dat", original));
    EXPECT_EQ(m.calibration.block.tileColumns, 2);
    EXPECT_EQ(m.calibration.block.tileWidth, 1280);
    EXPECT_EQ(m.calibration.block.backgroundColor, 0x00FF0000u);
    EXPECT_DOUBLE_EQ(m.calibration.grid[4].x0Mm, 40.0);
    EXPECT_EQ(m.calibration.grid[4].pxX[3], 104);
    ASSERT_EQ(m.save(dir.file("copy.dat")), "");
    EXPECT_EQ(dir.read("copy.dat"), original);
}

// A present word set with zero rows loads without a grid. The 96-byte save then has the present,
// column and row words zeroed.
TEST(MachineParameters, SavingWithoutGridClearsTheGridWords) {
    test::TempDir dir;
    MachineParameters m;
    m.load(dir.write("para.dat", block(3, 0, 1)));
    ASSERT_EQ(m.save(dir.file("out.dat")), "");
    std::string out = dir.read("out.dat");
    ASSERT_EQ(out.size(), 96u);
    EXPECT_EQ(out.substr(84, 12), std::string(12, '\0'));
}
