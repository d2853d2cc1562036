// The calibration core: the nine-point record, its parameter file, loading
// and the rectification of images.
#include "calibcore/CalibRecord.h"
#include "calibcore/CalibrateHandler.h"
#include "calibcore/Homography.h"
#include "libs/langini/IniFile.h"

#include "../platform/TempDir.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnel;
using plaquet::test::TempDir;

namespace {

// Nine points of an axis-parallel grid: columns c0 + j * dc, rows r0 + i * dr.
std::vector<CalibPoint> grid(double c0, double r0, double dc, double dr) {
    std::vector<CalibPoint> pts;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts.push_back({3 * i + j, c0 + j * dc, r0 + i * dr});
    return pts;
}

// A perspective view of a grid: point k of grid() moved through `h` (x, y).
std::vector<CalibPoint> seenThrough(const cv::Matx33d& h, std::vector<CalibPoint> pts) {
    for (auto& p : pts) {
        cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
        // Dividing by the third component is the perspective step; with the last row of kTilt not
        // (0, 0, 1), the grid's straight spacing becomes uneven.
        p.x = v[0] / v[2];
        p.y = v[1] / v[2];
    }
    return pts;
}

// A mild tilt: small shear and shift in the upper rows, and nonzero perspective terms of order
// 1e-5 in the last row.
const cv::Matx33d kTilt(1.02, 0.04, -15, -0.03, 0.97, 22, 2e-5, -3e-5, 1);

std::unique_ptr<CalibrateHandler> handler() { return std::make_unique<CalibrateHandler>(); }

std::vector<PixelPoint> pixels(const std::vector<CalibPoint>& pts) {
    std::vector<PixelPoint> r;
    for (const auto& p : pts)
        r.push_back({p.x, p.y});
    return r;
}

}  // namespace

