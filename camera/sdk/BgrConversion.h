// Camera pixel formats (GenICam numbers) the camera layer converts to 8-bit
// BGR, the only form the camera manager stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kcs {

inline constexpr uint32_t kMono8 = 0x01080001u;
inline constexpr uint32_t kMono10 = 0x01100003u;
inline constexpr uint32_t kMono12 = 0x01100005u;
inline constexpr uint32_t kMono14 = 0x01100025u;
inline constexpr uint32_t kMono16 = 0x01100007u;
/// GigE Vision's packing: two pixels in three bytes, high bits in bytes 0, 2.
inline constexpr uint32_t kMono10Packed = 0x010C0004u;
inline constexpr uint32_t kMono12Packed = 0x010C0006u;
/// GenICam's "p" packing: pixels back to back, least significant bit first.
inline constexpr uint32_t kMono10p = 0x010A0046u;
inline constexpr uint32_t kMono12p = 0x010C0047u;
inline constexpr uint32_t kBayerGR8 = 0x01080008u;
inline constexpr uint32_t kBayerRG8 = 0x01080009u;
inline constexpr uint32_t kBayerGB8 = 0x0108000Au;
inline constexpr uint32_t kBayerBG8 = 0x0108000Bu;
inline constexpr uint32_t kBayerGR10 = 0x0110000Cu;
inline constexpr uint32_t kBayerRG10 = 0x0110000Du;
inline constexpr uint32_t kBayerGB10 = 0x0110000Eu;
inline constexpr uint32_t kBayerBG10 = 0x0110000Fu;
inline constexpr uint32_t kBayerGR12 = 0x01100010u;
inline constexpr uint32_t kBayerRG12 = 0x01100011u;
inline constexpr uint32_t kBayerGB12 = 0x01100012u;
inline constexpr uint32_t kBayerBG12 = 0x01100013u;
inline constexpr uint32_t kBayerGR16 = 0x0110002Eu;
inline constexpr uint32_t kBayerRG16 = 0x0110002Fu;
inline constexpr uint32_t kBayerGB16 = 0x01100030u;
inline constexpr uint32_t kBayerBG16 = 0x01100031u;
inline constexpr uint32_t kRGB8 = 0x02180014u;
inline constexpr uint32_t kBGR8 = 0x02180015u;
/// YUV 4:2:2, 8 bits: U Y V Y (GigE Vision's "YUV422Packed") and Y U Y V.
inline constexpr uint32_t kYUV422Packed = 0x0210001Fu;
inline constexpr uint32_t kYUV422_YUYV = 0x02100032u;

/// Bytes per pixel of a converted format stored in whole bytes (1, 2 or 3);
/// 0 for packed formats and formats not converted.
int bytesPerPixel(uint32_t format);

/// Bytes a `width` x `height` frame of `format` takes (rows back to back);
/// 0 for a format not converted.
size_t frameBytes(uint32_t format, int width, int height);

/// The format's GenICam name ("Mono12p"), or its number in hexadecimal.
std::string formatName(uint32_t format);

/// Converts `width` x `height` pixels of `format` (rows top first, no
/// padding, frameBytes long) to 8-bit BGR in `out` (width x height x 3
/// bytes): samples of more than 8 bits keep their 8 high bits. False for a
/// format not converted.
bool toBgr(const unsigned char* data, int width, int height, uint32_t format, unsigned char* out);

}  // namespace kcs
