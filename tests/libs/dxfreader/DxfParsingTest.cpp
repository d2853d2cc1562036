// The group tokenizer (ASCII and binary) and the decoding of texts.
#include "DxfTestSupport.h"

#include "libs/dxfreader/DxfGroupReader.h"
#include "libs/dxfreader/DxfTextDecoder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace plaquet::dxf::test {
namespace {

TEST(DxfGroupReaderTest, AsciiLinesWithBomCrLfBlanksAndPadding) {
    std::string data = "\xEF\xBB\xBF  0\r\nSECTION\r\n\r\n  2\r\nENTITIES \r\n 10\r\n 4.5 "
                       "\r\n70\r\n+3\r\n1\r\nlast";
    DxfGroupReader r(data);
    DxfGroup g;
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(g.code, 0);
    EXPECT_EQ(g.text, "SECTION");
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(g.code, 2);
    EXPECT_EQ(g.text, "ENTITIES ");
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(g.toDouble(), 4.5);
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(g.toInt(), 3);
    // pushBack after the 70 group makes the next call hand back that same group rather than moving
    // on to the "1" group.
    r.pushBack();
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(g.code, 70);
    ASSERT_TRUE(r.next(g)); // a last value line without a newline
    EXPECT_EQ(g.code, 1);
    EXPECT_EQ(g.text, "last");
    // Running out of data at a group boundary returns false with an empty error, which is how a
    // clean end is told apart from a failure.
    EXPECT_FALSE(r.next(g));
    EXPECT_TRUE(r.error().empty());
    DxfGroupReader truncated("0\nSECTION\n2\n");
    EXPECT_TRUE(truncated.next(g));
    EXPECT_FALSE(truncated.next(g));
    EXPECT_EQ(truncated.error(), "line 3: group code 2 has no value line");
}

// A group put back is read again from where it began, so line numbers in
// later messages stay right, blank lines before it included.
TEST(DxfGroupReaderTest, PushedBackGroupsKeepTheirLines) {
    DxfGroupReader r("0\nA\n\n\n10\n1.5\n0\nB\nx\n");
    DxfGroup g;
    ASSERT_TRUE(r.next(g));
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(r.position(), "line 5");
    // Putting back twice in a row shows that a group can be read, put back and read again without
    // the line count drifting.
    for (int again = 0; again < 2; ++again) {
        r.pushBack();
        ASSERT_TRUE(r.next(g));
        EXPECT_EQ(g.code, 10);
        EXPECT_EQ(g.toDouble(), 1.5);
        EXPECT_EQ(r.position(), "line 5");
    }
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(g.text, "B");
    EXPECT_FALSE(r.next(g));
    EXPECT_EQ(r.error(), "line 9: expected a group code, found \"x\"");
}

// Numbers take a short way when they are plain decimals; whatever way they
// take, the value is the one from_chars gives, to the last bit, and a value
// that is not wholly a finite number gives the fallback.
TEST(DxfGroupReaderTest, NumbersReadExactlyLikeFromChars) {
    // This is the reference parse. It strips any leading spaces and '+' signs, which from_chars
    // accepts neither of, and any trailing spaces, then requires from_chars to consume the whole
    // rest and give a finite value. For example, " -3.25 " gives -3.25, while "1.5x" stops early
    // and "inf" is not finite, so both give -7.
    auto expected = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '+'))
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        double v = -7;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // Only a whole, finite number is one; anything else gives the fallback.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
            return -7.0;
        return v;
    };
    auto read = [](const std::string& value) {
        DxfGroup g;
        g.code = 10;
        g.text = value;
        return g.toDouble(-7);
    };
    // The hand-picked cases cover signed zero, mantissas of fifteen digits and more, exponents,
    // leading and trailing dots, malformed and empty strings, infinity, and a tiny fraction.
    std::vector<std::string> values = {"0",
                                       "-0",
                                       "12.5",
                                       " -3.25 ",
                                       "+7",
                                       "0.1",
                                       "-0.000001",
                                       "123456789012345",
                                       "1234567890123456",
                                       "0.1234567890123456789",
                                       "1e3",
                                       "-2.5E-3",
                                       "5.",
                                       ".5",
                                       "-.5",
                                       "1.5x",
                                       "1.2.3",
                                       "",
                                       "-",
                                       ".",
                                       "abc",
                                       "inf",
                                       "0.0000000000000000000000001",
                                       "999999999999999.9",
                                       "4503599627370497.5"};
    // Many values as writers print them.
    unsigned seed = 7;
    char buf[64];
    for (int i = 0; i < 20000; ++i) {
        // A fixed seed makes the 20000 generated values the same on every run.
        seed = seed * 1103515245u + 12345u;
        // The numerator spans about minus to plus 1e9 and the divisor runs from 1 to 9973, giving
        // both large integers and long fractions.
        double v = (static_cast<double>(seed % 2000000000u) - 1e9) / (1 + seed % 9973);
        // The format cycles through six fixed decimals, fifteen significant digits and ten fixed
        // decimals, so each kind of printed number is met many times.
        std::snprintf(buf, sizeof buf, i % 3 == 0 ? "%.6f" : i % 3 == 1 ? "%.15g" : "%.10f", v);
        values.push_back(buf);
    }
    for (const auto& v : values) {
        double want = expected(v), got = read(v);
        // Comparing the bytes instead of using == catches 0 against -0 and any difference in the
        // last bit of rounding.
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "\"" << v << "\": " << got;
    }
}

