// Fuzz entry for the hide side file reader: a file that reads must write
// back to a file that reads to the same hide and zones.
#include "io/core/HideFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plaquet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LeatherHide leather;
    ProjectStamp stamp;
    std::string error;
    if (!decodeHideFile(text, leather, stamp, error))
        return 0;
    const std::string again = encodeHideFile(leather, stamp);
    LeatherHide back;
    ProjectStamp stampBack;
    if (!decodeHideFile(again, back, stampBack, error) || !(back == leather) || !(stampBack == stamp))
        std::abort();
    usableHideArea(leather, 5.0);
    return 0;
}
