// Fuzz entry for the project reader: whole files (length field first) and
// bare payloads, in memory and streamed in uneven blocks. A project that reads
// must save and read back to the same bytes, and streaming must not change
// the answer.
#include "io/core/ProjectFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plaquet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Project project;
    std::string error;
    decodeProjectFile(bytes, false, project, error);
    if (size < 4)
        return 0;
    std::string_view payload = bytes.substr(4);
    bool ok = decodeProjectPayload(payload, project, error);

    size_t at = 0, call = 0;
    ByteReader streamed(
        [&](unsigned char* dst, size_t max) {
            size_t n = std::min({max, payload.size() - at, size_t{1} + (call++ * 37) % 5000});
            std::memcpy(dst, payload.data() + at, n);
            at += n;
            return n;
        },
        payload.size(), 0, 4096);
    Project viaStream;
    if (decodeProjectPayload(streamed, viaStream, error) != ok || (ok && !(viaStream == project)))
        std::abort();
    if (!ok)
        return 0;

    std::string once = encodeProjectPayload(project);
    Project again;
    if (!decodeProjectPayload(once, again, error) || encodeProjectPayload(again) != once)
        std::abort();
    return 0;
}
