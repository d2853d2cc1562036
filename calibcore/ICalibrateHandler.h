// The calibration core's interface: nine clicked camera points of a machine
// grid become a stored calibration, which loads again and rectifies images.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <string>
#include <vector>

/// One clicked calibration point: `x` is the pixel column, `y` the pixel row
/// counted from the top. The core reads x and y; the list order is the point
/// order, row by row from the top-left (0 1 2 / 3 4 5 / 6 7 8).
struct CalibPoint {
    int32_t number = 0;
    double x = 0;
    double y = 0;
};

/// Results: 1 for success, small negative codes for failures (see each
/// operation). No exception leaves the core. Paths are UTF-8.
class ICalibrateHandler {
public:
    /// Loads section "Calib_Param" (radial path). 1, or -1 empty path, -2
    /// section missing or fewer than 9 points, -3 no valid homography, -4 a
    /// value not finite or out of range.
    virtual int LoadRadialCalibParam(const std::string& path) = 0;
    /// Radial path: lens distortion from the nine points, then the nine-point
    /// grid on the undistorted points; writes section "Calib_Param" only.
    /// 1, or -1 not 9 points, -2 width or height below 1, -3 a grid step not
    /// above 0, -4 the lens model cannot be fitted or the file cannot be
    /// written, -5 the homography cannot be estimated.
    virtual int CalibrateRadial(const std::string& path, std::vector<CalibPoint> points,
                                int32_t imageWidth, int32_t imageHeight, double gridStepXMm,
                                double gridStepYMm, double gridOriginXMm, double gridOriginYMm) = 0;
    /// Undistorts, then rectifies. 1, or -1 not calibrated, -2 other size,
    /// -3 an OpenCV failure.
    virtual int RectifyImageRadial(cv::Mat& image, int unused = 0) = 0;
    virtual bool IsCalibrated() = 0;
    /// Writes the machine range of the active calibration in mm: minimum X,
    /// maximum X, minimum Y, maximum Y, width, height. 1, or -1 not
    /// calibrated (nothing written).
    virtual int GetImageShowRange(double& minX, double& maxX, double& minY, double& maxY,
                                  double& width, double& height) = 0;
    /// Loads section "Calib_Param_Proj" (nine-point path) and makes it active.
    /// 1, or -1 empty path, -2 section missing or fewer than 9 points, -3 no
    /// valid homography, -4 a value not finite or out of range (a damaged
    /// file: the photograph would be laid on an infinite or far-away
    /// rectangle). A failed load leaves the handler uncalibrated.
    virtual int LoadCalibParam(const std::string& path) = 0;
    /// Computes the nine-point calibration and writes section
    /// "Calib_Param_Proj" (and nothing else) to `path`; the active calibration
    /// is not changed. 1, or -1 not 9 points, -2 width or height below 1, -3
    /// a grid step not above 0 or giving values out of range, -4 the file cannot be written, -5 degenerate
    /// points (no area spanned, or the homography cannot be estimated).
    /// Nothing is written unless the result is 1.
    virtual int CalibrateNinePoint(const std::string& path, std::vector<CalibPoint> points,
                                   int32_t imageWidth, int32_t imageHeight, double gridStepXMm,
                                   double gridStepYMm, double gridOriginXMm,
                                   double gridOriginYMm) = 0;
    /// Rectifies an image of the calibrated size: mirrored top to bottom,
    /// warped with the homography (bilinear, same size, outside black),
    /// mirrored back. The Mat is replaced by the result (same size and type).
    /// 1, or -1 not calibrated, -2 other size (image untouched), -3 an
    /// OpenCV failure.
    virtual int RectifyImage(cv::Mat& image, int unused = 0) = 0;

    /// A new handler on every call; the caller keeps it for the life of the
    /// process (or deletes it: the destructor is virtual here).
    static ICalibrateHandler* NewInstanceCalibrateHandler();

    virtual ~ICalibrateHandler() = default;
};
