// plaquet-tool layout: a scripted session replayed end to end, checked on
// its JSON output, and bad scripts refused with an error.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using json = nlohmann::json;

struct ToolRun {
    int status;
    std::string out;
};

// Writes the script into a temporary folder named by this process id, so parallel test processes
// never share it. It runs the tool with stderr merged into stdout and reads the output in
// 4096-byte chunks until fread returns 0. It keeps the exit code from pclose and removes the
// folder before returning.
ToolRun runLayout(const std::string& script, const std::string& extra = "") {
    const std::string dir = std::filesystem::temp_directory_path() /
                            ("plaquet-layout-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/script.json";
    std::ofstream(path) << script;
    // The extra options follow the script path. The 2>&1 puts error messages into r.out, which is
    // where BadScriptsAreErrors looks for them.
    const std::string cmd =
        std::string(PLAQUET_BIN_DIR) + "/plaquet-tool layout " + path + " " + extra + " 2>&1";
    ToolRun r{0, ""};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    r.status = WEXITSTATUS(pclose(p));
    std::filesystem::remove_all(dir);
    return r;
}

// Boxes of the outlines' corners overlap (the pieces here are rectangles).
bool rectanglesOverlap(const json& a, const json& b) {
    // The box starts inverted, with the minimum at 1e300 and the maximum at -1e300, so the first
    // point sets all four sides. It comes back as {minX, minY, maxX, maxY}.
    auto box = [](const json& outline) {
        std::array<double, 4> r{1e300, 1e300, -1e300, -1e300};
        for (const auto& p : outline) {
            r[0] = std::min(r[0], p[0].get<double>());
            r[1] = std::min(r[1], p[1].get<double>());
            r[2] = std::max(r[2], p[0].get<double>());
            r[3] = std::max(r[3], p[1].get<double>());
        }
        return r;
    };
    const auto p = box(a), q = box(b);
    // The boxes overlap unless one ends strictly before the other begins on some axis. Boxes that
    // only share an edge (p[2] == q[0]) still count as overlapping, so the placement gap must be
    // positive.
    return !(p[2] < q[0] || q[2] < p[0] || p[3] < q[1] || q[3] < p[1]);
}

TEST(LayoutVerb, ReplaysASession) {
    const ToolRun r = runLayout(R"({
      "settings": {"layout_dis": 2.0, "auto_leftright": 1},
      "machine": [1200, 900], "mm_per_pixel": 0.5,
      "drawings": [{"pieces": [
        {"name": "vamp", "outline": [[10,10],[110,10],[110,50],[10,50]], "planned": [2, 2], "foot_mode": 1},
        {"name": "tab", "rect": [30, 30], "planned": [1, 0], "foot_mode": 0}]}],
      "actions": [
        {"take": [0, 0]}, {"drop": [400, 300]}, {"drop": [100, 300], "from": [0, 300]},
        {"drop": [410, 300]}, {"drop": [700, 300]}, {"drop": [700, 500]},
        {"right_double": [50, 50]}, {"remove": [700, 300]}, {"undo": 1},
        {"band": [[0, 0], [1200, 900]]}, {"menu": "copy", "at": [600, 700]}]})",
                                "--outlines");
    ASSERT_EQ(r.status, 0) << r.out;
    const json j = json::parse(r.out);
    // There is one entry for each of the five drop actions, in script order. Only the third, the
    // drop that carries a "from" point, is refused.
    EXPECT_EQ(j["drops"], json({true, true, false, true, true}));
    EXPECT_EQ(j["counts"], json({{{2, 2, 2, 2, 2}, {1, 0, 0, 0, 0}}}));
    EXPECT_EQ(j["mode"], 0);
    EXPECT_EQ(j["selection"], json({0, 1, 2, 3}));
    // The one message is recorded against action index 10, counted from zero through the actions
    // list. That is the copy menu entry.
    EXPECT_EQ(j["messages"], json({{{"action", 10}, {"message_box", 100016}}}));
    const json& placed = j["placed"];
    ASSERT_EQ(placed.size(), 4u);
    // The 100 x 40 outline (10..110 by 10..50 in the drawing) is centred on the drop point (400,
    // 300): x 350..450, y 280..320.
    EXPECT_EQ(placed[0]["box"], json({350.0, 280.0, 450.0, 320.0})) << "moved to its own box";
    // The dragged piece stopped about 2 mm short of the first one.
    EXPECT_NEAR(350.0 - placed[1]["box"][2].get<double>(), 2.0, 0.12);
    // Every pair of the four placed pieces is tested. --outlines is what gives each placed piece
    // the single outline checked here.
    for (size_t a = 0; a < placed.size(); ++a) {
        ASSERT_EQ(placed[a]["outlines"].size(), 1u);
        for (size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(rectanglesOverlap(placed[a]["outlines"][0], placed[b]["outlines"][0]))
                << a << " and " << b;
    }
}

