// plaquet-tool hide: JSON in machine millimetres for a synthetic photograph
// of the calibration's size; one line and exit 1 for anything else.
#include "../platform/TempDir.h"
#include "leather/core/SyntheticHide.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

using plaquet::test::TempDir;
using namespace plaquet;
using namespace plaquet::leather;

// Runs plaquet-tool from the build's binary directory through the shell and returns its exit code
// together with everything it printed. With withStderr false the error stream goes to /dev/null,
// so the captured text is standard output alone and can be parsed as JSON without diagnostics
// mixed in.
std::pair<int, std::string> tool(const std::string& args, bool withStderr = true) {
    const std::string cmd = std::string(PLAQUET_BIN_DIR) + "/plaquet-tool " + args +
                            (withStderr ? " 2>&1" : " 2>/dev/null");
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    // Reads in 4096-byte chunks until fread returns zero, so output of any length is collected
    // before the pipe is closed.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    // pclose gives the shell's wait status; WEXITSTATUS takes the exit code out of it, so a tool
    // that exits with 1 yields 1 here.
    return {WEXITSTATUS(pclose(p)), out};
}

// A calibration of a 1200 x 900 photograph; its image rectangle comes back.
ImageRectMm calibrate(const std::string& file) {
    // Nine reference points on a 3 x 3 layout (x at 100, 600 and 1100; y at 100, 450 and 800) of a
    // 1200 x 900 image. The verb writes the calibration to `file` and prints JSON whose image_mm
    // object carries the rectangle; stderr is dropped so that JSON parses.
    auto [rc, text] = tool("calibrate --points \"100,100;600,100;1100,100;100,450;600,450;1100,450;"
                           "100,800;600,800;1100,800\" --size 1200 900 --grid 1000 700 100 100 --out " +
                               file,
                           false);
    EXPECT_EQ(rc, 0) << text;
    // json::parse throws on text that is not JSON, so a failed calibration also ends the calling
    // test with an exception.
    const auto j = nlohmann::json::parse(text)["image_mm"];
    return {j["min_x"].get<double>(), j["min_y"].get<double>(), j["width"].get<double>(),
            j["height"].get<double>()};
}

} // namespace

// The photograph has the calibration's pixel size and lies in the rectangle the calibration
// reports, so its truth outline is already in machine millimetres and compares directly with the
// verb's output.
TEST(HideVerb, PrintsAndWritesTheHideInMillimetres) {
    TempDir dir;
    const std::string calib = dir.file("Calib_CalibLib.ini");
    SyntheticHideSpec spec;
    spec.width = 1200;
    spec.height = 900;
    spec.rect = calibrate(calib);
    spec.table = TableKind::WhiteTable;
    spec.holes = 1;
    const SyntheticHidePhoto photo = makeHidePhoto(spec);
    const std::string png = dir.file("hide.png");
    ASSERT_TRUE(cv::imwrite(png, photo.bgr));

    auto [rc, text] = tool("hide " + png + " --calib " + calib, false);
    ASSERT_EQ(rc, 0) << text;
    const auto j = nlohmann::json::parse(text);
    const double truthArea = ringArea(photo.truth.outline);
    // The outline's area must be within 2 % of the truth, but the single hole's area only within
    // 35 %.
    EXPECT_NEAR(j["area_mm2"].get<double>(), truthArea, 0.02 * truthArea);
    ASSERT_EQ(j["holes_mm"].size(), 1u);
    EXPECT_NEAR(j["holes_area_mm2"].get<double>(), ringArea(photo.truth.holes[0]),
                0.35 * ringArea(photo.truth.holes[0]));
    // Every outline point lies within the photograph's rectangle.
    for (const auto& p : j["outline_mm"]) {
        // Each outline entry is an [x, y] pair in millimetres.
        EXPECT_GE(p[0].get<double>(), spec.rect.minX);
        EXPECT_LE(p[0].get<double>(), spec.rect.minX + spec.rect.width);
        EXPECT_GE(p[1].get<double>(), spec.rect.minY);
        EXPECT_LE(p[1].get<double>(), spec.rect.minY + spec.rect.height);
    }

    const std::string out = dir.file("hide.json");
    // With --out the result also goes to a file; comparing the parsed file with the printed JSON
    // requires both to be the same document.
    auto [rc2, text2] = tool("hide " + png + " --calib " + calib + " --out " + out, false);
    ASSERT_EQ(rc2, 0) << text2;
    std::ifstream f(out);
    EXPECT_EQ(nlohmann::json::parse(f), j);
}

// Each command must exit with 1 and print exactly one line, stderr included: a size unlike the
// calibration's, a uniform image with no hide, a file that is not an image, a missing image, a
// missing calibration and no --calib at all.
TEST(HideVerb, BadInputIsOneLineAndExitOne) {
    TempDir dir;
    const std::string calib = dir.file("Calib_CalibLib.ini");
    // Only the written calibration file is needed; the returned rectangle is not used.
    calibrate(calib);
    const std::string wrongSize = dir.file("small.png");
    cv::imwrite(wrongSize, cv::Mat(300, 400, CV_8UC3, cv::Scalar(200, 200, 200)));
    const std::string blank = dir.file("blank.png");
    cv::imwrite(blank, cv::Mat(900, 1200, CV_8UC3, cv::Scalar(200, 200, 200)));
    const std::string junk = dir.write("junk.png", "not a picture");
    const std::string cases[] = {
        "hide " + wrongSize + " --calib " + calib,
        "hide " + blank + " --calib " + calib,
        "hide " + junk + " --calib " + calib,
        "hide " + dir.file("missing.png") + " --calib " + calib,
        "hide " + blank + " --calib " + dir.file("missing.ini"),
        "hide " + blank,
    };
    for (const std::string& c : cases) {
        auto [rc, text] = tool(c);
        EXPECT_EQ(rc, 1) << c;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c << ": " << text;
    }
}
