// Fuzz entry for size_lib.ini: any bytes load into a library that keeps the
// editor's promises (at least one entry, every entry with sizes and as many
// patterns), and what is saved reads back the same.
#include "sizemarks/core/SizeLibrary.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = "/tmp/fuzz_sizelib-" + std::to_string(getpid()) + ".ini";
    static const std::string out = in + ".out";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size > 0) // an empty input may come as a null pointer
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    plaquet::SizeLibrary lib;
    lib.load(in);
    if (lib.entries.empty())
        __builtin_trap();
    for (const plaquet::SizeLibEntry& e : lib.entries)
        if (e.name.empty() || e.sizes.empty() || e.sizes.size() != e.patterns.size())
            __builtin_trap();
    (void)lib.entry();
    (void)lib.patternForSize("38.5");
    if (lib.save(out)) {
        plaquet::SizeLibrary back;
        back.load(out);
        // Names, sizes and patterns are kept; values come back as "%f" gives them.
        if (back.entries.size() != lib.entries.size())
            __builtin_trap();
        for (size_t i = 0; i < lib.entries.size(); ++i)
            if (back.entries[i].name != lib.entries[i].name ||
                back.entries[i].sizes != lib.entries[i].sizes ||
                back.entries[i].patterns != lib.entries[i].patterns)
                __builtin_trap();
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
