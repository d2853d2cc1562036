// Turning a live frame (BGR, top row first) into a photograph: a quarter turn
// counter-clockwise for rotation modes 1 and 2, a mirror, and storage bottom
// row first.
#pragma once

#include "camera/OculonExport.h"

#include <cstdint>
#include <vector>

namespace oculon {

struct PhotoImage {
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
    int channels = 3;
};

/// Width and height of the photograph of a `width` x `height` frame.
OCULON_API void photoSize(int width, int height, int rotateMode, int& outWidth, int& outHeight);

/// Rotated and mirrored frame into `out` (`outWidth` x `outHeight` x 3 bytes,
/// sizes from `photoSize`), rows bottom first when `bottomFirst`. Returns
/// false (and writes nothing) for a mirror mode outside 0..3.
OCULON_API bool transformFrame(const uint8_t* frame, int width, int height, int rotateMode,
                               int mirrorMode, bool bottomFirst, uint8_t* out);

}  // namespace oculon
