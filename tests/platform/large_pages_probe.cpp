// Test helper: asks for large heap pages, then reports how many times it was
// started, the tunables it runs with, whether the advised heap is set up, how
// many megabytes of its heap carry the huge-page advice, and its arguments,
// one per line.
#include "platform/LargePages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
// Megabytes of [heap] mappings whose VmFlags include "hg" (MADV_HUGEPAGE).
long advisedHeapMb() {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool heap = false;
    long kb = 0, advised = 0;
    while (std::getline(in, line)) {
        if (line.find('-') < line.find(' ') && line.find(' ') != std::string::npos &&
            line.rfind("VmFlags", 0) != 0 && line.find(':') > line.find(' ')) {
            heap = line.find("[heap]") != std::string::npos;
            kb = 0;
        } else if (heap && line.rfind("Size:", 0) == 0) {
            kb = std::atol(line.c_str() + 5);
        } else if (heap && line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos) {
            advised += kb;
        }
    }
    return advised / 1024;
}
} // namespace

int main(int argc, char** argv) {
    const char* starts = std::getenv("PROBE_STARTS");
    std::string count = std::to_string((starts ? std::atoi(starts) : 0) + 1);
    setenv("PROBE_STARTS", count.c_str(), 1);
    plaquet::useLargeHeapPages(argv);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("%s\n%s\n%d\n%s\n", count.c_str(), tunables ? tunables : "(unset)",
                plaquet::largeHeapPagesActive() ? 1 : 0,
                advisedHeapMb() >= 512 ? "advised" : "not advised");
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    return 0;
}
