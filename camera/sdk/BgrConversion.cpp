// Conversion of camera pixels to BGR through OpenCV.
#include "camera/sdk/BgrConversion.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace kcs {

int bytesPerPixel(uint32_t format) {
    switch (format) {
    case kMono8:
    case kBayerGR8:
    case kBayerRG8:
    case kBayerGB8:
    case kBayerBG8:
        return 1;
    case kRGB8:
    case kBGR8:
        return 3;
    default:
        return 0;
    }
}

bool toBgr(const unsigned char* data, int width, int height, uint32_t format, unsigned char* out) {
    // GenICam names a Bayer pattern by the first two pixels of the first row,
    // OpenCV by the second and third pixel of the second row: GenICam's RG is
    // OpenCV's BG, and so on.
    int code = -1;
    switch (format) {
    case kMono8: code = cv::COLOR_GRAY2BGR; break;
    case kBayerRG8: code = cv::COLOR_BayerBG2BGR; break;
    case kBayerBG8: code = cv::COLOR_BayerRG2BGR; break;
    case kBayerGB8: code = cv::COLOR_BayerGR2BGR; break;
    case kBayerGR8: code = cv::COLOR_BayerGB2BGR; break;
    case kRGB8: code = cv::COLOR_RGB2BGR; break;
    case kBGR8:
        std::memcpy(out, data, static_cast<size_t>(width) * height * 3);
        return true;
    default:
        return false;
    }
    const cv::Mat src(height, width, bytesPerPixel(format) == 1 ? CV_8UC1 : CV_8UC3,
                      const_cast<unsigned char*>(data));
    cv::Mat dst(height, width, CV_8UC3, out);
    cv::cvtColor(src, dst, code);
    return true;
}

}  // namespace kcs