TEST(NinePointRecord, ExactGridGivesZeroErrorsAndTheIdentity) {
    TempDir dir;
    const std::string file = dir.file("Calib_CalibLib.ini");
    auto h = handler();
    // Columns 200, 600 and 1000 and rows 150, 450 and 750 are 800 px wide over two 500 mm steps
    // (0.8 px/mm) and 600 px high over two 250 mm steps (1.2 px/mm). The mean grid spacing is (400
    // + 300) / 2 = 350 px.
    ASSERT_EQ(h->CalibrateNinePoint(file, grid(200, 150, 400, 300), 1200, 900, 500, 250, 100, 50), 1);
    ASSERT_EQ(h->LoadCalibParam(file), 1);
    const CalibRecord& r = h->activeRecord();
    EXPECT_EQ(r.dMaxErrorPixX, 0);
    EXPECT_EQ(r.dMaxErrorPixY, 0);
    EXPECT_EQ(r.dMaxErrorMmXY, 0);
    EXPECT_DOUBLE_EQ(r.dScalePixToMmX, 800.0 / 1000);
    EXPECT_DOUBLE_EQ(r.dScalePixToMmY, 600.0 / 500);
    EXPECT_DOUBLE_EQ(r.dGridPointSpacePixAverage, 350);
    EXPECT_EQ(r.iGridRowCount, 2);
    EXPECT_EQ(r.iGridPointColCount, 3);
    EXPECT_EQ(r.nCalPtCount, 9);
    const Mat3 id{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(h->homography()[i], id[i], 1e-9) << i;
}

TEST(NinePointRecord, WorkedExampleAndTruncatedErrors) {
    // Columns 100 to 1100, rows 200 to 800 in a 1200 x 900 image, grid steps
    // 1400 and 700 mm from (100, 100): the middle column 600 is at 1500 mm.
    CalibRecord r;
    // Traced: 1000 px cover 2800 mm, so one pixel is 2.8 mm. The middle column 600 lies at 100 +
    // 1400 = 1500 mm, and column 0 is 600 px to its left: 1500 - 1680 = -180 mm. In Y, 600 px
    // cover 1400 mm, and the middle row at 800 mm less 500 rows gives about -366.7 mm.
    ASSERT_EQ(computeNinePointRecord(pixels(grid(100, 200, 500, 300)), 1200, 900, 1400, 700, 100,
                                     100, r),
              1);
    EXPECT_DOUBLE_EQ(r.dScalePixToMmX, 1000.0 / 2800);
    EXPECT_DOUBLE_EQ(r.dScalePixToMmY, 600.0 / 1400);
    EXPECT_DOUBLE_EQ(r.dImageShowMmMinX, -180);
    EXPECT_DOUBLE_EQ(r.dImageShowMmMaxX, -180 + 1200 * 2.8);
    EXPECT_DOUBLE_EQ(r.dImageShowMmMinY, 800 - 500 * (1400.0 / 600));
    EXPECT_DOUBLE_EQ(r.dImageShowMmWidth, r.dImageShowMmMaxX - r.dImageShowMmMinX);
    EXPECT_DOUBLE_EQ(r.dImageShowMmCenterY, (r.dImageShowMmMinY + r.dImageShowMmMaxY) / 2);

    // 1 px/mm; the middle point off by 0.12379 columns and 0.0567 rows: the
    // mm errors are cut after the third decimal, the XY error is the larger.
    auto pts = pixels(grid(0, 0, 100, 100));
    pts[4].col += 0.12379;
    pts[4].row -= 0.0567;
    // 300 x 300 image with 100 px steps over 100 mm, so mm equal px. The column error 0.12379 is
    // cut to 0.123, and the row error 0.0567 is cut to 0.056, not rounded to 0.057.
    ASSERT_EQ(computeNinePointRecord(pts, 300, 300, 100, 100, 0, 0, r), 1);
    EXPECT_NEAR(r.dMaxErrorPixX, 0.12379, 1e-12);
    EXPECT_DOUBLE_EQ(r.dMaxErrorMmX, 0.123);
    EXPECT_DOUBLE_EQ(r.dMaxErrorMmY, 0.056);
    EXPECT_DOUBLE_EQ(r.dMaxErrorMmXY, 0.123);
    EXPECT_EQ(r.dMaxErrorPixXY, r.dMaxErrorPixX);
}

TEST(NinePointRecord, RefusedInputWritesNothing) {
    TempDir dir;
    const std::string file = dir.file("Calib_CalibLib.ini");
    auto h = handler();
    ASSERT_EQ(h->CalibrateNinePoint(file, grid(100, 100, 300, 300), 800, 800, 100, 100, 0, 0), 1);
    // The text of the first successful write is the reference; each refused call below must leave
    // the file byte for byte as it was.
    const std::string before = dir.read("Calib_CalibLib.ini");

    auto eight = grid(100, 100, 300, 300);
    eight.pop_back();
    // All nine on one line, in the order the dialog's check accepts.
    std::vector<CalibPoint> line;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            line.push_back({3 * i + j, 10.0 * j + i, 10.0 * (10.0 * j + i)});
    // A zero column step puts all nine points in one column.
    auto oneColumn = grid(100, 100, 0, 300);
    struct Case {
        const char* name;
        std::vector<CalibPoint> pts;
        int w, h;
        double sx;
        int expected;
    } cases[] = {
        {"eight points", eight, 800, 800, 100, -1},
        {"no width", grid(100, 100, 300, 300), 0, 800, 100, -2},
        {"zero grid step", grid(100, 100, 300, 300), 800, 800, 0, -3},
        {"infinite grid step", grid(100, 100, 300, 300), 800, 800, 1e308 * 10, -3},
        {"grid step far beyond any table", grid(100, 100, 300, 300), 800, 800, 1e308, -3},
        {"collinear points", line, 800, 800, 100, -5},
        {"no column spread", oneColumn, 800, 800, 100, -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h->CalibrateNinePoint(file, c.pts, c.w, c.h, c.sx, 100, 0, 0), c.expected)
            << c.name;
        EXPECT_EQ(dir.read("Calib_CalibLib.ini"), before) << c.name;
    }
    // An empty path and a path in a missing folder both give -4, and the file checks above do not
    // apply to them.
    EXPECT_EQ(h->CalibrateNinePoint("", grid(100, 100, 300, 300), 800, 800, 100, 100, 0, 0), -4);
    EXPECT_EQ(h->CalibrateNinePoint(dir.file("no/such/folder.ini"), grid(100, 100, 300, 300), 800,
                                    800, 100, 100, 0, 0),
              -4);
    // Calibrating never changes what is active.
    EXPECT_FALSE(h->IsCalibrated());
}

TEST(ParameterFile, OneSectionAndExactNumbers) {
    TempDir dir;
    const std::string file =
        dir.write("Calib_CalibLib.ini", "[Other]\nkeep=1\n[Calib_Param]\nnWidth=640\n");
    const auto pts = seenThrough(kTilt, grid(300, 250, 700, 600));
    auto h = handler();
    ASSERT_EQ(h->CalibrateNinePoint(file, pts, 2448, 2048, 1400, 700, 100, 100), 1);
    const langini::IniFile ini(file);
    EXPECT_EQ(ini.ReadInt("Calib_Param", "nWidth", -7), -7);
    EXPECT_EQ(ini.ReadInt("Other", "keep", 0), 1);
    EXPECT_EQ(ini.ReadInt("Calib_Param_Proj", "nCalPtCount", 0), 9);
    // The ideal grid spans the measured points' box.
    for (const char* k : {"MinX", "MaxX", "MinY", "MaxY", "Width", "CenterY"})
        EXPECT_EQ(ini.ReadDouble("Calib_Param_Proj", std::string("dGridPointRangeSrcPix") + k, 1),
                  ini.ReadDouble("Calib_Param_Proj", std::string("dGridPointRangeTransPix") + k, 2))
            << k;

    CalibRecord computed, read;
    ASSERT_EQ(computeNinePointRecord(pixels(pts), 2448, 2048, 1400, 700, 100, 100, computed), 1);
    ASSERT_EQ(readCalibRecord(file, kNinePointSection, read), 1);
    // Exact equality checks that the written numbers keep enough digits to read back as the same
    // doubles that were computed.
    EXPECT_EQ(read.dScalePixToMmX, computed.dScalePixToMmX);  // bit for bit
    EXPECT_EQ(read.dImageShowMmMinY, computed.dImageShowMmMinY);
    EXPECT_EQ(read.dMaxErrorPixXY, computed.dMaxErrorPixXY);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(read.source[i].col, pts[i].x);
        EXPECT_EQ(read.target[i].row, computed.target[i].row);
    }
    // Writing again gives the same bytes.
    const std::string first = dir.read("Calib_CalibLib.ini");
    // The same input writes the same bytes, so the output does not depend on anything but its
    // arguments.
    ASSERT_EQ(h->CalibrateNinePoint(file, pts, 2448, 2048, 1400, 700, 100, 100), 1);
    EXPECT_EQ(dir.read("Calib_CalibLib.ini"), first);
}

