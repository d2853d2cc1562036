// Fill colour tables: order, rules, the name palette, pruning and the files.
#include "projection/core/FillColors.h"

#include "platform/IniDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace plaquet {
namespace {

constexpr uint32_t kBlue = 0xff0000, kGreen = 0x00ff00, kYellow = 0x00ffff;

// Collects the keys in table order, so one comparison checks the whole order of a table.
std::vector<std::string> keys(const std::vector<FillEntry>& t) {
    std::vector<std::string> k;
    for (const FillEntry& e : t)
        k.push_back(e.key);
    return k;
}

// Gives each test its own directory, named from the run's random seed and the test's name, and
// removes it when the test ends.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("plaquet-fill-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left in the directory by an earlier run before the test writes its
        // files.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

TEST(FillColors, SizesStoredInDescendingOrder) {
    FillColors f;
    for (const char* size : {"38", "40", "39", "39.5", "7", "abc"})
        f.addSize({1, 0, size});
    // Sorted by sizeValue, highest first: 40 (400), 39.5 (395), 39 (390), 38 (380), 7 (70), then
    // abc (0).
    EXPECT_EQ(keys(f.sizes), (std::vector<std::string>{"40", "39.5", "39", "38", "7", "abc"}));
    struct Case {
        const char* key;
        int32_t value;
    } cases[] = {{"38", 380}, {"39.5", 395}, {" 41#", 410}, {"-2", -20}, {"", 0}, {"L", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FillColors::sizeValue(c.key), c.value) << c.key;
}

TEST(FillColors, BySizeOnlyListedSizesAreFilled) {
    FillColors f;
    f.addSize({1, kBlue, "38"});
    f.addSize({0, kGreen, "39"});
    EXPECT_TRUE(f.enabledFor("Toe", "38"));
    EXPECT_FALSE(f.enabledFor("Toe", "39"));  // switched off
    EXPECT_FALSE(f.enabledFor("Toe", "40"));  // missing: not filled
    // Keys match on their exact text; "38 " is not trimmed to 38.
    EXPECT_FALSE(f.enabledFor("Toe", "38 ")); // exact text only
    EXPECT_EQ(f.colorFor("Toe", "38"), kBlue);
    // A size missing from the table still gets a colour (kFillRed), although enabledFor says it is
    // not filled.
    EXPECT_EQ(f.colorFor("Toe", "40"), kFillRed);
    // In by-size mode colorFor adds nothing to the name table.
    EXPECT_TRUE(f.names.empty());
}

TEST(FillColors, ByNameTakesThePaletteInTableOrder) {
    FillColors f;
    f.mode = FillColors::kByName;
    EXPECT_EQ(f.colorFor("Vamp", ""), kFillRed); // empty palette: red, no entry
    EXPECT_TRUE(f.names.empty());
    // The size table is the palette, taken in its stored order; the size passed to colorFor plays
    // no part in name mode.
    f.sizes = {{1, kBlue, "40"}, {1, kGreen, "39"}, {1, kYellow, "38"}};
    EXPECT_EQ(f.colorFor("Vamp", "38"), kBlue);
    EXPECT_EQ(f.colorFor("Toe", "38"), kGreen);
    EXPECT_EQ(f.colorFor("Vamp", "40"), kBlue); // the same name keeps its colour
    EXPECT_EQ(f.colorFor("Heel", "38"), kYellow);
    // A name that finds the palette used up gets red and is not added to the name table.
    EXPECT_EQ(f.colorFor("Lining", "38"), kFillRed); // palette used up
    EXPECT_EQ(keys(f.names), (std::vector<std::string>{"Vamp", "Toe", "Heel"}));
    // In name mode, names missing from the table are filled, which is the opposite of by-size
    // mode.
    EXPECT_TRUE(f.enabledFor("Lining", "")); // not in the name table: filled
    f.names[1].enabled = 0;
    EXPECT_FALSE(f.enabledFor("Toe", ""));

    // Pruning at export: only with more than 9 placed pieces.
    std::vector<std::string> placed(9, "Heel");
    // With 9 placed pieces nothing is pruned, so Toe stays although it was not placed.
    f.pruneNames(placed);
    EXPECT_EQ(f.names.size(), 3u);
    placed.push_back("Vamp");
    // With 10 placed pieces, each name not among the placed ones is removed, and the others keep
    // their order.
    f.pruneNames(placed);
    EXPECT_EQ(keys(f.names), (std::vector<std::string>{"Vamp", "Heel"}));
    // The freed green goes to the next new name.
    EXPECT_EQ(f.colorFor("Tongue", ""), kGreen);
}

TEST(FillColors, FileRoundTripAndDeletion) {
    TempDir dir;
    const std::string path = dir.file("fill_cfg.ini");
    FillColors f;
    f.mode = FillColors::kByName;
    f.addSize({1, kBlue, "38"});
    f.addSize({0, 16711935, "40"});
    f.names = {{1, kGreen, "Toe"}};
    // save returns an empty string on success.
    ASSERT_EQ(f.save(path), "");
    const IniDocument doc = IniDocument::load(path);
    EXPECT_EQ(doc.value("fill_set", "count"), "2");
    EXPECT_EQ(doc.value("fill_set", "fill_type"), "1");
    // fill1 holds 40 because the table is written in its stored, descending order.
    EXPECT_EQ(doc.value("fill1", "size"), "40");
    EXPECT_EQ(doc.value("fill1", "enable"), "0");
    EXPECT_EQ(doc.value("fill1", "color"), "16711935");
    // Two sizes fill fill1 and fill2; the one-entry name table would have been a third section.
    EXPECT_FALSE(doc.hasSection("fill3")); // the name table is not stored

    FillColors g;
    ASSERT_TRUE(g.load(path));
    EXPECT_EQ(g.sizes, f.sizes);
    // fill_type 1 is read back as by-name mode.
    EXPECT_EQ(g.mode, FillColors::kByName);

    // Deleting every size and saving deletes the file.
    g.sizes.clear();
    ASSERT_EQ(g.save(path), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    // load on a missing file returns false and leaves an empty table in by-size mode.
    EXPECT_FALSE(g.load(path));
    EXPECT_TRUE(g.sizes.empty());
    EXPECT_EQ(g.mode, FillColors::kBySize);
}

TEST(FillColors, ReadsDefaultsSkipsEmptySizesAndIgnoresHugeCounts) {
    TempDir dir;
    const std::string path = dir.file("odd.ficfg");
    // The huge count is ignored; fill1 has an empty size and is skipped, and fill07 is not read.
    std::ofstream(path) << "[fill_set]\r\ncount=4000000000\r\n[fill2]\r\nsize=39\r\n[fill1]\r\nsize=\r\n"
                           "[fill3]\r\nsize=41\r\nenable=1\r\ncolor=65280\r\n[fill07]\r\nsize=x\r\n";
    FillColors f;
    // This entry does not survive the import, which replaces the whole table.
    f.addSize({1, 1, "keep"});
    ASSERT_TRUE(f.importFrom(path));
    ASSERT_EQ(f.sizes.size(), 2u);
    EXPECT_EQ(f.sizes[0], (FillEntry{0, 255, "39"})); // enable 0 and colour 255 by default
    // Imported entries keep their section order (39 before 41) and are not re-sorted by size.
    EXPECT_EQ(f.sizes[1], (FillEntry{1, 65280, "41"}));
    // Importing a missing file changes nothing.
    EXPECT_FALSE(f.importFrom(dir.file("missing.ficfg")));
    // A failed import leaves the table as it was.
    EXPECT_EQ(f.sizes.size(), 2u);
}

TEST(FillColors, ExportReplacesTheFileAndKeepsAGivenExtension) {
    TempDir dir;
    // The extension is added only when missing; an existing one, in any letter case, is kept as
    // written.
    EXPECT_EQ(FillColors::withFicfgExtension("/t/a"), "/t/a.ficfg");
    EXPECT_EQ(FillColors::withFicfgExtension("/t/a.FICFG"), "/t/a.FICFG");
    EXPECT_EQ(FillColors::withFicfgExtension("/t/a.FiCfg"), "/t/a.FiCfg");
    const std::string path = dir.file("b.ficfg");
    // The existing file has sections the export will not write, so the check below shows that the
    // file is replaced rather than merged.
    std::ofstream(path) << "[fill_set]\r\ncount=9\r\n[fill9]\r\nsize=old\r\n";
    FillColors f;
    f.addSize({1, kBlue, "38"});
    ASSERT_EQ(f.exportTo(path), "");
    FillColors g;
    ASSERT_TRUE(g.importFrom(path));
    EXPECT_EQ(keys(g.sizes), (std::vector<std::string>{"38"})); // old content gone
    FillColors empty;
    // Exporting an empty table deletes the file, as save does.
    ASSERT_EQ(empty.exportTo(path), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace plaquet
