// Test helper: asks for large heap pages, then reports how many times it was
// started, the tunables it runs with, and its arguments, one per line.
#include "platform/LargePages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* starts = std::getenv("PROBE_STARTS");
    std::string count = std::to_string((starts ? std::atoi(starts) : 0) + 1);
    setenv("PROBE_STARTS", count.c_str(), 1);
    plaquet::useLargeHeapPages(argv);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("%s\n%s\n", count.c_str(), tunables ? tunables : "(unset)");
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    return 0;
}