// A binary LINE from (1, 2) to (4, 6), with one- or two-byte group codes.
std::string binaryLine(bool twoByteCodes) {
    // After the sentinel, each group is its code followed by a NUL-terminated string, 8 raw bytes
    // of a double or, for group 62, two integer bytes.
    std::string s(DxfGroupReader::kBinarySentinel);
    auto code = [&](int c) {
        if (twoByteCodes) {
            // Two-byte codes are written low byte first: 62 becomes the bytes 62 and 0.
            s += static_cast<char>(c & 0xFF);
            s += static_cast<char>(c >> 8);
        } else {
            s += static_cast<char>(c);
        }
    };
    auto str = [&](int c, const char* v) {
        code(c);
        s += v;
        s += '\0';
    };
    auto real = [&](int c, double v) {
        code(c);
        char b[8];
        // The double's 8 bytes are copied in the host's byte order.
        std::memcpy(b, &v, 8);
        s.append(b, 8);
    };
    str(0, "SECTION");
    str(2, "ENTITIES");
    str(0, "LINE");
    str(8, "0");
    // Group 62 gets the value bytes 3 and 0, the colour index 3, which the test below expects as
    // 0x00FF00.
    code(62);
    s += '\x03';
    s += '\0';
    real(10, 1);
    real(20, 2);
    real(11, 4);
    real(21, 6);
    str(0, "ENDSEC");
    str(0, "EOF");
    return s;
}

// Both code widths must give the same single piece, with box (1, 2, 4, 6) and the green layer
// colour.
TEST(DxfGroupReaderTest, BinaryFilesOfBothCodeWidths) {
    for (bool two : {false, true}) {
        SCOPED_TRACE(two ? "two-byte codes" : "one-byte codes");
        DxfReader reader;
        ASSERT_EQ(reader.parseData(binaryLine(two)), 1) << reader.error();
        auto box = pieceBox(reader.pieces()[0]);
        EXPECT_EQ(box, (std::array<double, 4>{1, 2, 4, 6}));
        EXPECT_EQ(reader.pieces()[0].layers[0].color(), 0x00FF00u);
    }
}

// Each case sets the version and code page on a fresh decoder. The cases show that from AC1021 on,
// the bytes are taken as UTF-8 whatever the code page says. With no code page, valid UTF-8 is kept
// and other bytes are read as a single-byte page. \U+ and \M+ escapes become characters, and a \U+
// escape with too few hex digits stays as written.
TEST(DxfTextDecoderTest, CodePagesVersionsAndEscapes) {
    struct Case {
        const char* name;
        const char* version;
        const char* codePage;
        std::string raw;
        std::string utf8;
    } cases[] = {
        {"GBK", "AC1015", "ANSI_936", "\xD6\xD0\xCE\xC4", "中文"},
        {"cp1252", "AC1009", "ANSI_1252", "\xC4\xDC", "ÄÜ"},
        {"Shift-JIS", "AC1012", "dos932", "\x93\xFA", "日"},
        {"Big5", "AC1015", "ANSI_950", "\xA4\xA4", "中"},
        {"UTF-8 from R2007 despite the code page", "AC1021", "ANSI_1252", "中", "中"},
        {"no code page, UTF-8 bytes", "", "", "中", "中"},
        {"no code page, other bytes", "", "", "\xC4", "Ä"},
        {"unicode escape", "AC1015", "ANSI_1252", "A\\U+4E2DB", "A中B"},
        {"multibyte escape", "AC1009", "ANSI_1252", "\\M+5D6D0!", "中!"},
        {"broken escape stays", "AC1015", "ANSI_1252", "\\U+12", "\\U+12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DxfTextDecoder d;
        d.setVersion(c.version);
        d.setCodePage(c.codePage);
        EXPECT_EQ(d.decode(c.raw), c.utf8);
    }
}

TEST(DxfTextDecoderTest, ControlAndFormattingCodes) {
    DxfTextDecoder d;
    // %%d, %%p and %%c become the degree, plus-minus and diameter signs. The %%u toggles vanish,
    // %%% is a literal percent, and %%065 is the character with decimal code 65.
    EXPECT_EQ(d.decodeSingleLine("%%d%%p%%c %%uU%%u 100%%% %%065"), "°±⌀ U 100% A");
    struct Case {
        std::string mtext;
        std::vector<std::string> paragraphs;
    } cases[] = {
        {"{\\fArial|b1|i0;Heel} counter\\Pline two", {"Heel counter", "line two"}},
        {"\\A1;\\H2.5x;\\C3;big\\~one", {"big one"}},
        {"\\S1^2; inch \\S3/4;", {"1/2 inch 3/4"}},
        {"a\\\\b \\{c\\}", {"a\\b {c}"}},
        {"\\Lunder\\l\\Oover\\o\\P\\P", {"underover"}},
        {"\\pxqc;centred\\Ncolumn", {"centred", "column"}},
    };
    // stripMText drops font, alignment, height, width and colour codes and overline and underline
    // toggles. It keeps escaped backslashes and braces, turns \~ into a space, writes \S stacks as
    // "1/2", and splits at \P and \N. The "\\P\\P" case shows that trailing empty paragraphs are
    // dropped.
    for (const auto& c : cases)
        EXPECT_EQ(DxfTextDecoder::stripMText(c.mtext), c.paragraphs) << c.mtext;
}

} // namespace
} // namespace plaquet::dxf::test
