// Nine-point calibration, its parameter file and image rectification; the
// radial path fits OpenCV's lens model before the same nine-point grid.
#include "calibcore/CalibrateHandler.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

ICalibrateHandler* ICalibrateHandler::NewInstanceCalibrateHandler() {
    return new tarnel::CalibrateHandler();
}

namespace tarnel {

namespace {

std::vector<PixelPoint> toPixels(const std::vector<CalibPoint>& points) {
    std::vector<PixelPoint> r;
    r.reserve(points.size());
    for (const auto& p : points)
        r.push_back({p.x, p.y});
    return r;
}

// A calibration is written only when it loads again: the homography from the
// points to the grid exists and can be inverted.
bool estimable(const CalibRecord& r) {
    auto h = estimateProjectiveRowCol(r.source, r.target);
    return h && invert(*h);
}

cv::Matx33d toMatx(const Mat3& m) { return cv::Matx33d(m.data()); }

// Lens of the radial path: [f, k1, k2, k3, p1, p2, sx, sy, cx, cy, w, h] with
// f in pixels (sx = sy = 1), OpenCV's distortion coefficients and the
// principal point in pixels.
cv::Matx33d cameraMatrix(const std::array<double, 12>& c) {
    return cv::Matx33d(c[0] * c[6], 0, c[8], 0, c[0] * c[7], c[9], 0, 0, 1);
}
cv::Mat distortion(const std::array<double, 12>& c) {
    return (cv::Mat_<double>(1, 5) << c[1], c[2], c[4], c[5], c[3]);
}

}  // namespace

int CalibrateHandler::load(const std::string& path, const char* section, CalibRecord& record,
                           Mat3& h) {
    mCalibrated = false;
    mRadialActive = false;
    if (path.empty())
        return -1;
    const int r = readCalibRecord(path, section, record);
    if (r != 1)
        return r;
    auto est = estimateProjectiveRowCol(record.source, record.target);
    if (!est || !invert(*est))
        return -3;
    h = *est;
    return 1;
}

int CalibrateHandler::LoadCalibParam(const std::string& path) {
    CalibRecord record;
    Mat3 h;
    const int r = load(path, kNinePointSection, record, h);
    if (r != 1)
        return r;
    mRecord = std::move(record);
    mHomography = h;
    mWidth = mRecord.nWidth;
    mHeight = mRecord.nHeight;
    mCalibrated = true;
    return 1;
}

int CalibrateHandler::CalibrateNinePoint(const std::string& path, std::vector<CalibPoint> points,
                                         int32_t imageWidth, int32_t imageHeight,
                                         double gridStepXMm, double gridStepYMm,
                                         double gridOriginXMm, double gridOriginYMm) {
    CalibRecord record;
    const int r = computeNinePointRecord(toPixels(points), imageWidth, imageHeight, gridStepXMm,
                                         gridStepYMm, gridOriginXMm, gridOriginYMm, record);
    if (r != 1)
        return r;
    if (!estimable(record))
        return -5;
    if (!writeCalibRecord(path, kNinePointSection, record))
        return -4;
    return 1;
}

int CalibrateHandler::RectifyImage(cv::Mat& image, int) {
    if (!mCalibrated || mRadialActive)
        return -1;
    if (image.cols != mWidth || image.rows != mHeight)
        return -2;
    try {
        // The homography works on the image turned upside down. Mirroring,
        // warping and mirroring back is one warp with the conjugated matrix
        // F H F (F: row r <-> h - 1 - r), which saves two passes over the image.
        const Mat3 flip{1, 0, 0, 0, -1, static_cast<double>(mHeight - 1), 0, 0, 1};
        const Mat3 m = multiply(multiply(flip, rowColToXY(mHomography)), flip);
        cv::Mat out;
        cv::warpPerspective(image, out, toMatx(m), image.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar::all(0));
        image = std::move(out);
    } catch (const cv::Exception&) {
        return -3;
    }
    return 1;
}

int CalibrateHandler::GetImageShowRange(double& minX, double& maxX, double& minY, double& maxY,
                                        double& width, double& height) {
    if (!mCalibrated)
        return -1;
    minX = mRecord.dImageShowMmMinX;
    maxX = mRecord.dImageShowMmMaxX;
    minY = mRecord.dImageShowMmMinY;
    maxY = mRecord.dImageShowMmMaxY;
    width = mRecord.dImageShowMmWidth;
    height = mRecord.dImageShowMmHeight;
    return 1;
}

// The radial path. The lens is fitted with cv::calibrateCamera on the single
// view of the nine crosses (object points: the machine grid in mm on a plane):
// focal length and the first radial coefficient are free, the principal point
// stays at the image centre, tangential and higher radial terms are zero. The
// points are then undistorted, turned so that the middle row is level, and
// the nine-point grid is built on them.
int CalibrateHandler::CalibrateRadial(const std::string& path, std::vector<CalibPoint> points,
                                      int32_t imageWidth, int32_t imageHeight,
                                      double gridStepXMm, double gridStepYMm,
                                      double gridOriginXMm, double gridOriginYMm) {
    if (points.size() != 9)
        return -1;
    if (imageWidth < 1 || imageHeight < 1)
        return -2;
    if (!(gridStepXMm > 0) || !(gridStepYMm > 0))
        return -3;

    std::array<double, 12> cam{}, camOut{};
    std::vector<PixelPoint> turned(9);
    try {
        std::vector<cv::Point3f> object;
        std::vector<cv::Point2f> image;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                object.emplace_back(static_cast<float>(j * gridStepXMm),
                                    static_cast<float>(i * gridStepYMm), 0.f);
                const auto& p = points[static_cast<size_t>(3 * i + j)];
                image.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
            }
        const cv::Size size(imageWidth, imageHeight);
        const double f0 = std::max(imageWidth, imageHeight);
        cv::Mat k = (cv::Mat_<double>(3, 3) << f0, 0, imageWidth / 2.0, 0, f0,
                     imageHeight / 2.0, 0, 0, 1);
        cv::Mat dist = cv::Mat::zeros(1, 5, CV_64F);
        std::vector<cv::Mat> rvecs, tvecs;
        const int flags = cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_PRINCIPAL_POINT |
                          cv::CALIB_FIX_ASPECT_RATIO | cv::CALIB_ZERO_TANGENT_DIST |
                          cv::CALIB_FIX_K2 | cv::CALIB_FIX_K3;
        const std::vector<std::vector<cv::Point3f>> objects{object};
        const std::vector<std::vector<cv::Point2f>> images{image};
        const double rms =
            cv::calibrateCamera(objects, images, size, k, dist, rvecs, tvecs, flags);
        if (!std::isfinite(rms))
            return -4;
        cam = {k.at<double>(0, 0), dist.at<double>(0), dist.at<double>(1), dist.at<double>(4),
               dist.at<double>(2), dist.at<double>(3), 1, 1, k.at<double>(0, 2),
               k.at<double>(1, 2), double(imageWidth), double(imageHeight)};
        camOut = cam;
        camOut[1] = camOut[2] = camOut[3] = camOut[4] = camOut[5] = 0;

        std::vector<cv::Point2f> undistorted;
        cv::undistortPoints(image, undistorted, cameraMatrix(cam), distortion(cam), cv::noArray(),
                            cameraMatrix(camOut));
        // Level the middle row (points 3 to 5) about the image centre.
        const double angle = std::atan2(undistorted[5].y - undistorted[3].y,
                                        undistorted[5].x - undistorted[3].x);
        const double c = std::cos(-angle), s = std::sin(-angle);
        const double cx = imageWidth / 2.0, cy = imageHeight / 2.0;
        for (size_t i = 0; i < 9; ++i) {
            const double dx = undistorted[i].x - cx, dy = undistorted[i].y - cy;
            turned[i] = {cx + c * dx - s * dy, cy + s * dx + c * dy};
        }
    } catch (const cv::Exception&) {
        return -4;
    }

