// Narrow code-page fields: conversions and truncation at character boundaries.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace plaquet;

TEST(TextCodec, GbkRoundTrip) {
    setNarrowCodePage("GBK");
    std::string narrow = utf8ToNarrow("鞋面#38");
    EXPECT_EQ(narrow, "\xD0\xAC\xC3\xE6#38");
    EXPECT_EQ(narrowToUtf8(narrow), "鞋面#38");
}

TEST(TextCodec, FieldStoreNeverSplitsACharacterAndAlwaysTerminates) {
    setNarrowCodePage("GBK");
    char field[6];
    // "a" + two 2-byte characters = 5 bytes fits in 6 with the NUL.
    EXPECT_EQ(storeUtf8AsNarrowField("a鞋面", field, sizeof field), 5u);
    EXPECT_EQ(narrowToUtf8(fieldText(field, sizeof field)), "a鞋面");
    // "ab" + two 2-byte characters = 6 bytes: the last character must go whole.
    EXPECT_EQ(storeUtf8AsNarrowField("ab鞋面", field, sizeof field), 4u);
    EXPECT_EQ(narrowToUtf8(fieldText(field, sizeof field)), "ab鞋");
    EXPECT_EQ(field[4], '\0');
    EXPECT_EQ(field[5], '\0');
}

TEST(TextCodec, UnencodableAndUndecodableTextIsReplaced) {
    setNarrowCodePage("GBK");
    EXPECT_EQ(utf8ToNarrow("a\xF0\x9F\x98\x80" "b"), "a?b");  // emoji has no GBK form
    EXPECT_EQ(narrowToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(TextCodec, UnknownCodePageIsIgnored) {
    setNarrowCodePage("GBK");
    setNarrowCodePage("NO-SUCH-CODEPAGE");
    EXPECT_EQ(narrowCodePage(), "GBK");
    setNarrowCodePage("CP932");
    EXPECT_EQ(narrowToUtf8("\x83\x41"), "ア");
    setNarrowCodePage("GBK");
}

TEST(TextCodec, Utf16Conversions) {
    std::string u16 = utf8ToUtf16le("A€😀");
    EXPECT_EQ(u16.size(), 2u + 2u + 4u);
    EXPECT_EQ(utf16leToUtf8(u16), "A€😀");
    EXPECT_EQ(utf16leToUtf8(std::string("\x00\xD8", 2)), "\xEF\xBF\xBD");  // lone surrogate
}
