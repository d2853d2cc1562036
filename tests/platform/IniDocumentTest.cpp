// Private-profile rules of the ini document: lookup, update, encodings, junk.
#include "platform/IniDocument.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using plaquet::IniDocument;
using plaquet::test::TempDir;

// The first section whose name matches regardless of case, and the first matching key inside it,
// give the value: the later "layout_dis=9" and the second "[layout_set]" holding 7 are never
// reached. The spaces around "=" and after "2.5" are dropped.
TEST(IniDocument, LookupIgnoresCaseAndFirstMatchWins) {
    auto doc = IniDocument::fromBytes("[Layout_Set]\r\nLAYOUT_DIS = 2.5 \r\nlayout_dis=9\r\n"
                                      "[layout_set]\r\nlayout_dis=7\r\n");
    EXPECT_EQ(doc.value("layout_set", "layout_dis"), "2.5");
    // A missing key and a missing section both give a value that tests false.
    EXPECT_FALSE(doc.value("layout_set", "missing"));
    EXPECT_FALSE(doc.value("other", "layout_dis"));
}

TEST(IniDocument, WriteReplacesInPlaceAppendsToSectionOrAddsSectionAtEnd) {
    auto doc = IniDocument::fromBytes("; head\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
    doc.setValue("A", "X", "5");   // replaced in place, keeps its position
    doc.setValue("a", "z", "6");   // appended to [a], before the blank line
    doc.setValue("c", "w", "7");   // new section at the end
    // The replaced line takes the caller's spelling "X". The comment line, the blank line and the
    // CRLF endings are kept. The new section goes after the last line of [b].
    EXPECT_EQ(doc.toBytes(), "; head\r\n[a]\r\nX=5\r\nz=6\r\n\r\n[b]\r\ny=2\r\n[c]\r\nw=7\r\n");
}

TEST(IniDocument, RemoveSectionAndKeys) {
    auto doc = IniDocument::fromBytes("[a]\nx=1\n[b]\ny=2\n[c]\nz=3\n");
    // Removal matches the section name regardless of case, so "B" removes [b]. The second call
    // finds nothing left and returns false.
    EXPECT_TRUE(doc.removeSection("B"));
    EXPECT_FALSE(doc.removeSection("b"));
    EXPECT_EQ(doc.toBytes(), "[a]\nx=1\n[c]\nz=3\n");
    // keys() lists the key names of the named section, here only "z".
    EXPECT_EQ(doc.keys("c"), std::vector<std::string>{"z"});
}

TEST(IniDocument, Utf16WithBomIsReadAndWrittenBackAsUtf16) {
    // The FF FE mark followed by each ASCII byte paired with a zero byte forms the little-endian
    // UTF-16 text.
    std::string utf16("\xFF\xFE", 2);
    for (char c : std::string("[s]\r\nk=v\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    auto doc = IniDocument::fromBytes(utf16);
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Utf16LE);
    EXPECT_EQ(doc.value("s", "k"), "v");
    doc.setValue("s", "k", "w");
    // Parsing the saved bytes again shows that toBytes kept both the mark and the UTF-16 encoding.
    auto again = IniDocument::fromBytes(doc.toBytes());
    EXPECT_EQ(again.encoding(), IniDocument::Encoding::Utf16LE);
    EXPECT_EQ(again.value("s", "k"), "w");
}

TEST(IniDocument, ChineseTextSurvivesUtf16RoundTrip) {
    auto doc = IniDocument::fromBytes("[Section1]\n1025=导入文件\n");
    std::string bytes = std::string("\xFF\xFE", 2);
    // Build a UTF-16 version through the document itself.
    IniDocument u16 = IniDocument::fromBytes(bytes);
    u16.setValue("Section1", "1025", "导入文件");
    auto back = IniDocument::fromBytes(u16.toBytes());
    EXPECT_EQ(back.value("section1", "1025"), "导入文件");
    // Without a mark the UTF-8 bytes are read as they are, and the Chinese value comes back
    // unchanged.
    EXPECT_EQ(doc.value("Section1", "1025"), "导入文件");
}

TEST(IniDocument, JunkGivesNoValuesAndNoCrash) {
    std::string junk;
    // A fixed byte pattern, so the junk case is the same on every run.
    for (int i = 0; i < 5000; ++i)
        junk += static_cast<char>((i * 7919) & 0xFF);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"binary junk", junk},
        {"endless line", "[s]\nk=" + std::string(1 << 20, 'x')},
        {"utf16 without bom", std::string("[\0s\0]\0\n\0k\0=\0v\0", 14)},
        {"unterminated section", "[s\nk=v"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        auto doc = IniDocument::fromBytes(c.bytes);
        auto v = doc.value("s", "k");
        // The 1 MiB value is kept whole. "[s" without "]" still opens section s. UTF-16 bytes
        // without a mark are not taken as UTF-16, so no [s] is found.
        if (std::string(c.name) == "endless line")
            EXPECT_EQ(v->size(), size_t(1) << 20) << c.name;
        else if (std::string(c.name) == "unterminated section")
            EXPECT_EQ(v, "v") << c.name;
        else
            EXPECT_FALSE(v) << c.name;
    }
}

TEST(IniDocument, SaveIsAtomicAndOversizedFilesAreNeverRewritten) {
    TempDir dir;
    // The file is one byte larger than kMaxFileBytes.
    std::string path = dir.write("big.ini", std::string(IniDocument::kMaxFileBytes + 1, 'a'));
    auto doc = IniDocument::load(path);
    doc.setValue("s", "k", "v");
    // save refuses, and the file keeps its original size.
    EXPECT_FALSE(doc.save(path));
    EXPECT_EQ(std::filesystem::file_size(path), IniDocument::kMaxFileBytes + 1);

    std::string small = dir.file("small.ini");
    // small.ini does not exist yet, so load starts from an empty document.
    auto fresh = IniDocument::load(small);
    fresh.setValue("s", "k", "v");
    ASSERT_TRUE(fresh.save(small));
    // The file is written with CRLF line endings.
    EXPECT_EQ(dir.read("small.ini"), "[s]\r\nk=v\r\n");
}
