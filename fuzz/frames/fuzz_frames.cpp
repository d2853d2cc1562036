// Fuzz entry for the camera layer's frame conversion: a frame of any
// supported format and small size, as bytes a camera could send, converted
// to BGR when it holds at least the bytes its format and size need (the
// layer drops shorter frames before converting).
#include "camera/sdk/BgrConversion.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t kFormats[] = {
        kcs::kMono8,      kcs::kMono10,     kcs::kMono12,     kcs::kMono14,        kcs::kMono16,
        kcs::kMono10Packed, kcs::kMono12Packed, kcs::kMono10p, kcs::kMono12p,     kcs::kBayerGR8,
        kcs::kBayerRG8,   kcs::kBayerGB8,   kcs::kBayerBG8,   kcs::kBayerRG10,     kcs::kBayerBG12,
        kcs::kBayerGR16,  kcs::kRGB8,       kcs::kBGR8,       kcs::kYUV422Packed,  kcs::kYUV422_YUYV,
        0x02300018u /* not converted */};
    if (size < 3)
        return 0;
    const uint32_t format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    // Sizes from 1 to 64, odd ones included (packed formats end mid-group).
    const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    data += 3;
    size -= 3;
    const size_t need = kcs::frameBytes(format, width, height);
    if (need == 0) {
        std::vector<unsigned char> out(static_cast<size_t>(width) * height * 3);
        if (kcs::toBgr(data, width, height, format, out.data()))
            __builtin_trap();  // a format without a size must not convert
        return 0;
    }
    if (size < need)
        return 0;
    // The frame in a buffer of exactly its size, so a read past it is caught.
    std::vector<unsigned char> frame(data, data + need);
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * 3);
    if (!kcs::toBgr(frame.data(), width, height, format, out.data()))
        __builtin_trap();
    return 0;
}