TEST(ParameterFile, LoadResults) {
    TempDir dir;
    auto h = handler();
    double v[6] = {7, 7, 7, 7, 7, 7};
    // Before any load the call returns -1 and leaves all six outputs at their earlier value of 7.
    EXPECT_EQ(h->GetImageShowRange(v[0], v[1], v[2], v[3], v[4], v[5]), -1);
    EXPECT_EQ(v[0], 7);

    const std::string good = dir.file("good.ini");
    ASSERT_EQ(h->CalibrateNinePoint(good, grid(100, 200, 500, 300), 1200, 900, 1400, 700, 100, 100), 1);
    ASSERT_EQ(h->LoadCalibParam(good), 1);
    EXPECT_TRUE(h->IsCalibrated());
    ASSERT_EQ(h->GetImageShowRange(v[0], v[1], v[2], v[3], v[4], v[5]), 1);
    EXPECT_DOUBLE_EQ(v[0], -180);
    // The fifth value is the shown width, 1200 px at 2.8 mm each, or 3360 mm.
    EXPECT_DOUBLE_EQ(v[4], 1200 * 2.8);

    const std::string text = dir.read("good.ini");
    // Removes the whole "key=value" line with its newline. The match needs a leading newline, so
    // only keys that are not on the file's first line are found.
    auto without = [&](const std::string& key) {
        std::string t = text;
        const size_t at = t.find("\n" + key + "=");
        t.erase(at + 1, t.find('\n', at + 1) - at);
        return t;
    };
    auto with = [&](const std::string& key, const std::string& value) {
        std::string t = text;
        // Skips the newline, the key and the '=' so that only the value up to the end of the line
        // is replaced.
        const size_t at = t.find("\n" + key + "=") + key.size() + 2;
        t.replace(at, t.find('\n', at) - at, value);
        return t;
    };
    std::string tooFew = text;
    // 13 is the length of "nCalPtCount=9".
    tooFew.replace(tooFew.find("nCalPtCount=9"), 13, "nCalPtCount=8");
    std::string zeroPoints = text;
    // Deletes all 36 point keys. Reading them as 0 still succeeds (see the end of this test), but
    // loading rejects the result with -3.
    for (int i = 0; i < 9; ++i)
        for (const char* k : {"ColSrc", "RowSrc", "TransCol", "TransRow"}) {
            const std::string key = "CalPt__" + std::to_string(i) + "__" + k + "=";
            const size_t at = zeroPoints.find(key);
            zeroPoints.erase(at, zeroPoints.find('\n', at) + 1 - at);
        }
    struct Case {
        const char* name;
        std::string path;
        int expected;
    } cases[] = {
        {"empty path", "", -1},
        {"no file", dir.file("none.ini"), -2},
        {"only the radial section", dir.write("radial.ini", "[Calib_Param]\nnWidth=1200\nnHeight=900\nnCalPtCount=9\n"), -2},
        {"no nWidth", dir.write("w.ini", without("nWidth")), -2},
        {"eight points", dir.write("eight.ini", tooFew), -2},
        {"point keys missing read as 0", dir.write("zero.ini", zeroPoints), -3},
        {"a huge point count", dir.write("huge.ini", "[Calib_Param_Proj]\nnWidth=9\nnHeight=9\nnCalPtCount=2000000000\n"), -2},
        // Values that would lay the photograph on an infinite, empty or
        // far-away rectangle, or warp it with a NaN matrix.
        {"NaN scale", dir.write("v1.ini", with("dScalePixToMmX", "nan")), -4},
        {"zero scale", dir.write("v2.ini", with("dScalePixToMmY", "0")), -4},
        {"infinite extent", dir.write("v3.ini", with("dImageShowMmMaxX", "inf")), -4},
        {"far-away rectangle", dir.write("v4.ini", with("dImageShowMmMinY", "1e308")), -4},
        {"negative width", dir.write("v5.ini", with("dImageShowMmWidth", "-3360")), -4},
        {"NaN point", dir.write("v6.ini", with("CalPt__4__ColSrc", "nan")), -4},
        {"point far outside", dir.write("v7.ini", with("CalPt__2__TransRow", "1e12")), -4},
        {"huge image", dir.write("v8.ini", with("nWidth", "2000000")), -4},
    };
    // Each case first loads the good file, so a refused load must also throw away the calibration
    // that was active before.
    for (const auto& c : cases) {
        ASSERT_EQ(h->LoadCalibParam(good), 1);
        EXPECT_EQ(h->LoadCalibParam(c.path), c.expected) << c.name;
        EXPECT_FALSE(h->IsCalibrated()) << c.name;
    }
    CalibRecord r;
    ASSERT_EQ(readCalibRecord(dir.file("zero.ini"), kNinePointSection, r), 1);
    EXPECT_EQ(r.source[4].col, 0);
    EXPECT_EQ(r.target[8].row, 0);
}

