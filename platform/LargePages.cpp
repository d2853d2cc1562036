// A heap region advised for transparent huge pages, set up once at start.
#include "LargePages.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define PLAQUET_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLAQUET_SANITIZED 1
#endif

namespace plaquet {

namespace {
constexpr std::string_view kTunable = "glibc.malloc.hugetlb";
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
bool gActive = false;

// A kernel without transparent huge pages, or with them switched off, would
// make the reserve pointless.
bool transparentHugePagesAvailable() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(in, modes) && modes.find("[never]") == std::string::npos;
}
} // namespace

bool largePagesChosenByTunable(const char* current) {
    std::string_view value = current ? current : "";
    for (size_t start = 0; start <= value.size();) {
        size_t end = value.find(':', start);
        if (end == std::string_view::npos)
            end = value.size();
        std::string_view item = value.substr(start, end - start);
        if (item.size() > kTunable.size() && item.substr(0, kTunable.size()) == kTunable &&
            item[kTunable.size()] == '=')
            return true;
        start = end + 1;
    }
    return false;
}

bool largeHeapPagesActive() {
    return gActive;
}

void useLargeHeapPages(char**) {
#if defined(__GLIBC__) && !defined(PLAQUET_SANITIZED)
    if (gActive || largePagesChosenByTunable(std::getenv("GLIBC_TUNABLES")) ||
        !transparentHugePagesAvailable())
        return;
    // Every thread allocates from the one heap (the readers run on a thread of
    // their own), and large blocks come from it too instead of separate maps.
    // The heap grows once by the reserve, which the trim threshold then keeps.
    const int reserve = static_cast<int>(kLargeHeapReserve);
    if (!mallopt(M_ARENA_MAX, 1) || !mallopt(M_MMAP_MAX, 0) ||
        !mallopt(M_TRIM_THRESHOLD, reserve + (64 << 20)) || !mallopt(M_TOP_PAD, reserve))
        return;
    // Larger than what is left at the top, so the heap must grow.
    void* probe = std::malloc(size_t(1) << 20);
    mallopt(M_TOP_PAD, 128 << 10); // later growth in ordinary steps
    if (!probe)
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    std::free(probe);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0)
        gActive = true;
#endif
}

} // namespace plaquet
