// plaquet-tool import: a drawing through the whole import, the naming
// options standing in for the settings dialog, printed as JSON; and the
// summary of plaquet-tool read, written without a JSON tree.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using json = nlohmann::json;

// A 100 x 50 rectangle at (10, 20) with the text vamp#x#38 inside it.
constexpr const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLWPOLYLINE\n8\n0\n62\n1\n90\n4\n70\n1\n"
    "10\n10\n20\n20\n10\n110\n20\n20\n10\n110\n20\n70\n10\n10\n20\n70\n"
    "0\nTEXT\n8\n0\n10\n30\n20\n40\n40\n5\n1\nvamp#x#38\n"
    "0\nENDSEC\n0\nEOF\n";

class ImportVerb : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("plaquet-import-verb-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "model.dxf") << kDrawing;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::pair<int, std::string> run(const std::string& args, const char* verb = "import",
                                    const char* file = "model.dxf") {
        const std::string cmd = std::string(PLAQUET_BIN_DIR) + "/plaquet-tool " + verb + " " +
                                (dir / file).string() + " " + args + " 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        return {WEXITSTATUS(pclose(p)), out};
    }

    std::filesystem::path dir;
};

}  // namespace

TEST_F(ImportVerb, NamingChoicesDecideNameSizeAndVectorText) {
    struct Case {
        const char* args;
        const char* name;
        const char* size;
        size_t layers;
    };
    const Case cases[] = {
        {"--txt-type 0 --parts 0,2", "vamp", "38", 1},
        // One chosen part alone leaves the whole text to the extraction.
        {"--txt-type 0 --parts 2", "vamp#x#", "38", 1},
        // Block name and text; vector text of the chosen parts as a layer.
        {"--txt-type 2 --parts 0,2 --dat-name 1", "blk1vamp", "38", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        auto [status, out] = run(c.args);
        ASSERT_EQ(status, 0) << out;
        const json j = json::parse(out);
        ASSERT_EQ(j["pieces"].size(), 1u);
        const json& p = j["pieces"][0];
        EXPECT_EQ(p["name"], c.name);
        EXPECT_EQ(p["size"], c.size);
        EXPECT_EQ(p["left_planned"], 10);
        // Normalised to the piece's own box.
        EXPECT_EQ(p["box"], json::array({0.0, 0.0, 100.0, 50.0}));
        ASSERT_EQ(p["layers"].size(), c.layers);
        if (c.layers == 2) {
            for (const json& contour : p["layers"][1]["contours"])
                EXPECT_EQ(contour["mark"], 1.0);
        }
    }
}

TEST_F(ImportVerb, BadInputIsOneLineAndExitCodeOne) {
    for (const char* args : {"--parts x", "--txt-type", "--bogus 1"}) {
        SCOPED_TRACE(args);
        auto [status, out] = run(args);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    std::ofstream(dir / "model.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nbroken";
    auto [status, out] = run("");
    EXPECT_EQ(status, 1) << out;
}

// The summary is the full read with each segment list replaced by its count:
// same pieces, texts (quotes, backslashes, non-ASCII), numbers and order.
TEST_F(ImportVerb, ReadSummaryIsTheFullReadWithSegmentCounts) {
    std::ofstream(dir / "two.dxf")
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nLWPOLYLINE\n8\n0\n62\n1\n90\n3\n70\n1\n"
           "10\n-10.25\n20\n0\n42\n0.5\n10\n110\n20\n1e-3\n10\n50\n20\n70\n"
           "0\nCIRCLE\n8\n0\n62\n5\n10\n40\n20\n30\n40\n7.5\n"
           "0\nLINE\n8\n0\n62\n3\n10\n0\n20\n0\n11\n3\n21\n4\n"
           "0\nTEXT\n8\n0\n10\n30\n20\n40\n40\n5\n1\nsay \"vamp\\38\" \u00e9\u978b\n"
           "0\nENDSEC\n0\nEOF\n";
    auto [fullStatus, fullOut] = run("", "read", "two.dxf");
    auto [sumStatus, sumOut] = run("--summary", "read", "two.dxf");
    ASSERT_EQ(fullStatus, 0) << fullOut;
    ASSERT_EQ(sumStatus, 0) << sumOut;
    json full = json::parse(fullOut);
    json summary = json::parse(sumOut);
    size_t contours = 0;
    for (auto& piece : full["pieces"])
        for (auto& layer : piece["layers"])
            for (auto& contour : layer["contours"]) {
                contour["segments"] = contour["segments"].size();
                ++contours;
            }
    EXPECT_EQ(contours, 3u);
    EXPECT_EQ(summary, full);
    EXPECT_NE(sumOut.find("say \\\"vamp\\\\38\\\""), std::string::npos) << sumOut;
}