TEST(Rectify, SizeStateAndTheMirroredWarp) {
    TempDir dir;
    const std::string file = dir.file("c.ini");
    auto h = handler();
    cv::Mat img(480, 640, CV_8UC3);
    // Random values blurred with a Gaussian are smooth, so interpolation differences between two
    // warps stay small.
    cv::randu(img, 0, 255);
    cv::GaussianBlur(img, img, {7, 7}, 2);
    cv::Mat same = img.clone();
    // Before anything is loaded, rectifying returns -1.
    EXPECT_EQ(h->RectifyImage(img), -1);

    // The exact grid: the identity, the image comes back unchanged.
    ASSERT_EQ(h->CalibrateNinePoint(file, grid(100, 80, 200, 150), 640, 480, 100, 100, 0, 0), 1);
    ASSERT_EQ(h->LoadCalibParam(file), 1);
    ASSERT_EQ(h->RectifyImage(img), 1);
    EXPECT_EQ(cv::norm(img, same, cv::NORM_INF), 0);

    cv::Mat other(481, 640, CV_8UC3, cv::Scalar::all(9));
    // One row more than the calibrated 480 gives -2, and the image is left as it was.
    EXPECT_EQ(h->RectifyImage(other), -2);
    EXPECT_EQ(cv::countNonZero(other.reshape(1) != 9), 0);  // untouched

    // A tilted view: one warp equals mirror, warp with the stored (row,
    // column) homography, mirror; and a clicked cross lands on its grid place.
    const auto pts = seenThrough(kTilt, grid(100, 80, 200, 150));
    ASSERT_EQ(h->CalibrateNinePoint(file, pts, 640, 480, 100, 100, 0, 0), 1);
    ASSERT_EQ(h->LoadCalibParam(file), 1);
    cv::Mat ours = same.clone();
    ASSERT_EQ(h->RectifyImage(ours), 1);
    cv::Mat ref;
    cv::flip(same, ref, 0);
    cv::warpPerspective(ref, ref, cv::Matx33d(rowColToXY(h->homography()).data()), ref.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::flip(ref, ref, 0);
    cv::Mat diff;
    cv::absdiff(ours, ref, diff);
    // Sample positions agree to OpenCV's 1/32-pixel grid, except where the
    // border is reached.
    cv::Mat inner = diff(cv::Rect(20, 20, 600, 440));
    // The 20 px margin excludes the border, where the two warps may differ in which pixels they
    // fill with black.
    EXPECT_LE(cv::norm(inner, cv::NORM_INF), 3);
    EXPECT_LT(cv::mean(inner)[0], 0.3);

    cv::Mat dot(480, 640, CV_8UC1, cv::Scalar(0));
    // Point y counts upward from the bottom, so the dot is drawn at row 479 - y. The rectified
    // centroid is mapped back the same way before it is compared with the stored target.
    cv::circle(dot, cv::Point(cvRound(pts[2].x), 479 - cvRound(pts[2].y)), 3, cv::Scalar(255), -1);
    ASSERT_EQ(h->RectifyImage(dot), 1);
    cv::Moments m = cv::moments(dot, false);
    // Its place on the ideal grid, in the image turned upside down.
    const PixelPoint to = h->activeRecord().target[2];
    EXPECT_NEAR(m.m10 / m.m00, to.col, 0.5);
    EXPECT_NEAR(479 - m.m01 / m.m00, to.row, 0.5);
}

TEST(RadialPath, FitsTheLensAndKeepsItsOwnSection) {
    TempDir dir;
    // A stale Calib_Param_Proj key is placed first, to show that the radial write removes it and
    // uses only Calib_Param.
    const std::string file = dir.write("c.ini", "[Calib_Param_Proj]\nnWidth=1\n");
    // Crosses of a 1400 x 700 mm grid seen from straight above, slightly
    // turned, through a lens with barrel distortion.
    const cv::Matx33d k(1500, 0, 640, 0, 1500, 480, 0, 0, 1);
    const std::vector<double> dist{-0.25, 0, 0, 0, 0};
    std::vector<cv::Point3d> obj;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            obj.emplace_back(j * 1400.0, i * 700.0, 0);
    std::vector<cv::Point2d> img;
    // A rotation of 0.01 rad about the optical axis, and a shift of (-1400, -700) that centres the
    // 2800 x 1400 mm grid on the axis, 4000 mm away. The -0.25 first coefficient gives barrel
    // distortion.
    cv::projectPoints(obj, cv::Vec3d(0, 0, 0.01), cv::Vec3d(-1400, -700, 4000), k, dist, img);
    std::vector<CalibPoint> pts;
    for (int i = 0; i < 9; ++i)
        pts.push_back({i, img[static_cast<size_t>(i)].x, img[static_cast<size_t>(i)].y});

    auto h = handler();
    // The radial path refuses a zero height with -2 and a negative grid step with -3.
    EXPECT_EQ(h->CalibrateRadial(file, pts, 1280, 0, 1400, 700, 0, 0), -2);
    EXPECT_EQ(h->CalibrateRadial(file, pts, 1280, 960, 1400, -1, 0, 0), -3);
    ASSERT_EQ(h->CalibrateRadial(file, pts, 1280, 960, 1400, 700, 0, 0), 1);
    const langini::IniFile ini(file);
    EXPECT_EQ(ini.ReadInt("Calib_Param_Proj", "nWidth", -7), -7);
    EXPECT_LT(ini.ReadDouble("Calib_Param", "CameraParam_1", 0), -0.1);  // barrel: k1 < 0
    EXPECT_EQ(ini.ReadDouble("Calib_Param", "CamParamOut_1", 9), 0);
    // The nine-point loader finds no Calib_Param_Proj section in this file and gives -2; only the
    // radial loader accepts it.
    EXPECT_EQ(h->LoadCalibParam(file), -2);
    ASSERT_EQ(h->LoadRadialCalibParam(file), 1);
    EXPECT_TRUE(h->IsCalibrated());

    // Undistorted, the crosses sit much closer to the ideal grid.
    CalibRecord plain;
    ASSERT_EQ(computeNinePointRecord(pixels(pts), 1280, 960, 1400, 700, 0, 0, plain), 1);
    // Removing the lens distortion first leaves less than a third of the plain nine-point error.
    EXPECT_LT(h->activeRecord().dMaxErrorPixXY, plain.dMaxErrorPixXY / 3);

    cv::Mat image(960, 1280, CV_8UC1, cv::Scalar(200));
    EXPECT_EQ(h->RectifyImage(image), -1);  // the nine-point warp is not loaded
    EXPECT_EQ(h->RectifyImageRadial(image), 1);
    cv::Mat small(10, 10, CV_8UC1);
    // A 10 x 10 image does not match the calibrated 1280 x 960, so the radial path gives -2.
    EXPECT_EQ(h->RectifyImageRadial(small), -2);
}
