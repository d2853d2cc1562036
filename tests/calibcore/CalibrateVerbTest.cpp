// plaquet-tool calibrate and rectify: JSON out, one line and exit 1 for bad
// input with nothing written.
#include "../platform/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

using plaquet::test::TempDir;

std::pair<int, std::string> tool(const std::string& args, bool withStderr = true) {
    // The arguments are joined unquoted into a shell command. Standard error is either merged into
    // the captured text or discarded, so that standard output alone can be parsed as JSON.
    const std::string cmd = std::string(PLAQUET_BIN_DIR) + "/plaquet-tool " + args +
                            (withStderr ? " 2>&1" : " 2>/dev/null");
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    // The exit status is taken from pclose with WEXITSTATUS, so 1 means the tool exited with code
    // 1.
    return {WEXITSTATUS(pclose(p)), out};
}

// The worked example's grid, the top-middle cross clicked 5 px low.
const char* kPoints = "100,200;600,205;1100,200;100,500;600,500;1100,500;100,800;600,800;1100,800";

}  // namespace

TEST(CalibrateVerb, WritesTheFileAndPrintsErrorsAndMapping) {
    TempDir dir;
    const std::string out = dir.file("Calib_CalibLib.ini");
    auto [rc, text] = tool(std::string("calibrate --points \"") + kPoints +
                               "\" --size 1200 900 --grid 1400 700 100 100 --out " + out,
                           false);
    ASSERT_EQ(rc, 0) << text;
    auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["result"], 1);
    ASSERT_EQ(j["point_errors_mm"].size(), 9u);
    // The top-middle cross was clicked at row 205 instead of 200. Rows 200 to 800 span 1400 mm, so
    // the 5 px become -5 * 1400 / 600, about -11.67 mm.
    EXPECT_NEAR(j["point_errors_mm"][1]["y_mm"].get<double>(), -5 * 1400.0 / 600, 1e-9);
    EXPECT_EQ(j["point_errors_mm"][4]["x_mm"].get<double>(), 0);
    // Same grid as the library's worked example, so the shown image starts at -180 mm.
    EXPECT_DOUBLE_EQ(j["image_mm"]["min_x"].get<double>(), -180);
    EXPECT_EQ(j["homography_row_col"].size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(out));
}

TEST(CalibrateVerb, BadInputIsOneLineAndWritesNothing) {
    TempDir dir;
    const std::string out = dir.write("Calib_CalibLib.ini", "[keep]\na=1\n");
    const std::string collinear = "0,0;10,100;20,200;1,10;11,110;21,210;2,20;12,120;22,220";
    const std::string points = std::string("\"") + kPoints + "\"";
    // In order: two points, a non-numeric value, no --points, a zero grid step, a fractional size,
    // and collinear points.
    const std::string bad[] = {
        "calibrate --points \"1,2;3,4\" --size 1200 900 --grid 1400 700 100 100 --out " + out,
        "calibrate --points \"1,2;3,x;5,6;7,8;9,10;11,12;13,14;15,16;17,18\" --size 12 9 --grid 1 1 0 0 --out " + out,
        "calibrate --size 1200 900 --grid 1400 700 100 100 --out " + out,
        "calibrate --points " + points + " --size 1200 900 --grid 0 700 100 100 --out " + out,
        "calibrate --points " + points + " --size 1200.5 900 --grid 1400 700 100 100 --out " + out,
        "calibrate --points \"" + collinear + "\" --size 1200 900 --grid 1400 700 100 100 --out " + out,
    };
    for (const auto& args : bad) {
        auto [rc, text] = tool(args);
        EXPECT_EQ(rc, 1) << args;
        // With standard error merged in, each failure is exactly one line of output, and the
        // existing file keeps its content.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(dir.read("Calib_CalibLib.ini"), "[keep]\na=1\n") << args;
    }
}

TEST(RectifyVerb, RectifiesAsTheLibraryAndRefusesBrokenFiles) {
    TempDir dir;
    const std::string calib = dir.file("c.ini");
    // A photograph of the grid (columns 100 to 1100, rows 200 to 800) seen in
    // perspective, with a dot at the top-middle cross.
    const cv::Matx33d view(1.03, 0.05, -20, -0.02, 0.96, 30, 3e-5, -2e-5, 1);
    std::string points;
    std::vector<cv::Point2d> seen;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            cv::Vec3d v = view * cv::Vec3d(100 + 500 * j, 200 + 300 * i, 1);
            seen.emplace_back(v[0] / v[2], v[1] / v[2]);
            // The perspective-distorted crosses are passed in grid order, as "x,y" pairs separated
            // by semicolons.
            points += (points.empty() ? "" : ";") + std::to_string(seen.back().x) + "," +
                      std::to_string(seen.back().y);
        }
    ASSERT_EQ(tool("calibrate --points \"" + points + "\" --size 1200 900 --grid 1400 700 100 100 --out " +
                   calib, false).first, 0);
    cv::Mat photo(900, 1200, CV_8UC3, cv::Scalar::all(0));
    cv::circle(photo, cv::Point(cvRound(seen[1].x), cvRound(seen[1].y)), 4, cv::Scalar::all(255), -1);
    ASSERT_TRUE(cv::imwrite(dir.file("photo.png"), photo));
    auto [rc, text] = tool("rectify --calib " + calib + " " + dir.file("photo.png") + " " +
                           dir.file("out.bmp"), false);
    ASSERT_EQ(rc, 0) << text;
    cv::Mat out = cv::imread(dir.file("out.bmp"), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(out.size(), cv::Size(1200, 900));
    // The cross lands on its place in the ideal grid spanning the clicked box.
    double minX = 1e9, maxX = -1e9, minY = 1e9;
    for (const auto& p : seen) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
    }
    cv::Moments m = cv::moments(out, false);
    // The ideal grid spans the clicked crosses' bounding box, so the top-middle dot should land at
    // that box's middle column and on its top row, within half a pixel.
    EXPECT_NEAR(m.m10 / m.m00, (minX + maxX) / 2, 0.5);
    EXPECT_NEAR(m.m01 / m.m00, minY, 0.5);

    const std::string broken = dir.write("broken.ini", "[Calib_Param]\nnWidth=1200\n");
    cv::imwrite(dir.file("small.png"), cv::Mat(10, 10, CV_8UC1, cv::Scalar(1)));
    // In order: a file with only the radial section, a missing calibration file, a missing
    // photograph, a 10 x 10 photograph, and a call without --calib.
    const std::string bad[] = {
        "rectify --calib " + broken + " " + dir.file("photo.png") + " " + dir.file("x.bmp"),
        "rectify --calib " + dir.file("none.ini") + " " + dir.file("photo.png") + " " + dir.file("x.bmp"),
        "rectify --calib " + calib + " " + dir.file("none.png") + " " + dir.file("x.bmp"),
        "rectify --calib " + calib + " " + dir.file("small.png") + " " + dir.file("x.bmp"),
        "rectify " + calib + " " + dir.file("photo.png"),
    };
    for (const auto& args : bad) {
        auto [code, msg] = tool(args);
        EXPECT_EQ(code, 1) << args;
        EXPECT_EQ(std::count(msg.begin(), msg.end(), '\n'), 1) << msg;
        // A refused call must not create the output image.
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.bmp"))) << args;
    }
}
