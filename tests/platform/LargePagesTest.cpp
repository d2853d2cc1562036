// Large heap pages: set up in the running process (never by a restart), left
// to glibc when its tunable already decides, and never passed on to children.
#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

using namespace plaquet;

TEST(LargePages, TheCallersTunableDecides) {
    struct Case {
        const char* current;
        bool chosen;
    };
    const Case cases[] = {
        {nullptr, false},
        {"", false},
        {"glibc.malloc.check=0", false},
        {"glibc.malloc.hugetlbx=2", false},
        {"glibc.malloc.hugetlb=0", true},
        {"glibc.malloc.check=0:glibc.malloc.hugetlb=2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(largePagesChosenByTunable(c.current), c.chosen)
            << (c.current ? c.current : "null");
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

TEST(LargePages, AdvisedHeapWithoutRestartOrInheritedSetting) {
    std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(thp, modes) || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "this kernel has no transparent huge pages";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer owns the heap";
#endif
    const std::string probe = LARGE_PAGES_PROBE;
    // Started once, arguments intact, no tunable handed on, the heap advised.
    EXPECT_EQ(run("env -u GLIBC_TUNABLES '" + probe + "' 'two words' -x"),
              "1\n(unset)\n1\nadvised\ntwo words\n-x\n");
    EXPECT_EQ(run("GLIBC_TUNABLES=glibc.malloc.check=0 '" + probe + "'"),
              "1\nglibc.malloc.check=0\n1\nadvised\n");
    // Whoever started us already chose glibc's own setting: left alone.
    EXPECT_EQ(run("GLIBC_TUNABLES=glibc.malloc.hugetlb=0 '" + probe + "' a"),
              "1\nglibc.malloc.hugetlb=0\n0\nnot advised\na\n");
}
