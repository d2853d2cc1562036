// Value conventions of layout_cfg.ini.
#include "settings/CIni.h"

#include "../platform/TempDir.h"

#include <gtest/gtest.h>

using plaquet::CIni;

// Each case uses the default 7, and only the empty text returns it. Any other text yields a
// number: leading blanks are skipped, reading stops at the first non-digit ("12abc" gives 12), and
// text with no digits ("abc") gives 0.
TEST(CIni, IntegerValues) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"", 7},            // empty gives the default
        {"42", 42},
        {"-1", -1},         // unsigned read wraps around to -1
        {"4294967295", -1},
        {"99999999999", -1},  // saturates like strtoul
        {"12abc", 12},
        {"abc", 0},
        {"  5", 5},
    };
    // The streamed text quotes the input, so a failure on the empty case or on the leading-blank
    // case is still readable.
    for (const auto& c : cases)
        EXPECT_EQ(CIni::ParseInt(c.text, 7), c.expected) << '"' << c.text << '"';
}

// The default 5 comes back only for empty text. Words are matched without regard to case. Any
// nonzero number counts as on, including "2" and "-1". An unknown word such as "x" gives 0 rather
// than the default.
TEST(CIni, FlagValues) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"yes", 1}, {"YeS", 1}, {"TRUE", 1}, {"1", 1}, {"2", 1}, {"-1", 1},
        {"no", 0},  {"false", 0}, {"0", 0}, {"x", 0}, {"", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIni::ParseFlag(c.text, 5), c.expected) << '"' << c.text << '"';
}

// Sixty-three blanks plus the digit make exactly 64 characters, so 7 is read. One more leading
// blank pushes the digit past the limit and gives 0, not the default 3. ParseReal has the same
// cut-off.
TEST(CIni, OnlyTheFirst64CharactersOfANumberCount) {
    std::string v = std::string(63, ' ') + "7";
    EXPECT_EQ(CIni::ParseInt(v, 3), 7);
    EXPECT_EQ(CIni::ParseInt(" " + v, 3), 0);
    EXPECT_DOUBLE_EQ(CIni::ParseReal(std::string(64, ' ') + "1.5", 3.0), 0.0);
}

// The file does not exist yet, so the first ReadReal returns its default 0.1. Reals are written as
// six-decimal text ("2.500000") and read back exactly. A negative integer also survives the round
// trip.
TEST(CIni, RealValuesRoundTripThroughPercentF) {
    plaquet::test::TempDir dir;
    CIni ini(dir.file("layout_cfg.ini"));
    EXPECT_DOUBLE_EQ(ini.ReadReal("layout_set", "layout_dis", 0.1), 0.1);
    ini.WriteReal("layout_set", "layout_dis", 2.5);
    ini.WriteInt("layout_set", "language", -1);
    EXPECT_EQ(ini.ReadString("layout_set", "layout_dis"), "2.500000");
    EXPECT_DOUBLE_EQ(ini.ReadReal("layout_set", "layout_dis", 0.1), 2.5);
    EXPECT_EQ(ini.ReadInt("layout_set", "language", 0), -1);
    // ParseReal stops at the unit suffix. Text with no number gives 0.0, not the default 9.
    EXPECT_DOUBLE_EQ(CIni::ParseReal("-3.25mm", 0), -3.25);
    EXPECT_DOUBLE_EQ(CIni::ParseReal("abc", 9), 0.0);
}

// Key lines carry leading blanks, tabs and CRLF endings, all trimmed. Section names match without
// regard to case. ReadSection returns "key=value" entries, each ended by a NUL, plus a final NUL
// (13 bytes here). An unknown section gives just two NULs. An empty section name yields the
// default.
TEST(CIni, SectionListsAndKeyNames) {
    plaquet::test::TempDir dir;
    std::string path = dir.write("a.ini", "[s]\r\n  one = 1\r\n\ttwo=2\r\n[t]\r\nx=y\r\n");
    CIni ini(path);
    EXPECT_EQ(ini.ReadKeyNames("S"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ini.ReadSection("s"), std::string("one=1\0two=2\0\0", 13));
    EXPECT_EQ(ini.ReadSection("none"), std::string("\0\0", 2));
    EXPECT_EQ(ini.ReadString("", "x", "d"), "d");
}
