// size_lib.ini and the editing rules of the size tooth library.
#include "sizemarks/core/SizeLibrary.h"

#include "../platform/TempDir.h"
#include "platform/IniDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace plaquet {
namespace {

// Reads the whole file in binary mode, so the saved text can be searched and compared byte for
// byte.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Four libraries: lib1 has an empty name, and lib2's only pair has an empty size. Both are
// expected to be dropped, leaving Men and Women. mark_inner=TRUE reads as 1, and a count written
// as 3.000000 still counts as 3.
TEST(SizeLibraryFile, LoadsEntriesSkippingEmptyNamesAndPairsWithoutPattern) {
    test::TempDir dir;
    std::string path = dir.write("size_lib.ini",
                                 "[size_lib]\ncount=4\nsel_lib=1\nsel_size=2\n"
                                 "[lib0]\nlib_name=Men\nmark_inner=TRUE\nmark_width=3.000000\n"
                                 "mark_height=2\nsize_count=3.000000\nsize0=38\nlabel0=VV\n"
                                 "size1=39\nlabel1=\nsize2=40\nlabel2=UV\n"
                                 "[lib1]\nlib_name=\nsize_count=1\nsize0=1\nlabel0=V\n"
                                 "[lib2]\nlib_name=OnlyEmptyPairs\nsize_count=1\nsize0=\nlabel0=V\n"
                                 "[lib3]\nlib_name=Women\nmark_inner=0\nsize_count=1\nsize0=36.5\n"
                                 "label0=UH\n");
    SizeLibrary lib;
    lib.load(path);
    // Only Men and Women survive, although count=4 announces four sections.
    ASSERT_EQ(lib.entries.size(), 2u);
    const SizeLibEntry& men = lib.entries[0];
    EXPECT_EQ(men.name, "Men");
    EXPECT_EQ(men.inward, 1);
    EXPECT_EQ(men.width, 3.0);
    EXPECT_EQ(men.height, 2.0);
    // spacing and halfSpacing are absent from the file, so the entry keeps the defaults 2 and 4.
    EXPECT_EQ(men.spacing, 2.0);     // default
    EXPECT_EQ(men.halfSpacing, 4.0); // default
    // size1=39 has an empty label1, so the whole pair is skipped and sizes and patterns stay
    // aligned index by index: 38 with VV, 40 with UV.
    EXPECT_EQ(men.sizes, (std::vector<std::string>{"38", "40"}));
    EXPECT_EQ(men.patterns, (std::vector<std::string>{"VV", "UV"}));
    EXPECT_EQ(lib.entries[1].name, "Women");
    // sel_lib=1 and sel_size=2 are kept as read, not remapped after entries are skipped.
    EXPECT_EQ(lib.chosenEntry, 1);
    EXPECT_EQ(lib.chosenSize, 2);
}

// An empty file, a count of 4000000000 (beyond a 32-bit signed int) and a nonexistent path each
// give exactly one default entry.
TEST(SizeLibraryFile, MissingEmptyOrHugeCountGivesDefault) {
    test::TempDir dir;
    // Each pass writes the same file name, so each write replaces the previous content.
    for (std::string content : {std::string(), std::string("[size_lib]\ncount=4000000000\n")}) {
        SizeLibrary lib;
        std::string path = dir.write("size_lib.ini", content);
        lib.load(path);
        ASSERT_EQ(lib.entries.size(), 1u);
        // The whole entry is compared, so any change to defaultEntry changes what the loader falls
        // back to.
        EXPECT_EQ(lib.entries[0], SizeLibrary::defaultEntry());
    }
    SizeLibrary lib;
    // dir.file only forms a path and nothing is written, so the load finds no file.
    lib.load(dir.file("absent.ini"));
    EXPECT_EQ(lib.entries[0].name, "Default");
    EXPECT_EQ(lib.entries[0].sizes, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(lib.entries[0].patterns, (std::vector<std::string>{"VV", "UV"}));
}

TEST(SizeLibraryFile, SavesWithSixDecimalsAndReadsBackTheSame) {
    test::TempDir dir;
    SizeLibrary lib;
    lib.entries.push_back(SizeLibrary::defaultEntry());
    SizeLibEntry unnamed = SizeLibrary::defaultEntry();
    unnamed.name.clear(); // not written: leaves a gap in the numbers
    lib.entries.push_back(unnamed);
    SizeLibEntry second = SizeLibrary::defaultEntry();
    second.name = "尺码B";
    second.inward = 1;
    second.width = 1.25;
    lib.entries.push_back(second);
    lib.chosenEntry = 2;
    std::string path = dir.file("size_lib.ini");
    ASSERT_TRUE(lib.save(path));
    std::string text = readAll(path);
    // Numbers are written with six decimals: the default's two sizes give size_count=2.000000, and
    // width 1.25 gives 1.250000.
    EXPECT_NE(text.find("size_count=2.000000"), std::string::npos) << text;
    EXPECT_NE(text.find("mark_width=1.250000"), std::string::npos);
    // count is the vector size, including the unnamed entry whose section is skipped.
    EXPECT_NE(text.find("count=3"), std::string::npos);
    EXPECT_EQ(text.find("[lib1]"), std::string::npos);

    // Reading back drops nothing further. The gap means the second entry read equals `second`, and
    // chosenEntry stays 2 even though only two entries exist.
    SizeLibrary back;
    back.load(path);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0], lib.entries[0]);
    EXPECT_EQ(back.entries[1], second);
    EXPECT_EQ(back.chosenEntry, 2);
    // Load followed by save must be a fixed point: a second round gives identical bytes.
    ASSERT_TRUE(back.save(path));
    SizeLibrary again;
    again.load(path);
    std::string first = readAll(path);
    ASSERT_TRUE(again.save(path));
    EXPECT_EQ(readAll(path), first);
}

