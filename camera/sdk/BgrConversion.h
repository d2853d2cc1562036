// Camera pixel formats (GenICam numbers) the camera layer converts to BGR.
#pragma once

#include <cstdint>

namespace kcs {

inline constexpr uint32_t kMono8 = 0x01080001u;
inline constexpr uint32_t kBayerGR8 = 0x01080008u;
inline constexpr uint32_t kBayerRG8 = 0x01080009u;
inline constexpr uint32_t kBayerGB8 = 0x0108000Au;
inline constexpr uint32_t kBayerBG8 = 0x0108000Bu;
inline constexpr uint32_t kRGB8 = 0x02180014u;
inline constexpr uint32_t kBGR8 = 0x02180015u;

/// Bytes per pixel of a format we convert, 0 for any other.
int bytesPerPixel(uint32_t format);

/// Converts `width` x `height` pixels of `format` (rows top first, no
/// padding) to BGR in `out` (width x height x 3 bytes). False for a format
/// not converted.
bool toBgr(const unsigned char* data, int width, int height, uint32_t format, unsigned char* out);

}  // namespace kcs
