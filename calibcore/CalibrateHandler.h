// The calibration core's only implementation of ICalibrateHandler.
#pragma once

#include "calibcore/CalibRecord.h"
#include "calibcore/Homography.h"
#include "calibcore/ICalibrateHandler.h"

#include <opencv2/core/mat.hpp>

namespace tarnel {

class CalibrateHandler final : public ICalibrateHandler {
public:
    int LoadRadialCalibParam(const std::string& path) override;
    int CalibrateRadial(const std::string& path, std::vector<CalibPoint> points,
                        int32_t imageWidth, int32_t imageHeight, double gridStepXMm,
                        double gridStepYMm, double gridOriginXMm, double gridOriginYMm) override;
    int RectifyImageRadial(cv::Mat& image, int unused = 0) override;
    bool IsCalibrated() override { return mCalibrated; }
    int GetImageShowRange(double& minX, double& maxX, double& minY, double& maxY,
                          double& width, double& height) override;
    int LoadCalibParam(const std::string& path) override;
    int CalibrateNinePoint(const std::string& path, std::vector<CalibPoint> points,
                           int32_t imageWidth, int32_t imageHeight, double gridStepXMm,
                           double gridStepYMm, double gridOriginXMm,
                           double gridOriginYMm) override;
    int RectifyImage(cv::Mat& image, int unused = 0) override;

    /// Nine-point path: pixel (row, column) of the mirrored image to the
    /// ideal grid. Meaningful while calibrated.
    const Mat3& homography() const { return mHomography; }
    const CalibRecord& activeRecord() const { return mRecord; }

private:
    int load(const std::string& path, const char* section, CalibRecord& record, Mat3& h);

    bool mCalibrated = false;
    bool mRadialActive = false;  ///< the active calibration is of the radial path
    int32_t mWidth = 0, mHeight = 0;
    Mat3 mHomography{};
    CalibRecord mRecord;  ///< the record of the last successful load
    // Radial path.
    Mat3 mRadialHomography{};
    cv::Mat mRadialMapX, mRadialMapY;
};

}  // namespace tarnel
