// Rotation, mirror and row order of photographs, through OpenCV.
#include "camera/PhotoTransform.h"

#include <opencv2/core.hpp>

namespace oculon {

namespace {
bool rotates(int rotateMode) { return rotateMode == 1 || rotateMode == 2; }
}  // namespace

void photoSize(int width, int height, int rotateMode, int& outWidth, int& outHeight) {
    outWidth = rotates(rotateMode) ? height : width;
    outHeight = rotates(rotateMode) ? width : height;
}

bool transformFrame(const uint8_t* frame, int width, int height, int rotateMode, int mirrorMode,
                    bool bottomFirst, uint8_t* out) {
    if (mirrorMode < 0 || mirrorMode > 3) return false;
    int w = 0, h = 0;
    photoSize(width, height, rotateMode, w, h);
    if (w <= 0 || h <= 0) return true;
    const cv::Mat src(height, width, CV_8UC3, const_cast<uint8_t*>(frame));
    cv::Mat dst(h, w, CV_8UC3, out);
    // Left-right and top-bottom mirrors; storing bottom row first is one more
    // top-bottom flip, so it cancels or adds to the mirror's.
    bool flipX = mirrorMode == 1 || mirrorMode == 3;
    bool flipY = (mirrorMode == 2 || mirrorMode == 3) != bottomFirst;
    cv::Mat turned;
    const cv::Mat* image = &src;
    if (rotates(rotateMode)) {
        // Output row i, column j is input row j, column width - 1 - i.
        cv::transpose(src, turned);
        flipY = !flipY;
        image = &turned;
    }
    if (flipX && flipY)
        cv::flip(*image, dst, -1);
    else if (flipX)
        cv::flip(*image, dst, 1);
    else if (flipY)
        cv::flip(*image, dst, 0);
    else
        image->copyTo(dst);
    return true;
}

}  // namespace oculon
