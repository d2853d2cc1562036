// The group tokenizer (ASCII and binary) and the decoding of texts.
#include "DxfTestSupport.h"

#include "libs/dxfreader/DxfGroupReader.h"
#include "libs/dxfreader/DxfTextDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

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
    r.pushBack();
    ASSERT_TRUE(r.next(g));
    EXPECT_EQ(g.code, 70);
    ASSERT_TRUE(r.next(g)); // a last value line without a newline
    EXPECT_EQ(g.code, 1);
    EXPECT_EQ(g.text, "last");
    EXPECT_FALSE(r.next(g));
    EXPECT_TRUE(r.error().empty());
    DxfGroupReader truncated("0\nSECTION\n2\n");
    EXPECT_TRUE(truncated.next(g));
    EXPECT_FALSE(truncated.next(g));
    EXPECT_EQ(truncated.error(), "line 3: group code 2 has no value line");
}

// A binary LINE from (1, 2) to (4, 6), with one- or two-byte group codes.
std::string binaryLine(bool twoByteCodes) {
    std::string s(DxfGroupReader::kBinarySentinel);
    auto code = [&](int c) {
        if (twoByteCodes) {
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
        std::memcpy(b, &v, 8);
        s.append(b, 8);
    };
    str(0, "SECTION");
    str(2, "ENTITIES");
    str(0, "LINE");
    str(8, "0");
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
    for (const auto& c : cases)
        EXPECT_EQ(DxfTextDecoder::stripMText(c.mtext), c.paragraphs) << c.mtext;
}

} // namespace
} // namespace plaquet::dxf::test
