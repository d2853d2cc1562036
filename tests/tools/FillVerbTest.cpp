// plaquet-tool fill: a small hide filled and its result file read back and
// checked; a strip's density; wrong or unreadable input refused with one line;
// a saved project filled and saved, and left as it was when it cannot be.
#include "io/core/HideFile.h"
#include "nesting/core/LayoutCheck.h"
#include "nesting/core/NestInstance.h"
#include "tools/common/SamplePieces.h"
#include "workspace/core/ProjectFill.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace plaquet::nesting;

// The tool's exit status and its standard output and error, merged.
struct ToolRun {
    int status = 0;
    std::string out;
};

struct FillVerb : ::testing::Test {
    // The process id keeps the folders of parallel test processes apart.
    fs::path dir = fs::temp_directory_path() / ("plaquet-fill-test-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // The command runs through the shell with stderr joined to stdout, so refusals land in out.
    // The exit code is taken from pclose's wait status.
    ToolRun run(const std::string& args) {
        const std::string cmd =
            std::string(PLAQUET_BIN_DIR) + "/plaquet-tool fill " + args + " 2>&1";
        ToolRun r;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        r.status = WEXITSTATUS(pclose(p));
        return r;
    }
    std::string write(const char* name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
};

// One piece, Vamp, is already placed. Tab is wanted 20 times per foot, which gives the 40 pieces
// the summary must report as of_pieces.
const char* kHide = R"({"gap_mm": 2,
  "hide": {"outline": [[0,0],[400,0],[420,200],[0,260]]},
  "defects": [{"kind": "scar", "outline": [[150,100],[170,100],[170,140],[150,140]]}],
  "placed": [{"name": "Vamp", "foot": "L", "outline": [[10,10],[120,10],[120,80],[10,80]]}],
  "remaining": [{"name": "Tab", "outline_L": [[0,0],[60,0],[60,25],[30,35],[0,25]],
                 "rotations_deg": [0, 180], "quantity": {"L": 20, "R": 20}}]})";

// The one-line summary printed on stdout is JSON. The result file is read back against the same
// instance. It must hold as many pieces as the summary claims and must pass checkLayout.
TEST_F(FillVerb, FillsAHideAndWritesAResultThatChecks) {
    const std::string in = write("hide.json", kHide);
    const std::string out = (dir / "result.json").string();
    const ToolRun r = run(in + " --seconds 300 --threads 2 --rounds 2 --seed 3 --out " + out);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_TRUE(summary["valid"].get<bool>());
    EXPECT_GT(summary["placed_pieces"].get<int>(), 10);
    EXPECT_EQ(summary["of_pieces"].get<int>(), 40);

    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    const auto problem = readInstance(kHide);
    ASSERT_TRUE(problem);
    const auto layout = readResult(*problem, text.str());
    ASSERT_TRUE(layout);
    EXPECT_EQ(static_cast<int>(layout->size()), summary["placed_pieces"].get<int>());
    EXPECT_TRUE(checkLayout(*problem, *layout).feasible);
}

// A strip 20 high holds six L-shaped items, each allowed four orientations. All six must be
// placed, at a density above 0.3 and at most 1.
TEST_F(FillVerb, PacksAStrip) {
    const std::string in = write("strip.json", R"({"name": "t", "strip_height": 20, "items": [
        {"id": 0, "demand": 6, "allowed_orientations": [0, 90, 180, 270],
         "shape": {"type": "simple_polygon", "data": [[0,0],[8,0],[8,3],[3,3],[3,8],[0,8]]}}]})");
    const ToolRun r = run(in + " --strip --seconds 300 --rounds 3 --threads 1");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["placed_pieces"].get<int>(), 6);
    EXPECT_GT(summary["density"].get<double>(), 0.3);
    EXPECT_LE(summary["density"].get<double>(), 1.0);
}

