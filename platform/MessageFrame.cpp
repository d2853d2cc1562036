// Byte layout of link frames (little-endian).
#include "MessageFrame.h"

#include <string_view>

namespace plaquet {

namespace {
// put32 writes the lowest byte first, so 0x04030201 becomes bytes 01 02 03 04 at p[0..3]. get32
// reads them back in the same order, so the layout does not depend on the host's byte order.
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
} // namespace

// Five 32-bit fields fill the 20-byte header: the magic at offset 0, then kind, sequence, value
// and size at offsets 4, 8, 12 and 16.
std::array<unsigned char, kFrameHeaderSize> FrameHeader::toBytes() const {
    std::array<unsigned char, kFrameHeaderSize> b{};
    put32(b.data() + 0, kFrameMagic);
    put32(b.data() + 4, static_cast<uint32_t>(kind));
    put32(b.data() + 8, sequence);
    put32(b.data() + 12, value);
    put32(b.data() + 16, size);
    return b;
}

// p must point at kFrameHeaderSize readable bytes. The kind is checked as a raw number, so a value
// such as 3 is rejected before it is cast to FrameKind.
std::optional<FrameHeader> decodeFrameHeader(const unsigned char* p, uint32_t maxPayload) {
    if (get32(p) != kFrameMagic)
        return std::nullopt;
    FrameHeader h;
    uint32_t kind = get32(p + 4);
    if (kind != static_cast<uint32_t>(FrameKind::Message) &&
        kind != static_cast<uint32_t>(FrameKind::Result))
        return std::nullopt;
    h.kind = static_cast<FrameKind>(kind);
    h.sequence = get32(p + 8);
    h.value = get32(p + 12);
    h.size = get32(p + 16);
    // A result keeps its answer in the header, so any non-zero size means a broken stream. A size
    // over maxPayload is refused before the caller reserves room for it.
    if (h.size > maxPayload || (h.kind == FrameKind::Result && h.size != 0))
        return std::nullopt;
    return h;
}

std::string encodeMessageFrame(uint32_t sequence, uint32_t type, std::string_view bytes) {
    FrameHeader h{FrameKind::Message, sequence, type, static_cast<uint32_t>(bytes.size())};
    auto head = h.toBytes();
    std::string out;
    out.reserve(head.size() + bytes.size());
    out.append(reinterpret_cast<const char*>(head.data()), head.size());
    out.append(bytes);
    return out;
}

std::string encodeResultFrame(uint32_t sequence, int32_t result) {
    // A negative result is stored as its two's-complement bits: -1 becomes 0xFFFFFFFF, and
    // FrameHeader::result casts it back to -1.
    FrameHeader h{FrameKind::Result, sequence, static_cast<uint32_t>(result), 0};
    auto head = h.toBytes();
    return std::string(reinterpret_cast<const char*>(head.data()), head.size());
}

} // namespace plaquet