TEST(SizeLibraryFile, ReadsEveryEntryAndSizeAndNeverSavesOverAFileItCouldNotRead) {
    // More libraries and sizes than a cap would keep: the next save must not
    // lose any of them.
    test::TempDir dir;
    // 1200 libraries; the first has 1100 sizes, and sel_lib points at the last library.
    std::string text = "[size_lib]\ncount=1200\nsel_lib=1199\n";
    for (int i = 0; i < 1200; ++i) {
        const int sizes = i == 0 ? 1100 : 1;
        text += "[lib" + std::to_string(i) + "]\nlib_name=L" + std::to_string(i) +
                "\nsize_count=" + std::to_string(sizes) + ".000000\n";
        for (int k = 0; k < sizes; ++k)
            text += "size" + std::to_string(k) + "=" + std::to_string(k + 1) + "\nlabel" +
                    std::to_string(k) + "=V\n";
    }
    const std::string path = dir.write("size_lib.ini", text);
    SizeLibrary lib;
    lib.load(path);
    ASSERT_EQ(lib.entries.size(), 1200u);
    EXPECT_EQ(lib.entries[0].sizes.size(), 1100u);
    EXPECT_EQ(lib.entries[0].sizes.back(), "1100");
    EXPECT_EQ(lib.entries[1199].name, "L1199");
    // An empty unreadPath means the file was read, so saving over it is allowed.
    EXPECT_TRUE(lib.unreadPath.empty());
    ASSERT_TRUE(lib.save(path));
    SizeLibrary back;
    back.load(path);
    EXPECT_EQ(back.entries, lib.entries);

    // A file too large to be parsed gives the defaults and is never written over.
    const std::string big = dir.write("big.ini", "[size_lib]\ncount=1\n");
    // The file is padded to one byte past IniDocument::kMaxFileBytes, so it cannot be parsed.
    std::filesystem::resize_file(big, IniDocument::kMaxFileBytes + 1);
    SizeLibrary defaults;
    defaults.load(big);
    EXPECT_EQ(defaults.entries, std::vector<SizeLibEntry>{SizeLibrary::defaultEntry()});
    // unreadPath holds the path that failed to load. save refuses that path and leaves its size
    // unchanged, but writes any other path.
    EXPECT_EQ(defaults.unreadPath, big);
    EXPECT_FALSE(defaults.save(big));
    EXPECT_EQ(std::filesystem::file_size(big), IniDocument::kMaxFileBytes + 1);
    EXPECT_TRUE(defaults.save(dir.file("elsewhere.ini")));
}