// Every refusal must exit with 1 and print exactly one line containing the expected words. The
// broken hide has only two outline points.
TEST_F(FillVerb, RefusesBadInput) {
    const std::string hide = write("hide.json", kHide);
    const std::string broken = write("broken.json", R"({"hide": {"outline": [[0,0],[1,0]]}})");
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"", "usage"},
        {(dir / "missing.json").string(), "cannot open"},
        {broken, "3 to 100000 points"},
        {hide + " --strip", "a hide instance"},
        {hide + " --seconds -1", "--seconds"},
        {hide + " --threads", "needs a value"},
        {hide + " --project p.plq", "--project"},
        {hide + " --fast", "unknown option"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << " -> " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

// Reads the whole file as bytes. A file that cannot be opened yields an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// There are two pieces, each wanted twice per foot, so eight in all. One Vamp is placed and
// counted as a completed left before the fill. The fill must add the other seven, leave the
// hand-placed piece where it was, and count every foot as completed.
TEST_F(FillVerb, FillsASavedProjectAndSavesIt) {
    // Two pieces, two per foot each, one placed by hand beforehand.
    plaquet::Project project;
    project.drawings.push_back(plaquet::sample::drawing(
        "/models/small.dxf", {{"Vamp", 220, 140}, {"Tab", 60, 40}}));
    for (plaquet::PieceCount& c : project.drawings[0].counts) {
        c.setLeftPlanned(2);
        c.setRightPlanned(2);
    }
    plaquet::PieceNode full = project.drawings[0].pieces[0];
    project.placed.add(plaquet::PlacedPiece::make(full, 0, 0, 1));
    project.drawings[0].counts[0].setLeftCompleted(1);
    const std::string path = (dir / "small.plq").string();
    // An empty string from writeProjectWithHide means the project and its hide were saved.
    ASSERT_EQ(plaquet::writeProjectWithHide(path, project, true), "");

    const ToolRun r = run("--project " + path + " --seconds 2 --threads 1 --rounds 1");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["added"].get<int>(), 7);
    plaquet::Project filled;
    std::string note;
    ASSERT_EQ(plaquet::readProjectWithHide(path, true, filled, note), "");
    ASSERT_EQ(filled.placed.size(), 8u);
    EXPECT_TRUE(filled.placed[0] == project.placed[0]) << "the hand-placed piece moved";
    for (const plaquet::PieceCount& c : filled.drawings[0].counts) {
        EXPECT_EQ(c.leftCompleted(), 2);
        EXPECT_EQ(c.rightCompleted(), 2);
    }

    // Nothing left to place, a file that is no project, no file: a clear
    // line, and nothing written.
    const std::string saved = fileBytes(path);
    const std::string junk = write("junk.plq", "not a project");
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {path, "nothing to fill"},
        {junk, "cannot be read"},
        {(dir / "gone.plq").string(), "cannot be read"},
    };
    for (const auto& c : cases) {
        const std::string before = fileBytes(c.file);
        const ToolRun bad = run("--project " + c.file + " --seconds 1 --threads 1");
        EXPECT_EQ(bad.status, 1) << c.file;
        EXPECT_NE(bad.out.find(c.says), std::string::npos) << bad.out;
        EXPECT_EQ(fileBytes(c.file), before) << c.file;
    }
    EXPECT_EQ(fileBytes(path), saved);
}

// The hide is 500 x 400 mm with a 100 x 100 mm defect at its centre, and 4 left plus 4 right
// pieces are wanted. With a gap of 3, every outline must keep at least 2.99 mm from the defect and
// from the hide's edge, allowing for rounding. Its first point must lie inside the hide.
TEST_F(FillVerb, FillsTheHideBesideTheProjectAndNeedsItRead) {
    // A 500 x 400 mm hide with a defect in its middle; eight pieces to cut.
    plaquet::Project project;
    project.drawings.push_back(plaquet::sample::drawing("/models/tab.dxf", {{"Tab", 60, 40}}));
    project.drawings[0].counts[0].setLeftPlanned(4);
    project.drawings[0].counts[0].setRightPlanned(4);
    project.leather.hide.outline = {{0, 0}, {500, 0}, {500, 400}, {0, 400}};
    const plaquet::RingMm defect = {{200, 150}, {300, 150}, {300, 250}, {200, 250}};
    project.leather.zones = {{plaquet::ZoneKind::Defect, defect}};
    const std::string path = (dir / "hide.plq").string();
    ASSERT_EQ(plaquet::writeProjectWithHide(path, project, true), "");
    ASSERT_TRUE(fs::exists(plaquet::hideFilePath(path)));

    const ToolRun r = run("--project " + path + " --seconds 2 --threads 1 --rounds 1 --gap 3");
    ASSERT_EQ(r.status, 0) << r.out;
    plaquet::Project filled;
    std::string note;
    ASSERT_EQ(plaquet::readProjectWithHide(path, true, filled, note), "");
    EXPECT_EQ(note, "");
    ASSERT_EQ(filled.placed.size(), 8u);
    // Filling rewrites the side hide file. It must still carry the same outline and zones.
    EXPECT_TRUE(filled.leather == project.leather) << "the hide file lost its content";
    Ring hide, hole;
    for (const auto& p : project.leather.hide.outline)
        hide.push_back({p.x, p.y});
    for (const auto& p : defect)
        hole.push_back({p.x, p.y});
    for (const plaquet::PlacedPiece& piece : filled.placed) {
        const Ring outline = plaquet::ProjectFill::outerRing(piece.working);
        EXPECT_GE(ringDistance(outline, hole), 2.99);
        for (const Pt& q : outline)
            EXPECT_GE(distanceToBoundary(hide, q), 2.99);
        EXPECT_TRUE(pointInRing(hide, outline.front()));
    }

    // A side file that cannot be read: no fill without the hide, no write.
    std::ofstream(plaquet::hideFilePath(path), std::ios::trunc) << "garbage\n";
    const std::string before = fileBytes(path);
    const ToolRun bad = run("--project " + path + " --seconds 1 --threads 1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("hide file was not read"), std::string::npos) << bad.out;
    EXPECT_EQ(fileBytes(path), before);
}

} // namespace
