// The frames that carry companion messages over a local stream socket: a
// message (type, byte count, bytes) or the result that answers it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plaquet {

/// Bytes "MOL1": a peer that speaks something else is noticed at once.
inline constexpr uint32_t kFrameMagic = 0x314C4F4Du;
inline constexpr size_t kFrameHeaderSize = 20;
/// Largest message body the link carries. A layout of a few thousand placed
/// pieces is tens of megabytes; a claim beyond this is a broken peer.
inline constexpr uint32_t kMaxFramePayload = 256u * 1024u * 1024u;

enum class FrameKind : uint32_t { Message = 1, Result = 2 };

struct FrameHeader {
    FrameKind kind = FrameKind::Message;
    uint32_t sequence = 0; // chosen by the message's sender, echoed by its result
    uint32_t value = 0;    // message: the type (dwData); result: the result as i32 bits
    uint32_t size = 0;     // message: cbData; result: always 0

    std::array<unsigned char, kFrameHeaderSize> toBytes() const;
    int32_t result() const { return static_cast<int32_t>(value); }
};

/// One complete frame as read from the stream.
struct Frame {
    FrameHeader header;
    std::string payload;
};

/// Reads a header; nothing when the magic or kind is wrong, a result carries
/// bytes, or the size exceeds `maxPayload`.
std::optional<FrameHeader> decodeFrameHeader(const unsigned char* p, uint32_t maxPayload);

std::string encodeMessageFrame(uint32_t sequence, uint32_t type, std::string_view bytes);
std::string encodeResultFrame(uint32_t sequence, int32_t result);

} // namespace plaquet
