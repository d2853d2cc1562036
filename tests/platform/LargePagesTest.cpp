// Large heap pages: the tunable is added once, next to the caller's own
// tunables, never over a choice already made, and the restarted program
// keeps its arguments.
#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

using namespace plaquet;

TEST(LargePages, TunableAddedBesideTheCallersOwn) {
    struct Case {
        const char* current;
        std::string want;
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=0", "glibc.malloc.check=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlbx=2", "glibc.malloc.hugetlbx=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.check=0:glibc.malloc.hugetlb=2", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tunablesWithLargePages(c.current), c.want) << (c.current ? c.current : "null");
}

namespace {
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 256> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    pclose(p);
    return out;
}
} // namespace

TEST(LargePages, ProgramRestartsOnceWithItsArguments) {
    std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(thp, modes) || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "this kernel has no transparent huge pages, so nothing restarts";
    const std::string probe = LARGE_PAGES_PROBE;
    EXPECT_EQ(run("env -u GLIBC_TUNABLES '" + probe + "' 'two words' -x"),
              "2\nglibc.malloc.hugetlb=1\ntwo words\n-x\n");
    EXPECT_EQ(run("GLIBC_TUNABLES=glibc.malloc.check=0 '" + probe + "'"),
              "2\nglibc.malloc.check=0:glibc.malloc.hugetlb=1\n");
    // Whoever started us already chose: no restart.
    EXPECT_EQ(run("GLIBC_TUNABLES=glibc.malloc.hugetlb=0 '" + probe + "' a"),
              "1\nglibc.malloc.hugetlb=0\na\n");
}
