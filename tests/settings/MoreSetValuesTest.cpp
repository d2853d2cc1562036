// Settings dialog values: the OK rules and the keys it writes.
#include "settings/MoreSetValues.h"
#include "settings/CIni.h"

#include "../platform/TempDir.h"

#include <gtest/gtest.h>

using namespace plaquet;

// The same text goes into spacing and rotation. Spacing keeps only finite values of at least
// 0.0002 and otherwise stores 0.5. Rotation keeps any finite value and otherwise stores 0. " 7x"
// reads as 7. The reread needs only 1e-6 because reals are written with six decimals.
TEST(MoreSetValues, SpacingAndRotationTextsAsStored) {
    struct Case {
        const char* typed;
        double spacing; // stored layout_dis
        double rotate;  // stored rotate_ang1 from the same text
    } cases[] = {
        {"2.5", 2.5, 2.5},          {"0", 0.5, 0},   {"-3", 0.5, -3}, {"0.0001", 0.5, 0.0001},
        {"0.0002", 0.0002, 0.0002}, {"abc", 0.5, 0}, {"nan", 0.5, 0}, {"inf", 0.5, 0},
        {"1e999", 0.5, 0},          {" 7x", 7, 7},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        Settings s;
        MoreSetValues v = MoreSetValues::fromSettings(s);
        v.layoutDis = c.typed;
        v.rotateAng1 = c.typed;
        applyMoreSet(v, s, dir.file("layout_cfg.ini"));
        EXPECT_DOUBLE_EQ(s.layout_dis, c.spacing) << c.typed;
        EXPECT_DOUBLE_EQ(s.rotate_ang1, c.rotate) << c.typed;
        Settings reread;
        reread.load(dir.file("layout_cfg.ini"));
        EXPECT_NEAR(reread.layout_dis, c.spacing, 1e-6) << c.typed;
    }
}

// The file lacks layout_dis and rotate_ang1, so fromSettings shows their defaults formatted as
// "0.1" and "10.00". applyMoreSet writes its own keys (reals with six decimals, flags as 0 or 1).
// It leaves min_area, the other section and the leading comment alone, and does not add same_cnt.
TEST(MoreSetValues, OkWritesItsKeysOnlyAndReportsWhatTheCallerReactsTo) {
    test::TempDir dir;
    std::string path = dir.write("layout_cfg.ini",
                                 "; kept\n[layout_set]\nmin_area=3.5\nfill_part=1\n[other]\nx=1\n");
    Settings s;
    s.load(path);
    MoreSetValues v = MoreSetValues::fromSettings(s);
    EXPECT_EQ(v.layoutDis, "0.1");
    EXPECT_EQ(v.rotateAng1, "10.00");
    v.fillPart = false;
    v.autoLeftRight = true;
    v.language = 2;
    v.useCamera = true;
    MoreSetOutcome out = applyMoreSet(v, s, path);
    EXPECT_TRUE(out.saved);
    EXPECT_TRUE(out.fillPartChanged);
    EXPECT_TRUE(out.autoLeftRightSwitchedOn);

    CIni ini(path);
    EXPECT_EQ(ini.ReadString("layout_set", "layout_dis"), "0.100000");
    EXPECT_EQ(ini.ReadString("layout_set", "rotate_ang2"), "1.000000");
    EXPECT_EQ(ini.ReadString("layout_set", "fill_part"), "0");
    EXPECT_EQ(ini.ReadString("layout_set", "language"), "2");
    EXPECT_EQ(ini.ReadString("layout_set", "use_camera"), "1");
    EXPECT_EQ(ini.ReadString("layout_set", "min_area"), "3.5");
    EXPECT_EQ(ini.ReadString("layout_set", "same_cnt", "absent"), "absent");
    EXPECT_EQ(ini.ReadString("other", "x"), "1");

    // Unchanged switches give the caller nothing to do.
    out = applyMoreSet(MoreSetValues::fromSettings(s), s, path);
    EXPECT_FALSE(out.fillPartChanged);
    EXPECT_FALSE(out.autoLeftRightSwitchedOn);
}
