// Restart with glibc's large-page heap tunable.
#include "LargePages.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace plaquet {

namespace {
constexpr std::string_view kTunable = "glibc.malloc.hugetlb";

// A kernel without transparent huge pages, or with them switched off, would
// make the restart pointless.
bool transparentHugePagesAvailable() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(in, modes) && modes.find("[never]") == std::string::npos;
}

} // namespace

std::string tunablesWithLargePages(const char* current) {
    std::string_view value = current ? current : "";
    for (size_t start = 0; start <= value.size();) {
        size_t end = value.find(':', start);
        if (end == std::string_view::npos)
            end = value.size();
        std::string_view item = value.substr(start, end - start);
        if (item.size() > kTunable.size() && item.substr(0, kTunable.size()) == kTunable &&
            item[kTunable.size()] == '=')
            return {};
        start = end + 1;
    }
    std::string out(value);
    if (!out.empty())
        out += ':';
    out += kTunable;
    out += "=1";
    return out;
}

void useLargeHeapPages(char** argv) {
    if (!transparentHugePagesAvailable())
        return;
    std::string tunables = tunablesWithLargePages(std::getenv("GLIBC_TUNABLES"));
    if (tunables.empty() || !argv || !argv[0])
        return;
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not restarted (no /proc, a sandbox): the setting still reaches the
    // processes we start, and this one carries on as it is.
}

} // namespace plaquet