TEST(LayoutVerb, ADrawingFileGoesThroughTheImport) {
    // The sample model, imported as the window imports it, then placed.
    const std::string model =
        std::string(PLAQUET_SOURCE_DIR) + "/resources/MorvanePlaquet/Samples/shoe_model.dxf";
    // Here "drawing" is a path to a real DXF file in the source tree rather than inline pieces.
    // The tool must import that file before it replays the take and drop actions.
    const ToolRun r = runLayout(R"({"drawing": ")" + model + R"(",
      "settings": {"layout_dis": 2.0},
      "actions": [{"take": [0, 0]}, {"drop": [400, 300]}, {"take": [0, 1]}, {"drop": [700, 300]}]})");
    ASSERT_EQ(r.status, 0) << r.out;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["drops"], json({true, true}));
    ASSERT_EQ(j["counts"].size(), 1u);
    ASSERT_GE(j["counts"][0].size(), 2u);
    EXPECT_EQ(j["counts"][0][0], json({10, 1, 10, 0, 1})) << "import quantities, one placed";
    ASSERT_EQ(j["placed"].size(), 2u);
    EXPECT_EQ(j["placed"][1]["piece"], 1);

    // A file that is no drawing is an error that names it.
    const std::string fake = std::filesystem::temp_directory_path() /
                             ("plaquet-layout-fake-" + std::to_string(getpid()) + ".dxf");
    // These bytes are not a DXF drawing, so the import must fail on the file's content and not
    // because the file is missing.
    std::ofstream(fake, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    // The drawing is given as a one-element array of paths here, which the tool also accepts.
    const ToolRun bad = runLayout(R"({"drawing": [")" + fake + R"("]})");
    std::filesystem::remove(fake);
    EXPECT_EQ(bad.status, 1) << bad.out;
    EXPECT_NE(bad.out.find(fake), std::string::npos) << bad.out;
}

TEST(LayoutVerb, BadScriptsAreErrors) {
    // Each script is wrong in a single way: JSON that does not parse, an unknown action, a take of
    // piece 5 when only one piece exists, a drop with one coordinate, a zero scale, a missing
    // drawing, a drawing that is a number, and a missing project.
    const char* scripts[] = {
        "{not json",
        R"({"actions": [{"juggle": 1}]})",
        R"({"drawings": [{"pieces": [{"rect": [10, 10]}]}], "actions": [{"take": [0, 5]}]})",
        R"({"drawings": [{"pieces": [{"rect": [10, 10]}]}], "actions": [{"drop": [1]}]})",
        R"({"mm_per_pixel": 0})",
        R"({"drawing": "/nonexistent/model.dxf"})",
        R"({"drawing": 5})",
        R"({"project": "/nonexistent/job.plq"})",
    };
    for (const char* s : scripts) {
        const ToolRun r = runLayout(s);
        EXPECT_EQ(r.status, 1) << s << "\n" << r.out;
        // Every refusal is reported with the same "plaquet-tool: " prefix, whatever the cause.
        EXPECT_NE(r.out.find("plaquet-tool: "), std::string::npos) << s << "\n" << r.out;
    }
}

} // namespace
