// The program's side of the companion link against a real plaquet-companion
// process: the start-up exchange, exports, refused blocks, and a companion
// that goes away.
#include "settings/CompanionReceiver.h"
#include "io/core/CompanionExport.h"
#include "platform/CompanionPeer.h"

#include "../model/RingFixtures.h"
#include "../platform/TempDir.h"
#include "SimulatorProcess.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace plaquet;
using plaquet::test::Simulator;
using namespace std::chrono_literals;

namespace {

// The program side: para.dat in its own folder, the receiver on the link.
struct Program {
    // The members are built in declaration order, so paraDat and machine exist before the receiver
    // is given them. Each block the peer receives goes to the receiver with its type and body, and
    // each line the receiver logs is collected.
    explicit Program(const test::TempDir& dir)
        : paraDat(dir.file("para.dat")), receiver(machine, paraDat),
          peer(dir.file(kCompanionSocketName)) {
        // Loading before any para.dat exists leaves projection unavailable. The first test checks
        // this.
        machine.load(paraDat);
        // Whatever the receiver returns for a block is what the peer hands back as that block's
        // outcome.
        peer.setHandler([this](uint32_t t, std::string_view b) { return receiver.handle(t, b); });
        receiver.onLog = [this](const std::string& l) { logged.push_back(l); };
        // This timeout bounds each wait on the companion, so a silent companion fails the test
        // instead of hanging it.
        peer.setTimeout(5s);
    }
    // The export code only needs to find a companion and learn whether a block was delivered, so
    // send is reduced to delivered().
    CompanionPort port() {
        return {[this] { return peer.find(); },
                [this](uint32_t t, std::string_view b) { return peer.send(t, b).delivered(); }};
    }
    std::string paraDat;
    MachineParameters machine;
    CompanionReceiver receiver;
    CompanionPeer peer;
    std::vector<std::string> logged;
};

// Three 40 mm squares with sizes 38, 39 and 38 are placed at x = 0, 60 and 120, with y = 10. The
// third piece's box is therefore 120, 10, 160, 50.
Project threePieces() {
    Project p;
    DrawingRecord d;
    const char* sizes[] = {"38", "39", "38"};
    const char* names[] = {"vamp", "quarter", "tongue"};
    for (int i = 0; i < 3; ++i) {
        d.pieces.push_back(test::squarePiece(names[i], 40));
        d.counts.push_back(PieceCount::withDefaults(names[i], sizes[i]));
    }
    d.rebuildWorkingPieces();
    p.drawings.push_back(d);
    for (int i = 0; i < 3; ++i) {
        p.placed.add(PlacedPiece::make(d.pieces[i], 0, i, 1));
        p.placed[i].moveBy(60.0 * i, 10);
    }
    return p;
}

// The announcement body is four zero bytes.
std::string announcement() {
    return std::string(4, '\0');
}

// Polls up to 500 times, 10 ms apart, which is about five seconds. The sleep sits in the loop
// step, so the first check is immediate.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i, std::this_thread::sleep_for(10ms))
        if (done())
            return true;
    return false;
}

} // namespace

