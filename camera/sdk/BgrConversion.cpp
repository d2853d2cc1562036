// Conversion of camera pixels to 8-bit BGR: samples wider than a byte are cut
// to their high byte first, then OpenCV converts (demosaicing, YUV).
#include "camera/sdk/BgrConversion.h"

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>

namespace kcs {

namespace {

struct FormatInfo {
    uint32_t format;
    const char* name;
    int bits;         // bits per pixel as stored
    int sampleBits;   // significant bits of a sample
    int cvCode;       // OpenCV conversion of the 8-bit image, -1 none (BGR already)
    int channels8;    // channels of the 8-bit image handed to OpenCV
};

// GenICam names a Bayer pattern by the first two pixels of the first row,
// OpenCV by the second and third pixel of the second row: GenICam's RG is
// OpenCV's BG, and so on.
constexpr FormatInfo kFormats[] = {
    {kMono8, "Mono8", 8, 8, cv::COLOR_GRAY2BGR, 1},
    {kMono10, "Mono10", 16, 10, cv::COLOR_GRAY2BGR, 1},
    {kMono12, "Mono12", 16, 12, cv::COLOR_GRAY2BGR, 1},
    {kMono14, "Mono14", 16, 14, cv::COLOR_GRAY2BGR, 1},
    {kMono16, "Mono16", 16, 16, cv::COLOR_GRAY2BGR, 1},
    {kMono10Packed, "Mono10Packed", 12, 10, cv::COLOR_GRAY2BGR, 1},
    {kMono12Packed, "Mono12Packed", 12, 12, cv::COLOR_GRAY2BGR, 1},
    {kMono10p, "Mono10p", 10, 10, cv::COLOR_GRAY2BGR, 1},
    {kMono12p, "Mono12p", 12, 12, cv::COLOR_GRAY2BGR, 1},
    {kBayerGR8, "BayerGR8", 8, 8, cv::COLOR_BayerGB2BGR, 1},
    {kBayerRG8, "BayerRG8", 8, 8, cv::COLOR_BayerBG2BGR, 1},
    {kBayerGB8, "BayerGB8", 8, 8, cv::COLOR_BayerGR2BGR, 1},
    {kBayerBG8, "BayerBG8", 8, 8, cv::COLOR_BayerRG2BGR, 1},
    {kBayerGR10, "BayerGR10", 16, 10, cv::COLOR_BayerGB2BGR, 1},
    {kBayerRG10, "BayerRG10", 16, 10, cv::COLOR_BayerBG2BGR, 1},
    {kBayerGB10, "BayerGB10", 16, 10, cv::COLOR_BayerGR2BGR, 1},
    {kBayerBG10, "BayerBG10", 16, 10, cv::COLOR_BayerRG2BGR, 1},
    {kBayerGR12, "BayerGR12", 16, 12, cv::COLOR_BayerGB2BGR, 1},
    {kBayerRG12, "BayerRG12", 16, 12, cv::COLOR_BayerBG2BGR, 1},
    {kBayerGB12, "BayerGB12", 16, 12, cv::COLOR_BayerGR2BGR, 1},
    {kBayerBG12, "BayerBG12", 16, 12, cv::COLOR_BayerRG2BGR, 1},
    {kBayerGR16, "BayerGR16", 16, 16, cv::COLOR_BayerGB2BGR, 1},
    {kBayerRG16, "BayerRG16", 16, 16, cv::COLOR_BayerBG2BGR, 1},
    {kBayerGB16, "BayerGB16", 16, 16, cv::COLOR_BayerGR2BGR, 1},
    {kBayerBG16, "BayerBG16", 16, 16, cv::COLOR_BayerRG2BGR, 1},
    {kRGB8, "RGB8", 24, 8, cv::COLOR_RGB2BGR, 3},
    {kBGR8, "BGR8", 24, 8, -1, 3},
    {kYUV422Packed, "YUV422Packed", 16, 8, cv::COLOR_YUV2BGR_UYVY, 2},
    {kYUV422_YUYV, "YUV422_8", 16, 8, cv::COLOR_YUV2BGR_YUY2, 2},
};

const FormatInfo* find(uint32_t format) {
    for (const auto& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

// Samples of more than 8 bits (little-endian 16-bit words or packed) to
// their high byte, one byte per pixel.
void toEightBits(const FormatInfo& f, const unsigned char* in, size_t pixels, unsigned char* out) {
    switch (f.format) {
    case kMono10Packed:
    case kMono12Packed:
        // Bytes 0 and 2 of each group of three hold the 8 high bits of the
        // two pixels; byte 1 their low bits.
        for (size_t i = 0; i + 1 < pixels; i += 2, in += 3) {
            out[i] = in[0];
            out[i + 1] = in[2];
        }
        if (pixels % 2)
            out[pixels - 1] = in[0];
        return;
    case kMono12p:
        // p0 = b0 | (b1 & 0xF) << 8, p1 = b1 >> 4 | b2 << 4.
        for (size_t i = 0; i + 1 < pixels; i += 2, in += 3) {
            out[i] = static_cast<unsigned char>((in[0] >> 4) | ((in[1] & 0x0F) << 4));
            out[i + 1] = in[2];
        }
        if (pixels % 2)
            out[pixels - 1] = static_cast<unsigned char>((in[0] >> 4) | ((in[1] & 0x0F) << 4));
        return;
    case kMono10p: {
        // A continuous little-endian bit stream of 10-bit samples.
        for (size_t i = 0; i < pixels; ++i) {
            const size_t bit = i * 10;
            const unsigned lo = in[bit / 8];
            const unsigned hi = (bit / 8 + 1) < (pixels * 10 + 7) / 8 ? in[bit / 8 + 1] : 0;
            const unsigned sample = ((lo | hi << 8) >> (bit % 8)) & 0x3FF;
            out[i] = static_cast<unsigned char>(sample >> 2);
        }
        return;
    }
    default: {
        const int shift = f.sampleBits - 8;
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned sample = in[2 * i] | in[2 * i + 1] << 8;
            const unsigned v = sample >> shift;
            out[i] = static_cast<unsigned char>(v > 255 ? 255 : v);
        }
        return;
    }
    }
}

}  // namespace

int bytesPerPixel(uint32_t format) {
    const FormatInfo* f = find(format);
    return f && f->bits % 8 == 0 ? f->bits / 8 : 0;
}

size_t frameBytes(uint32_t format, int width, int height) {
    const FormatInfo* f = find(format);
    if (!f || width <= 0 || height <= 0)
        return 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (f->format == kMono10Packed || f->format == kMono12Packed || f->format == kMono12p)
        return (pixels + 1) / 2 * 3;
    return (pixels * static_cast<size_t>(f->bits) + 7) / 8;
}

std::string formatName(uint32_t format) {
    if (const FormatInfo* f = find(format))
        return f->name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", format);
    return text;
}

bool toBgr(const unsigned char* data, int width, int height, uint32_t format, unsigned char* out) {
    const FormatInfo* f = find(format);
    if (!f || width <= 0 || height <= 0)
        return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (f->cvCode < 0) {
        std::memcpy(out, data, pixels * 3);
        return true;
    }
    cv::Mat eight;
    const unsigned char* src = data;
    if (f->sampleBits > 8) {
        eight.create(height, width, CV_8UC1);
        toEightBits(*f, data, pixels, eight.data);
        src = eight.data;
    }
    const cv::Mat in(height, width, CV_8UC(f->channels8), const_cast<unsigned char*>(src));
    cv::Mat dst(height, width, CV_8UC3, out);
    cv::cvtColor(in, dst, f->cvCode);
    return true;
}

}  // namespace kcs
