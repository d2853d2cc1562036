// Calibration blocks from the companion: applied whole, or refused with
// nothing changed.
#include "settings/CompanionReceiver.h"

#include "../platform/TempDir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {

// A block assembled byte by byte, independently of the code under test.
std::string block(int32_t columns, int32_t rows, uint32_t present, double workWidth = 1600.0,
                  int32_t tileWidth = 1920) {
    // The block is 96 zero bytes with these fields: tile count at 0, tile width at 8, work width
    // and height as doubles at 40 and 48, the grid-present word at 84, and grid columns and rows
    // at 88 and 92. memcpy stores them in host byte order.
    std::string b(96, '\0');
    auto put = [&](size_t at, const void* v, size_t n) { std::memcpy(&b[at], v, n); };
    int32_t tiles = 2;
    put(0, &tiles, 4);
    put(8, &tileWidth, 4);
    double h = 1100.0;
    put(40, &workWidth, 8);
    put(48, &h, 8);
    put(84, &present, 4);
    put(88, &columns, 4);
    put(92, &rows, 4);
    return b;
}

// Each cell is 64 bytes with only the double at offset 16 set, to 100 times its one-based
// position. Cell index 5 therefore holds 600.
std::string cells(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string c(64, '\0');
        double x1 = 100.0 * (i + 1);
        std::memcpy(&c[16], &x1, 8);
        out += c;
    }
    return out;
}

// Members are built in declaration order, so dir and machine exist before receiver takes the
// machine and a path inside dir. The constructor stores and loads a one-cell block of width 1200,
// giving every test the same starting file and machine state.
struct Fixture {
    test::TempDir dir;
    MachineParameters machine;
    std::string original = block(1, 1, 1, 1200.0) + cells(1);
    std::vector<std::string> logged;
    std::vector<CalibrationUpdate> updates;
    CompanionReceiver receiver{machine, dir.file("para.dat")};

    Fixture() {
        machine.load(dir.write("para.dat", original));
        receiver.onLog = [this](const std::string& l) { logged.push_back(l); };
        receiver.onCalibration = [this](const CalibrationUpdate& u) { updates.push_back(u); };
    }
};

} // namespace

// Each case gets a fresh fixture with projection switched off. It then checks that handle returns
// 0, para.dat is byte-identical, the width stays 1200, one cell remains, no update is sent, and
// exactly one logged line contains the reason. The 100x100 grid fails on the 4096-cell limit even
// though only two cells follow. A zero present word counts as zero announced cells.
TEST(CompanionReceiver, MalformedBlocksAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason; // part of the logged line
    } cases[] = {
        {"shorter than a block", block(0, 0, 0).substr(0, 95), "too short"},
        {"longer than any grid we hold", block(0, 0, 0) + std::string(300000, '\0'), "too long"},
        {"negative grid count", block(-2, 3, 1) + cells(6), "negative grid columns"},
        {"negative tile width", block(0, 0, 0, 1600.0, -1), "negative tile width"},
        {"grid claims more cells than sent", block(2, 3, 1) + cells(5), "announces 6 grid cells"},
        {"more cells than the grid claims", block(2, 2, 1) + cells(5), "announces 4 grid cells"},
        {"cells after a block without grid", block(2, 2, 0) + cells(4), "announces 0 grid cells"},
        {"grid beyond the cell limit", block(100, 100, 1) + cells(2), "at most 4096"},
        {"work width not a number", block(0, 0, 0, std::nan("")), "work area"},
        {"work width zero", block(0, 0, 0, 0.0), "work area"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.machine.projectionAvailable = false;
        EXPECT_EQ(f.receiver.handle(kCompanionCalibration, c.bytes), 0) << c.name;
        EXPECT_EQ(f.dir.read("para.dat"), f.original) << c.name;
        EXPECT_DOUBLE_EQ(f.machine.workWidthMm(), 1200.0) << c.name;
        EXPECT_EQ(f.machine.calibration.grid.size(), 1u) << c.name;
        EXPECT_FALSE(f.machine.projectionAvailable) << c.name;
        EXPECT_TRUE(f.updates.empty()) << c.name;
        ASSERT_EQ(f.logged.size(), 1u) << c.name;
        EXPECT_NE(f.logged[0].find(c.reason), std::string::npos) << c.name << ": " << f.logged[0];
    }
}