// Starting from the default entry, the two added entries are named NewLib1 and NewLib2, each with
// sizes 1 and 2.
TEST(SizeLibraryEdits, InPlaceEditsKeepNamesAndSizesUniqueAndPatternsUpperCase) {
    SizeLibrary lib;
    lib.entries.push_back(SizeLibrary::defaultEntry());
    lib.addEntry();
    lib.addEntry();
    EXPECT_EQ(lib.entries[1].name, "NewLib1");
    EXPECT_EQ(lib.entries[2].name, "NewLib2");
    EXPECT_EQ(lib.entries[1].sizes, (std::vector<std::string>{"1", "2"}));

    // Patterns are trimmed and upper-cased; a pattern of only spaces is refused.
    EXPECT_TRUE(lib.setPattern(0, 1, " vhv "));
    EXPECT_EQ(lib.entries[0].patterns[1], "VHV");
    EXPECT_FALSE(lib.setPattern(0, 1, "   "));
    // A rename is refused when the name is empty or already used by another entry; an accepted
    // name is trimmed.
    EXPECT_FALSE(lib.renameEntry(1, "Default"));
    EXPECT_FALSE(lib.renameEntry(1, ""));
    EXPECT_TRUE(lib.renameEntry(1, " Men "));
    EXPECT_EQ(lib.entries[1].name, "Men");
    // The default's sizes are 3 and 4, so renaming size 0 to "4" would duplicate a size and is
    // refused.
    EXPECT_FALSE(lib.setSizeText(0, 0, "4"));
    EXPECT_TRUE(lib.setSizeText(0, 0, "38"));
    EXPECT_EQ(lib.entries[0].sizes[0], "38");
}

// The new size is the whole number after the largest: 40.5 gives 41, and the default's 3 and 4
// give 5. The new pattern is VH.
TEST(SizeLibraryEdits, AddingASizeTakesTheOneAfterTheLargest) {
    SizeLibrary lib;
    SizeLibEntry e = SizeLibrary::defaultEntry();
    e.sizes = {"38", "40.5", "39"};
    e.patterns = {"V", "V", "V"};
    lib.entries.push_back(e);
    lib.addSize(0);
    EXPECT_EQ(lib.entries[0].sizes.back(), "41");
    EXPECT_EQ(lib.entries[0].patterns.back(), "VH");
    EXPECT_EQ(SizeLibrary::nextSize(SizeLibrary::defaultEntry()), "5");
}

// Removing entry 0 while entry 1 is chosen leaves both choices at 0. The last entry and the last
// size of an entry cannot be removed.
TEST(SizeLibraryEdits, TheLastEntryAndTheLastSizeCannotBeDeleted) {
    SizeLibrary lib;
    lib.entries.push_back(SizeLibrary::defaultEntry());
    lib.addEntry();
    lib.chosenEntry = 1;
    lib.chosenSize = 1;
    EXPECT_TRUE(lib.removeEntry(0));
    EXPECT_EQ(lib.chosenEntry, 0);
    EXPECT_EQ(lib.chosenSize, 0);
    EXPECT_FALSE(lib.removeEntry(0));
    EXPECT_TRUE(lib.removeSize(0, 1));
    EXPECT_FALSE(lib.removeSize(0, 0));
    EXPECT_EQ(lib.entries.size(), 1u);
    EXPECT_EQ(lib.entries[0].sizes.size(), 1u);
}

// The cases fix the exact text returned. A letter prefix and a trailing # are dropped, A1-40 gives
// its last number 40, 40.50# gives 40.5 while 38.0 stays 38.0, a bare trailing point is dropped,
// and XL gives an empty string.
TEST(SizeLibraryPatterns, TheSizeNumberOfASizeTextFindsItsPattern) {
    struct Case {
        const char* text;
        const char* number;
    };
    const Case cases[] = {{"36.5", "36.5"}, {"L38", "38"},   {"40.50#", "40.5"}, {"38.0", "38.0"},
                          {"38#", "38"},    {"A1-40", "40"}, {"XL", ""},         {"39.", "39"}};
    for (const Case& c : cases)
        EXPECT_EQ(SizeLibrary::sizeNumber(c.text), c.number) << c.text;

    SizeLibrary lib;
    SizeLibEntry e = SizeLibrary::defaultEntry();
    e.sizes = {"38", "40.5"};
    e.patterns = {"VV", "VUH"};
    lib.entries.push_back(e);
    // Sizes are matched by that number: Vamp38 finds 38, and 40.50# finds 40.5. 39 has no entry,
    // so the result is empty.
    EXPECT_EQ(lib.patternForSize("Vamp38"), "VV");
    EXPECT_EQ(lib.patternForSize("40.50#"), "VUH");
    EXPECT_EQ(lib.patternForSize("39"), "");
}

} // namespace
} // namespace plaquet
