// Fuzz entry for what the companion can send: the bytes as a stream of link
// frames, and every message body (and the whole input) as a type-1 block.
#include "settings/CompanionReceiver.h"
#include "platform/FrameParser.h"

#include <cstdint>
#include <string_view>

namespace {
void checkCalibration(std::string_view bytes) {
    auto m = plaquet::decodeCalibrationMessage(bytes);
    if (!m.data)
        return;
    if (bytes.size() != plaquet::ProjectorCalibration::kSize +
                            m.data->grid.size() * plaquet::CalibrationCell::kSize)
        __builtin_trap();
    auto again = plaquet::decodeCalibrationMessage(plaquet::encodeProjectorCalibration(*m.data));
    if (!again.data || !(*again.data == *m.data))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkCalibration(bytes);

    // Small limit so that body lengths the fuzzer invents are reachable.
    plaquet::FrameParser parser(1 << 16);
    // Uneven pieces, as a socket delivers them.
    size_t at = 0, step = 1;
    while (at < bytes.size()) {
        size_t n = std::min(step, bytes.size() - at);
        parser.feed(bytes.data() + at, n);
        at += n;
        step = step * 3 % 61 + 1;
        plaquet::Frame f;
        while (parser.next(f) == plaquet::FrameParser::Status::Frame) {
            if (f.payload.size() != f.header.size)
                __builtin_trap();
            if (f.header.kind == plaquet::FrameKind::Message)
                checkCalibration(f.payload);
        }
    }
    return 0;
}