// A present word of 7 counts as a grid, so any nonzero value will do. 3 by 2 gives the 6 cells
// sent. The file is stored byte for byte, and the update carries the block's work size.
TEST(CompanionReceiver, GridBlockLandsInParaDatAndEnablesProjection) {
    Fixture f;
    f.machine.projectionAvailable = false; // as after loading a para.dat with a grid
    std::string message = block(3, 2, 7) + cells(6);
    EXPECT_EQ(f.receiver.handle(kCompanionCalibration, message), 1);
    EXPECT_EQ(f.dir.read("para.dat"), message) << "stored as received";
    EXPECT_TRUE(f.machine.projectionAvailable);
    EXPECT_DOUBLE_EQ(f.machine.calibration.grid[5].x1Mm, 600.0);
    ASSERT_EQ(f.updates.size(), 1u);
    EXPECT_DOUBLE_EQ(f.updates[0].workWidthMm, 1600.0);
    EXPECT_DOUBLE_EQ(f.updates[0].workHeightMm, 1100.0);
    EXPECT_TRUE(f.updates[0].showProjector);
    EXPECT_EQ(f.updates[0].showProjectionTextId, 100029);
    EXPECT_EQ(f.updates[0].saveError, "");
    EXPECT_TRUE(f.logged.empty());
}

// The block says 3 columns but 0 rows, so no grid results. Before saving, the present, column and
// row words (bytes 84 to 95) are zeroed. Projection stays off, and the update names a different
// text id from the grid case.
TEST(CompanionReceiver, BlockWithoutGridClearsTheGridWordsBeforeSaving) {
    Fixture f;
    f.machine.projectionAvailable = false;
    EXPECT_EQ(f.receiver.handle(kCompanionCalibration, block(3, 0, 1)), 1);
    std::string saved = f.dir.read("para.dat");
    ASSERT_EQ(saved.size(), 96u);
    EXPECT_EQ(saved.substr(84, 12), std::string(12, '\0'));
    EXPECT_FALSE(f.machine.calibration.hasGrid());
    EXPECT_FALSE(f.machine.projectionAvailable) << "only a grid makes projection available";
    ASSERT_EQ(f.updates.size(), 1u);
    EXPECT_FALSE(f.updates[0].showProjector);
    EXPECT_EQ(f.updates[0].showProjectionTextId, 100028);
}

// Only kCompanionCalibration is handled. Other types return 0, log nothing and leave width 1200.
TEST(CompanionReceiver, OtherTypesAreIgnoredAndAFailedSaveIsReported) {
    Fixture f;
    for (uint32_t type : {0u, 2u, 20u, 21u, 0xFFFFFFFFu})
        EXPECT_EQ(f.receiver.handle(type, block(1, 1, 1, 999.0) + cells(1)), 0) << type;
    EXPECT_DOUBLE_EQ(f.machine.workWidthMm(), 1200.0);
    EXPECT_TRUE(f.logged.empty());

    // A second receiver shares f.machine but writes into a folder that does not exist. handle
    // still returns 1 and applies the block's default width 1600. The failed save only produces a
    // log line.
    CompanionReceiver nowhere(f.machine, f.dir.file("missing/para.dat"));
    std::string error;
    nowhere.onLog = [&](const std::string& l) { error = l; };
    EXPECT_EQ(nowhere.handle(kCompanionCalibration, block(0, 0, 0)), 1);
    EXPECT_DOUBLE_EQ(f.machine.workWidthMm(), 1600.0) << "the block is still used";
    EXPECT_NE(error.find("para.dat was not written"), std::string::npos) << error;
}
