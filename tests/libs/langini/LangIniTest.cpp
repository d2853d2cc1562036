// The ini and language library of the shared libraries.
#include "libs/langini/IniFile.h"
#include "libs/langini/LangTexts.h"
#include "platform/qt/TextIds.h"

#include "../../platform/TempDir.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace langini;

// A key that is absent returns its default. Section and key names match regardless of case, and
// base 16 stores 255 and reads it back. A non-numeric value falls back to the default, and
// DeleteSection removes a section whatever case it is named with.
TEST(IniFile, ValuesRoundTripAndDefaults) {
    plaquet::test::TempDir dir;
    IniFile ini(dir.file("Calib_CalibLib.ini"));
    EXPECT_EQ(ini.ReadInt("Calib", "iGridRowCount", 9), 9);
    ini.WriteInt("Calib", "iGridRowCount", 3);
    ini.WriteInt("Calib", "nHex", 255, 16);
    // 0.1 + 0.2 is not exactly 0.3, so the exact equality at 144 shows that the default precision
    // keeps every bit.
    ini.WriteDouble("Calib", "dImageWidth", 0.1 + 0.2);
    // With 15 significant digits a third only comes back to within 1e-15, so 145 compares with a
    // tolerance.
    ini.WriteDouble("Calib", "dShort", 1.0 / 3.0, 15);
    EXPECT_EQ(ini.ReadInt("calib", "IGRIDROWCOUNT", 9), 3);
    EXPECT_EQ(ini.ReadInt("Calib", "nHex", 0, 16), 255);
    EXPECT_EQ(ini.ReadDouble("Calib", "dImageWidth", 0), 0.1 + 0.2);  // exact round trip
    EXPECT_NEAR(ini.ReadDouble("Calib", "dShort", 0), 1.0 / 3.0, 1e-15);
    ini.WriteInt("Calib", "junk", 0);
    // This reads a separate file holding junk=abc; a value that is not an integer gives back the
    // default 4, not 0.
    EXPECT_EQ(IniFile(dir.write("j.ini", "[Calib]\njunk=abc\n")).ReadInt("Calib", "junk", 4), 4);
    ini.DeleteSection("CALIB");
    EXPECT_EQ(ini.ReadInt("Calib", "iGridRowCount", 9), 9);
}

// The same writes are made once directly and once inside a batch. The batch leaves the file
// untouched until CommitBatch, then produces the same bytes, keeping the comment and the CRLF line
// ends.
TEST(IniFile, ABatchWritesTheSameBytesOnceAtCommit) {
    plaquet::test::TempDir dir;
    const std::string start = "; kept\r\n[Old]\r\nx=1\r\n[Keep]\r\ny=2\r\n";
    const std::string one = dir.write("one.ini", start), batched = dir.write("batch.ini", start);
    // Each call comes before "&& ok", so every write still runs after an earlier one fails. The
    // writes are made through a const IniFile.
    auto writeAll = [](const langini::IniFile& ini) {
        bool ok = ini.DeleteSection("Old");
        ok = ini.WriteInt("New", "n", 7) && ok;
        ok = ini.WriteDouble("New", "d", 0.1) && ok;
        ok = ini.WriteInt("Keep", "y", 3) && ok;
        return ok;
    };
    ASSERT_TRUE(writeAll(langini::IniFile(one)));

    const langini::IniFile ini(batched);
    ini.BeginBatch();
    ASSERT_TRUE(writeAll(ini));
    EXPECT_EQ(dir.read("batch.ini"), start);  // nothing written yet
    ASSERT_TRUE(ini.CommitBatch());
    EXPECT_EQ(dir.read("batch.ini"), dir.read("one.ini"));
    EXPECT_NE(dir.read("batch.ini"), start);
    // After the commit, writes go straight to the file again.
    ASSERT_TRUE(ini.WriteInt("New", "n", 8));
    EXPECT_EQ(ini.ReadInt("New", "n", 0), 8);
}

// After BeginRead, reads must give the same answers as a plain IniFile. This covers case variants,
// repeated keys, a repeated section where only the first counts, a comment line, a key before any
// section and an absent section.
TEST(IniFile, ReadsFromOneReadingFindWhatKeyByKeyReadsFind) {
    plaquet::test::TempDir dir;
    // Case, repeated keys, a repeated section (only its first counts), spaces
    // around '=', comments and a key before any section.
    const std::string path = dir.write(
        "r.ini", "stray=1\n[Calib]\nA = 1\na=2\n; c=9\nB=x\n[Other]\nA=3\n[CALIB]\nC=4\n");
    const IniFile plain(path), read(path);
    read.BeginRead();
    for (const char* section : {"Calib", "calib", "Other", "None"})
        for (const char* key : {"A", "a", "B", "C", "c", "stray"}) {
            SCOPED_TRACE(std::string(section) + "/" + key);
            // The default -7 shows up for every absent key, and also for B=x, which is not a
            // number.
            EXPECT_EQ(read.ReadInt(section, key, -7), plain.ReadInt(section, key, -7));
            EXPECT_EQ(read.ReadDouble(section, key, -7), plain.ReadDouble(section, key, -7));
        }
    // Of the repeated keys "A = 1" and "a=2", the first one counts, and the spaces around '=' are
    // ignored.
    EXPECT_EQ(read.ReadInt("Calib", "A", 0), 1);
    // The reading is kept until EndRead: a change of the file shows after it.
    ASSERT_TRUE(plain.WriteInt("Calib", "A", 5));
    // plain has written 5 to the file, yet read still answers 1 from the content it kept at
    // BeginRead.
    EXPECT_EQ(read.ReadInt("Calib", "A", 0), 1);
    read.EndRead();
    EXPECT_EQ(read.ReadInt("Calib", "A", 0), 5);
}

// Load keeps only the named section, so the id 10000 in CameraManager is not found. Absent ids
// give "" until SetMissingReturnsId, after which they give their own digits. ApplyCaptions sets
// the window title from the given id and sets the text of each child tagged with setTextId.
TEST(LangTexts, SectionTextsMissingIdsAndCaptions) {
    plaquet::test::TempDir dir;
    std::string path = dir.write("lang.ini", "[CameraManager]\n10000=相机\n[Calib_NinePointCalibUI]\n"
                                             "9000=Camera parameters\n40000=Start\n");
    LangTexts texts;
    ASSERT_TRUE(texts.Load(path, "Calib_NinePointCalibUI"));
    EXPECT_EQ(texts.Text(40000), "Start");
    EXPECT_EQ(texts.Text(10000), "");  // other section, and missing ids empty by default
    texts.SetMissingReturnsId();
    EXPECT_EQ(texts.Text(40001), "40001");
    EXPECT_FALSE(texts.Load(dir.file("none.ini"), "CameraManager"));

    // Reloaded after the failed Load, so the captions below do not depend on what a failed Load
    // leaves in texts.
    texts.Load(path, "Calib_NinePointCalibUI");
    QWidget w;
    // The button is owned by w through its Qt parent and is deleted along with w.
    auto* b = new QPushButton(&w);
    plaquet::setTextId(b, 40000);
    texts.ApplyCaptions(&w, 9000);
    EXPECT_EQ(w.windowTitle(), "Camera parameters");
    EXPECT_EQ(b->text(), "Start");
}