    CalibRecord record;
    const int r = computeNinePointRecord(turned, imageWidth, imageHeight, gridStepXMm,
                                         gridStepYMm, gridOriginXMm, gridOriginYMm, record);
    if (r != 1)
        return r;
    if (!estimable(record))
        return -5;
    record.cameraParam = cam;
    record.cameraParamOut = camOut;
    if (!writeCalibRecord(path, kRadialSection, record))
        return -4;
    return 1;
}

int CalibrateHandler::LoadRadialCalibParam(const std::string& path) {
    CalibRecord record;
    Mat3 h;
    const int r = load(path, kRadialSection, record, h);
    if (r != 1)
        return r;
    try {
        cv::initUndistortRectifyMap(cameraMatrix(record.cameraParam),
                                    distortion(record.cameraParam), cv::noArray(),
                                    cameraMatrix(record.cameraParamOut),
                                    cv::Size(record.nWidth, record.nHeight), CV_32FC1,
                                    mRadialMapX, mRadialMapY);
    } catch (const cv::Exception&) {
        return -3;
    }
    mRecord = std::move(record);
    mRadialHomography = h;
    mWidth = mRecord.nWidth;
    mHeight = mRecord.nHeight;
    mCalibrated = true;
    mRadialActive = true;
    return 1;
}

int CalibrateHandler::RectifyImageRadial(cv::Mat& image, int) {
    if (!mCalibrated || !mRadialActive)
        return -1;
    if (image.cols != mWidth || image.rows != mHeight)
        return -2;
    try {
        cv::Mat undistorted, out;
        cv::remap(image, undistorted, mRadialMapX, mRadialMapY, cv::INTER_LINEAR,
                  cv::BORDER_CONSTANT, cv::Scalar::all(0));
        cv::warpPerspective(undistorted, out, toMatx(rowColToXY(mRadialHomography)),
                            image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar::all(0));
        image = std::move(out);
    } catch (const cv::Exception&) {
        return -3;
    }
    return 1;
}

}  // namespace tarnel
