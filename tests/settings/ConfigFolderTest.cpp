// Where an installed program keeps its settings, and failed writes said once.
#include "platform/ProgramFolder.h"
#include "settings/AppState.h"
#include "settings/RecentFolders.h"
#include "settings/SettingsKeys.h"
#include "settings/WriteFailures.h"

#include "../platform/TempDir.h"

#include <gtest/gtest.h>

using namespace plaquet;

// A writable program folder wins whatever the other values are. Otherwise an absolute XDG value is
// used. An unset, empty or relative one falls back to home plus "/.config". The program's own
// subfolder is appended in both cases.
TEST(ConfigFolder, ProgramFolderWhenWritableElseTheUsersConfigFolder) {
    struct Case {
        bool writable;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {true, "/x", "/home/op", "/opt/plaquet/bin/"},
        {false, "/x/cfg", "/home/op", "/x/cfg/MorvanePlaquet/"},
        {false, nullptr, "/home/op", "/home/op/.config/MorvanePlaquet/"},
        {false, "", "/home/op", "/home/op/.config/MorvanePlaquet/"},
        {false, "relative", "/home/op", "/home/op/.config/MorvanePlaquet/"}, // XDG: absolute only
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseConfigFolder("/opt/plaquet/bin/", c.writable, c.xdg, c.home), c.expected)
            << c.writable << " " << (c.xdg ? c.xdg : "(unset)");
}

// startUp receives the program folder, the base folder and the config folder. The config folder
// has no settings file yet, so the values come from the program folder's copy, while both file
// paths already point into the config folder.
TEST(ConfigFolder, ProgramFolderFilesAreTheFirstDefaultsAndStayUntouched) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("bin"));
    const std::string shipped = "[layout_set]\nlayout_dis=2.5\nlanguage=1\n";
    dir.write("bin/layout_cfg.ini", shipped);
    const std::string config = dir.file("home/.config/MorvanePlaquet/");

    AppState s;
    s.startUp(dir.file("bin/"), dir.path() + "/", config);
    EXPECT_EQ(s.settingsPath(), config + "layout_cfg.ini");
    EXPECT_EQ(s.paraDatPath(), config + "para.dat");
    EXPECT_DOUBLE_EQ(s.settings.layout_dis, 2.5) << "read from the program folder's copy";
    EXPECT_EQ(s.settings.language, 1);

    // The save goes to the config-folder path, so the shipped file stays byte-identical.
    s.settings.layout_dis = 4;
    ASSERT_TRUE(saveSettingsKeys(s.settings, s.settingsPath(), {"layout_dis"}));
    EXPECT_EQ(dir.read("bin/layout_cfg.ini"), shipped);

    // The next start reads the user's file, not the shipped one again.
    AppState again;
    // Reading layout_dis as 4 shows that the second start uses the user's copy written above.
    again.startUp(dir.file("bin/"), dir.path() + "/", config);
    EXPECT_DOUBLE_EQ(again.settings.layout_dis, 4);
    EXPECT_EQ(again.settings.language, 1);

    // A writable program folder keeps everything where it was.
    AppState beside;
    // Passing the program folder as the config folder puts the settings file back beside the
    // program.
    beside.startUp(dir.file("bin/"), dir.path() + "/", dir.file("bin/"));
    EXPECT_EQ(beside.settingsPath(), dir.file("bin/layout_cfg.ini"));
}

// The reset before and after keeps the report-once state from leaking between tests. The handler
// is cleared at the end because its lambda refers to a local vector. Three different save calls
// fail on the same missing folder, yet the handler hears the path only once.
TEST(ConfigFolder, AFailedWriteIsReportedOnce) {
    test::TempDir dir;
    std::vector<std::string> reported;
    resetSettingsWriteFailures();
    setSettingsWriteFailureHandler([&](const std::string& path) { reported.push_back(path); });
    Settings s;
    const std::string nowhere = dir.file("missing/layout_cfg.ini");
    EXPECT_FALSE(saveSettingsKeys(s, nowhere, {"layout_dis"}));
    EXPECT_FALSE(s.saveExitGroup(nowhere));
    EXPECT_FALSE(s.saveDxfNamingKeys(nowhere));
    EXPECT_EQ(reported, std::vector<std::string>{nowhere});
    EXPECT_TRUE(settingsWriteFailureReported());
    setSettingsWriteFailureHandler({});
    resetSettingsWriteFailures();
}

// remember keeps the folder of the chosen file for each kind. A bare file name holds no folder, so
// that kind still starts at home. A file at the root gives "/".
TEST(RecentFolders, DialogsStartWhereThatKindOfFileWasLastChosenElseAtHome) {
    test::TempDir dir;
    for (const char* sub : {"jobs/2026", "models"})
        std::filesystem::create_directories(dir.file(sub));
    RecentFolders folders;
    const std::string home = RecentFolders::home();
    EXPECT_NE(home, "");
    EXPECT_EQ(folders.startFolder(FileKind::Project), home);
    folders.remember(FileKind::Project, dir.file("jobs/2026/boot.plq"));
    folders.remember(FileKind::Drawing, dir.file("models/boot.dxf"));
    folders.remember(FileKind::Image, "boot.bmp"); // no folder in it: nothing learnt
    EXPECT_EQ(folders.startFolder(FileKind::Project), dir.file("jobs/2026"));
    EXPECT_EQ(folders.startFolder(FileKind::Drawing), dir.file("models"));
    EXPECT_EQ(folders.startFolder(FileKind::Image), home);
    folders.remember(FileKind::Project, "/top.plq");
    EXPECT_EQ(folders.startFolder(FileKind::Project), "/");
}

// The folders share the settings file with other keys, and layout_dis survives the save. After the
// stick folder is removed, Drawing starts at home, but the stored value is not dropped: a save
// without a new choice keeps it. Once the folder exists again, it is offered.
TEST(RecentFolders, KeptInTheSettingsFileAcrossRunsAndGoneFoldersStartAtHome) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("jobs"));
    std::filesystem::create_directories(dir.file("stick/models"));
    const std::string ini = dir.write("layout_cfg.ini", "[layout_set]\nlayout_dis=2.5\n");
    {
        RecentFolders run;
        run.load(ini);
        run.remember(FileKind::Project, dir.file("jobs/a.plq"));
        run.remember(FileKind::Drawing, dir.file("stick/models/boot.dxf"));
        ASSERT_TRUE(run.save(ini));
    }
    EXPECT_NE(dir.read("layout_cfg.ini").find("layout_dis=2.5"), std::string::npos);
    std::filesystem::remove_all(dir.file("stick"));  // the stick was taken out

    RecentFolders next;
    next.load(ini);
    EXPECT_EQ(next.startFolder(FileKind::Project), dir.file("jobs"));
    EXPECT_EQ(next.startFolder(FileKind::Drawing), RecentFolders::home());
    EXPECT_EQ(next.startFolder(FileKind::Image), RecentFolders::home());
    // Saving again without a new choice leaves the stored folders alone.
    ASSERT_TRUE(next.save(ini));
    RecentFolders third;
    third.load(ini);
    std::filesystem::create_directories(dir.file("stick/models"));
    EXPECT_EQ(third.startFolder(FileKind::Drawing), dir.file("stick/models"));
}