// A grid of 4 x 3 gives 12 cells. para.dat is therefore a 96-byte header plus 12 cells of 64 bytes
// each, 864 bytes in all.
TEST(CompanionProcess, AnnouncementIsAnsweredWithABlockThatLandsInParaDat) {
    test::TempDir dir;
    Simulator sim(dir,
                  {"--work", "1500x1000", "--grid", "4x3", "--tiles", "2x1", "--keystone", "0.1"});
    Program program(dir);
    EXPECT_FALSE(program.machine.projectionAvailable) << "no para.dat yet";

    SendResult r = program.peer.send(kCompanionAnnounce, announcement());
    ASSERT_TRUE(r.delivered()) << sendStatusName(r.status) << "\n" << sim.log_();
    // The block arrived while the announcement was waiting for its result.
    EXPECT_EQ(dir.read("para.dat").size(), 96u + 12 * 64);
    EXPECT_DOUBLE_EQ(program.machine.workWidthMm(), 1500.0);
    EXPECT_EQ(program.machine.calibration.block.tileColumns, 2);
    EXPECT_TRUE(program.machine.projectionAvailable);
    const CalibrationCell& topLeft = program.machine.calibration.grid[0];
    EXPECT_GT(topLeft.pxX[0], 0) << "keystone narrows the top edge";
    EXPECT_EQ(program.machine.calibration.grid[11].pxX[3], 2048) << "bottom right corner";

    // Sent again on request; handled when the program looks at its link.
    std::filesystem::remove(dir.file("para.dat"));
    // SIGUSR1 makes the companion send its block again without being asked over the link. Nothing
    // lands until poll sees the channel readable and pump handles the block.
    sim.signal(SIGUSR1);
    pollfd p{program.peer.channel()->fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    ASSERT_TRUE(waitFor([&] {
        program.peer.pump();
        return std::filesystem::exists(dir.file("para.dat"));
    }));
    EXPECT_EQ(dir.read("para.dat").size(), 96u + 12 * 64);
    EXPECT_TRUE(waitFor([&] {
        std::string log = sim.log_();
        // The first and last places of "applied" differ only when the companion logged it at least
        // twice, once per block.
        return log.find("applied") != log.rfind("applied");
    })) << sim.log_();
}

// The first export, with the first flag set, arrives as type 22 and is logged as export-and-cut.
// The second, with the third flag set, arrives as type 21. Files are numbered 0001 and 0002 in the
// order they came.
TEST(CompanionProcess, LayoutsAndCrossesAreWrittenByTheCompanion) {
    test::TempDir dir;
    Simulator sim(dir, {});
    Program program(dir);
    Project project = threePieces();

    ExportOutcome o =
        exportLayout(project, {true, false, false, LabelGrouping::BySize}, program.port());
    ASSERT_EQ(o.status, ExportOutcome::Status::Sent) << sim.log_();
    EXPECT_FALSE(o.minimiseMainWindow);
    o = exportLayout(project, {false, false, true, LabelGrouping::BySize}, program.port());
    ASSERT_EQ(o.status, ExportOutcome::Status::Sent);

    auto layout = nlohmann::json::parse(dir.read("out/layout-0001.json"));
    EXPECT_EQ(layout["type"], 22);
    ASSERT_EQ(layout["pieces"].size(), 3u);
    std::vector<std::string> third;
    for (const auto& piece : layout["pieces"])
        third.push_back(piece["label"][2]);
    EXPECT_EQ(third, (std::vector<std::string>{"38:1", "39:2", "38:1"}));
    EXPECT_EQ(layout["pieces"][1]["name"], "quarter");
    EXPECT_EQ(layout["pieces"][2]["box"], nlohmann::json({120.0, 10.0, 160.0, 50.0}));
    EXPECT_NE(dir.read("out/layout-0001.svg").find("<path"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(dir.read("out/layout-0002.json"))["type"], 21);

    CalibrationCrosses crosses;
    // The nine crosses form a 3 x 3 grid. The last, i = 8, is at (100 + 400 * 2, 100 + 300 * 2) =
    // (900, 700).
    for (size_t i = 0; i < 9; ++i)
        crosses[i] = {100.0 + 400 * (i % 3), 100.0 + 300 * (i / 3)};
    EXPECT_TRUE(sendCalibrationCrosses(crosses, program.port()));
    auto c = nlohmann::json::parse(dir.read("out/crosses-0001.json"));
    EXPECT_EQ(c["crosses"][8], nlohmann::json({900.0, 700.0}));

    std::string log = sim.log_();
    for (const char* line : {"recv 22 export-and-cut", "recv 21 export", "recv 23 crosses"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// A companion started again on the same folder numbers on after the files of
// its last run instead of writing over them.
TEST(CompanionProcess, ALaterRunNumbersOnAfterTheFilesOfTheLastOne) {
    // The numbered files from the last run are 0001 in JSON and 0007 in SVG, and layout-notes.txt
    // has no number. The next layout must be 0008, and the old 0001 is left as it was.
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("out"));
    dir.write("out/layout-0001.json", "last run");
    dir.write("out/layout-0007.svg", "last run");
    dir.write("out/layout-notes.txt", "not a layout");
    Simulator sim(dir, {});
    Program program(dir);
    Project project = threePieces();
    ASSERT_EQ(exportLayout(project, {false, false, false, LabelGrouping::BySize}, program.port()).status,
              ExportOutcome::Status::Sent)
        << sim.log_();
    EXPECT_EQ(nlohmann::json::parse(dir.read("out/layout-0008.json"))["type"], 21);
    EXPECT_EQ(dir.read("out/layout-0001.json"), "last run");
}

TEST(CompanionProcess, MalformedBlocksAreRefusedWithoutChange) {
    test::TempDir dir;
    {
        // A good 2 x 2 run first writes a para.dat of 96 + 4 * 64 = 352 bytes. Each bad case is
        // compared with it.
        Simulator good(dir, {"--grid", "2x2"});
        Program program(dir);
        ASSERT_TRUE(program.peer.send(kCompanionAnnounce, announcement()).delivered());
    }
    const std::string original = dir.read("para.dat");
    ASSERT_EQ(original.size(), 96u + 4 * 64);

    std::string block = original.substr(0, 96);
    // The header's column and row counts are the 32-bit values at bytes 88 and 92, copied in the
    // machine's byte order.
    auto withCounts = [&](int32_t columns, int32_t rows) {
        std::string b = block;
        std::memcpy(&b[88], &columns, 4);
        std::memcpy(&b[92], &rows, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short", original.substr(0, 80)},
        {"long", original + std::string(64, '\0')},
        {"negative counts", withCounts(-2, -2) + original.substr(96)},
        {"grid claiming more cells than sent", withCounts(3, 2) + original.substr(96)},
    };
    // Each case covers one way a block can be wrong: too short, too long, negative counts, or 3 x
    // 2 = 6 claimed cells where only 4 are sent. The announcement is still delivered, but
    // para.dat, the four-cell grid and the one logged line stay as they were, and the companion's
    // last result reads "refused".
    for (const auto& c : cases) {
        std::string file =
            dir.write(std::string("bad-") + std::to_string(&c - cases) + ".dat", c.bytes);
        Simulator sim(dir, {"--para", file});
        Program program(dir);
        SendResult r = program.peer.send(kCompanionAnnounce, announcement());
        EXPECT_TRUE(r.delivered()) << c.name;
        EXPECT_EQ(dir.read("para.dat"), original) << c.name;
        EXPECT_EQ(program.machine.calibration.grid.size(), 4u) << c.name;
        EXPECT_EQ(program.logged.size(), 1u) << c.name;
        sim.stop();
        std::string log = sim.log_();
        EXPECT_NE(log.rfind("result 0 refused"), std::string::npos) << c.name << "\n" << log;
    }
}

// The companion is stopped right after being found, so the send fails. The project must be
// unchanged and the peer must forget the companion. The next export then finds none, until a new
// simulator is started and the export marks all three pieces.
TEST(CompanionProcess, CompanionGoneBetweenFindAndSend) {
    test::TempDir dir;
    auto sim = std::make_unique<Simulator>(dir, std::vector<std::string>{});
    Program program(dir);
    Project project = threePieces();
    const Project before = project;

    CompanionPort port = program.port();
    CompanionPort dying = port;
    dying.find = [&] {
        bool found = port.find();
        sim->stop(); // gone right after it was found
        return found;
    };
    ExportOutcome o = exportLayout(project, {false, true, true, LabelGrouping::BySize}, dying);
    EXPECT_EQ(o.status, ExportOutcome::Status::SendFailed);
    EXPECT_FALSE(o.minimiseMainWindow);
    EXPECT_EQ(project, before) << "no exported marks without a delivered layout";
    EXPECT_FALSE(program.peer.isKnown());

    EXPECT_EQ(exportLayout(project, {false, true, true, LabelGrouping::BySize}, port).status,
              ExportOutcome::Status::NoCompanion);

    // A companion started later is found at the next export.
    sim = std::make_unique<Simulator>(dir, std::vector<std::string>{});
    o = exportLayout(project, {false, true, true, LabelGrouping::BySize}, port);
    EXPECT_EQ(o.status, ExportOutcome::Status::Sent);
    EXPECT_EQ(o.piecesMarked, 3u);
}
