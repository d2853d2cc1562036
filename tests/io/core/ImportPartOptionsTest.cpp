// Import piece settings: the initial radio, and what OK writes.
#include "io/core/ImportPartOptions.h"
#include "settings/CIni.h"

#include "../../platform/TempDir.h"

#include <gtest/gtest.h>

using namespace plaquet;
using Sort = ImportPartOptions::Sort;

// The radio takes the first set flag in the order name, area, size. Name therefore wins when all
// three are set, and None results when none is.
TEST(ImportPartOptions, InitialSortRadioByPriority) {
    struct Case {
        int name, area, size;
        Sort sort;
    } cases[] = {
        {0, 0, 0, Sort::None}, {1, 1, 1, Sort::Name}, {0, 1, 1, Sort::Area},
        {0, 0, 1, Sort::Size}, {1, 0, 0, Sort::Name},
    };
    for (const auto& c : cases) {
        Settings s;
        s.sort_name = c.name;
        s.sort_area = c.area;
        s.sort_size = c.size;
        EXPECT_EQ(ImportPartOptions::fromSettings(s).sort, c.sort);
    }
    Settings s;
    s.min_area = 2.5;
    // The minimum area is shown as text with three decimals, so 2.5 becomes "2.500".
    EXPECT_EQ(ImportPartOptions::fromSettings(s).minAreaText, "2.500");
}

// With the area filter off, apply still writes check_area and all three sort flags. It leaves the
// stored min_area as it was and ignores the typed "99".
TEST(ImportPartOptions, NoFilterLeavesMinAreaUntouchedInTheFile) {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini", "[layout_set]\nmin_area=7.25\ncheck_area=1\n");
    Settings s;
    s.load(path);
    ImportPartOptions o = ImportPartOptions::fromSettings(s);
    o.sort = Sort::Area;
    o.checkArea = false;
    o.minAreaText = "99";
    ASSERT_TRUE(o.apply(s, path));
    CIni ini(path);
    EXPECT_EQ(ini.ReadString("layout_set", "min_area"), "7.25");
    EXPECT_EQ(ini.ReadString("layout_set", "check_area"), "0");
    EXPECT_EQ(ini.ReadString("layout_set", "sort_area"), "1");
    EXPECT_EQ(ini.ReadString("layout_set", "sort_name"), "0");
    EXPECT_EQ(ini.ReadString("layout_set", "sort_size"), "0");

    o.checkArea = true;
    // With the filter on, the spaces around the text are trimmed and the value is parsed. The file
    // gets it with six decimals, and the Settings object is updated as well.
    o.minAreaText = " 12.5 ";
    ASSERT_TRUE(o.apply(s, path));
    EXPECT_EQ(CIni(path).ReadString("layout_set", "min_area"), "12.500000");
    EXPECT_DOUBLE_EQ(s.min_area, 12.5);
}

TEST(ImportPartOptions, UnacceptableAreaChangesNothing) {
    // The cases are empty, non-numeric, negative, overflowing to infinity, NaN, suffixed with a
    // unit and written with a comma decimal. Each must be refused.
    for (const char* typed : {"", "abc", "-1", "1e999", "nan", "5mm", "1,5"}) {
        test::TempDir dir;
        std::string path = dir.write("layout_cfg.ini", "[layout_set]\nmin_area=7\n");
        Settings s;
        s.load(path);
        ImportPartOptions o = ImportPartOptions::fromSettings(s);
        o.sort = Sort::Size;
        o.checkArea = true;
        o.minAreaText = typed;
        EXPECT_FALSE(o.acceptable()) << typed;
        // On refusal apply returns false and changes neither Settings nor the file: the file's
        // bytes match what was written, and sort_size stays 0 although Size was chosen.
        EXPECT_FALSE(o.apply(s, path)) << typed;
        EXPECT_EQ(s.sort_size, 0) << typed;
        EXPECT_EQ(dir.read("layout_cfg.ini"), "[layout_set]\nmin_area=7\n") << typed;
    }
}
