// One calibration as stored in a section of the calibration parameter file,
// and the nine-point computation that fills it.
#pragma once

#include "calibcore/ICalibrateHandler.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnel {

inline constexpr const char* kNinePointSection = "Calib_Param_Proj";
inline constexpr const char* kRadialSection = "Calib_Param";

/// A point in image pixels: column and row (row 0 at the top).
struct PixelPoint {
    double col = 0;
    double row = 0;
};

struct CalibRecord {
    int32_t nWidth = 0, nHeight = 0;
    double dImageWidth = 0, dImageHeight = 0;
    int32_t iGridRowCount = 0, iGridColCount = 0;
    int32_t iGridPointRowCount = 0, iGridPointColCount = 0;
    double dScalePixToMmX = 0, dScalePixToMmY = 0, dScalePixToMmAverage = 0;
    double dGridPointSpacePixX = 0, dGridPointSpacePixY = 0, dGridPointSpacePixAverage = 0;
    double dMaxErrorMmX = 0, dMaxErrorMmY = 0, dMaxErrorMmXY = 0;
    double dMaxErrorPixX = 0, dMaxErrorPixY = 0, dMaxErrorPixXY = 0;
    double dImageShowMmMinX = 0, dImageShowMmMaxX = 0, dImageShowMmMinY = 0,
           dImageShowMmMaxY = 0;
    double dImageShowMmWidth = 0, dImageShowMmHeight = 0, dImageShowMmCenterX = 0,
           dImageShowMmCenterY = 0;
    int32_t nCalPtCount = 0;
    std::vector<PixelPoint> source;  ///< measured points
    std::vector<PixelPoint> target;  ///< the ideal grid
    /// Radial path only: lens parameters (see docs/calibration.md for the
    /// meaning of the 12 values) and the same lens without distortion.
    std::array<double, 12> cameraParam{};
    std::array<double, 12> cameraParamOut{};
};

/// Millimetres truncated towards zero to 0.001.
double truncateToMicron(double mm);

/// The nine-point calibration of `points` (pixel column, row in grid order).
/// Returns 1 and fills `out`, or -1 not 9 points, -2 image size below 1, -3 a
/// grid step not above 0 or a result out of range (usableRecord), -5 the
/// points span no area in one direction.
int computeNinePointRecord(const std::vector<PixelPoint>& points, int32_t width,
                           int32_t height, double gridStepXMm, double gridStepYMm,
                           double gridOriginXMm, double gridOriginYMm, CalibRecord& out);

/// Writes `record` as `section` to the ini file at `path` after removing both
/// calibration sections; other sections stay. All or nothing: the keys go to
/// a copy that replaces the file at the end. False when it cannot be written.
bool writeCalibRecord(const std::string& path, const char* section, const CalibRecord& record);

/// Largest machine extent (mm) and image size (pixels) a stored calibration
/// may describe: beyond them a value is a damaged or hand-edited file.
inline constexpr double kMaxExtentMm = 100000;
inline constexpr int32_t kMaxImageSide = 100000;

/// Whether the numbers of `record` can be used: all finite, scales above 0,
/// the machine rectangle non-empty and within kMaxExtentMm of the origin,
/// points within ten image sides of the image.
bool usableRecord(const CalibRecord& record);

/// Reads `section` in one reading of the file. 1, or -2 when the section is
/// absent (a size below 1) or holds fewer than 9 points, -4 when a value is
/// not finite or out of range (usableRecord). Missing keys read as 0.
int readCalibRecord(const std::string& path, const char* section, CalibRecord& out);

}  // namespace tarnel
