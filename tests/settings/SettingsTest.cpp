// Loading and saving the settings file.
#include "settings/Settings.h"

#include "../platform/TempDir.h"
#include "settings/CIni.h"

#include <gtest/gtest.h>

using namespace plaquet;

// The text is split on '_' after its first character. Each part reads as an integer, with
// non-digits giving 0. So "_3" stays one part worth 0, and "2__1" has an empty middle part worth
// 0. Empty text gives {-1}.
TEST(Settings, IndexTxtParsing) {
    struct Case {
        const char* text;
        std::vector<int32_t> parts;
    } cases[] = {
        {"", {-1}},
        {"2_0", {2, 0}},
        {"_3", {0}},  // an underscore at the start does not split
        {"1_2_5", {1, 2, 5}},
        {"4", {4}},
        {"2__1", {2, 0, 1}},
        {"x", {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIndexTxt(c.text), c.parts) << c.text;
    EXPECT_EQ(formatIndexTxt({2, 0}), "2_0");
    EXPECT_EQ(formatIndexTxt({-1}), "-1");
}

// load resets every member before reading, so the 99 set beforehand becomes the default 0.1 when
// the file is missing.
TEST(Settings, MissingFileGivesDefaults) {
    test::TempDir dir;
    Settings s;
    s.layout_dis = 99;
    s.load(dir.file("none.ini"));
    EXPECT_DOUBLE_EQ(s.layout_dis, 0.1);
    EXPECT_EQ(s.split_ch, "#");
    EXPECT_EQ(s.txt_clr, 16711680);
    EXPECT_EQ(s.g_win_startx, -1);
    EXPECT_EQ(s.plt_unit, 1016);
    EXPECT_EQ(s.chosenParts, std::vector<int32_t>{-1});
    EXPECT_EQ(s.out_color, 3499673);
}

// Flags read through the yes/no rules ("Yes" gives 1, "no" gives 0). Of the three recent entries,
// only the path to an existing file is kept: the empty one and the missing one are dropped.
TEST(Settings, ValuesAreReadFromTheirSections) {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini",
                                 "[layout_set]\nlayout_dis=2.000000\nshow_grid=Yes\nsplit_ch=-\n"
                                 "index_txt=2_0\nlanguage=1\n[import_set]\nplt_unit=40\n"
                                 "deal_hole=no\n[other_set]\ng_win_startx=-1\n[prj_type]\ntype=1\n"
                                 "[recent_file]\ncount=3\n0=\n1=/no/such/file.plq\n2=" +
                                     dir.file("layout_cfg.ini") + "\n");
    Settings s;
    s.load(path);
    EXPECT_DOUBLE_EQ(s.layout_dis, 2.0);
    EXPECT_EQ(s.show_grid, 1);
    EXPECT_EQ(s.split_ch, "-");
    EXPECT_EQ(s.chosenParts, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(s.language, 1);
    EXPECT_EQ(s.plt_unit, 40);
    EXPECT_EQ(s.deal_hole, 0);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.recentFiles, std::vector<std::string>{dir.file("layout_cfg.ini")});
}

// The exit group writes mark_size, import_set and other_set keys. plt_unit and the layout_set keys
// are left out, so the stored 40 survives and loads again.
TEST(Settings, ExitGroupNeverWritesPltUnitOrLayoutKeys) {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini", "[import_set]\nplt_unit=40\n");
    Settings s;
    s.load(path);
    s.mark_width = 3.5;
    s.deal_inout = 1;
    s.g_win_left = 12;
    s.layout_dis = 7;
    ASSERT_TRUE(s.saveExitGroup(path));
    CIni ini(path);
    EXPECT_EQ(ini.ReadString("import_set", "plt_unit"), "40");
    EXPECT_EQ(ini.ReadString("mark_size", "mark_width"), "3.500000");
    EXPECT_EQ(ini.ReadInt("import_set", "deal_inout", 0), 1);
    EXPECT_EQ(ini.ReadInt("other_set", "g_win_left", 0), 12);
    EXPECT_EQ(ini.ReadString("layout_set", "layout_dis", "none"), "none");
    Settings again;
    again.load(path);
    EXPECT_EQ(again.plt_unit, 40);
    EXPECT_DOUBLE_EQ(again.mark_width, 3.5);
}

// autosave_s is 60 when the key is absent. A stored 0 is kept rather than replaced by the default,
// and the exit group writes the member back under other_set.
TEST(Settings, AutosaveSecondsDefaultSixtyZeroIsOffAndWrittenAtExit) {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini", "[other_set]\ng_win_left=3\n");
    Settings s;
    s.load(path);
    EXPECT_EQ(s.autosave_s, 60);
    dir.write("layout_cfg.ini", "[other_set]\nautosave_s=0\n");
    s.load(path);
    EXPECT_EQ(s.autosave_s, 0) << "0 switches the recovery copies off";
    s.autosave_s = 15;
    ASSERT_TRUE(s.saveExitGroup(path));
    EXPECT_EQ(CIni(path).ReadInt("other_set", "autosave_s", -1), 15);
}

// txt_type and split_ch are always written, but an empty chosenParts leaves the stored index_txt
// as it was. The ini object was made before the second save and still sees "2_0", so each read
// goes to the file.
TEST(Settings, DxfNamingKeysLeaveIndexTxtWhenNoPartsAreChosen) {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini", "[layout_set]\nindex_txt=1_2\n");
    Settings s;
    s.load(path);
    s.txt_type = 2;
    s.split_ch = "_";
    s.chosenParts.clear();
    ASSERT_TRUE(s.saveDxfNamingKeys(path));
    CIni ini(path);
    EXPECT_EQ(ini.ReadString("layout_set", "index_txt"), "1_2");
    EXPECT_EQ(ini.ReadInt("layout_set", "txt_type", 0), 2);
    EXPECT_EQ(ini.ReadString("layout_set", "split_ch"), "_");
    s.chosenParts = {2, 0};
    ASSERT_TRUE(s.saveDxfNamingKeys(path));
    EXPECT_EQ(ini.ReadString("layout_set", "index_txt"), "2_0");
}

// The exit group's exact bytes have CRLF line ends and sections and keys in a fixed order. Reals
// use six decimals, and mark_half 7 is written as 1. plt_unit and layout_dis are absent.
TEST(Settings, ExitGroupBytesInKeyOrderAndStableAcrossReload) {
    test::TempDir dir;
    const std::string path = dir.write("layout_cfg.ini", "");
    Settings s;
    // Every value differs from its default, and every number but the switches
    // from the others, so a key written from the wrong member shows.
    s.mark_width = 1.25, s.mark_height = 2.75, s.mark_dis = 3.5, s.mark_hdis = 4.125;
    s.mark_val = 41, s.mark_inner = 0, s.mark_half = 7; // a flag is written as 0 or 1
    s.combine_line = 1, s.auto_group = 1, s.dxf_txt = 1, s.pre_deal = 1, s.deal_inout = 1;
    s.deal_hole = 1, s.out_color = 101, s.in_color = 102, s.txt_color = 103, s.hole1_color = 104;
    s.hole2_color = 105, s.hole3_color = 106, s.hole4_color = 107, s.g_win_startx = 201;
    s.g_win_left = 202, s.g_win_top = 203, s.g_win_right = 204, s.g_win_bottom = 205;
    s.autosave_s = 206, s.plt_unit = 40, s.layout_dis = 9;
    ASSERT_TRUE(s.saveExitGroup(path));
    const std::string first = dir.read("layout_cfg.ini");
    EXPECT_EQ(first, "[mark_size]\r\nmark_width=1.250000\r\nmark_height=2.750000\r\n"
                     "mark_dis=3.500000\r\nmark_hdis=4.125000\r\nmark_val=41\r\nmark_inner=0\r\n"
                     "mark_half=1\r\n[import_set]\r\ncombine_line=1\r\nauto_group=1\r\n"
                     "dxf_txt=1\r\npre_deal=1\r\ndeal_inout=1\r\ndeal_hole=1\r\n"
                     "out_color=101\r\nin_color=102\r\ntxt_color=103\r\nhole1_color=104\r\n"
                     "hole2_color=105\r\nhole3_color=106\r\nhole4_color=107\r\n[other_set]\r\n"
                     "g_win_startx=201\r\ng_win_left=202\r\ng_win_top=203\r\n"
                     "g_win_right=204\r\ng_win_bottom=205\r\nautosave_s=206\r\n");

    // Reloading and writing into an emptied file reproduces the same bytes, which shows every
    // written key reads back into the member it came from.
    Settings again;
    again.load(path);
    dir.write("layout_cfg.ini", "");
    ASSERT_TRUE(again.saveExitGroup(path));
    EXPECT_EQ(dir.read("layout_cfg.ini"), first);
}
