// Fuzz entry for the project reader: whole files (length field first) and
// bare payloads. A project that reads must save and read back to the same
// bytes.
#include "io/core/ProjectFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plaquet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Project project;
    std::string error;
    decodeProjectFile(bytes, false, project, error);
    if (size < 4 || !decodeProjectPayload(bytes.substr(4), project, error))
        return 0;
    std::string once = encodeProjectPayload(project);
    Project again;
    if (!decodeProjectPayload(once, again, error) || encodeProjectPayload(again) != once)
        std::abort();
    return 0;
}
