// The hide side file: a project without hide and zones is written exactly as
// before and leaves no side file; with them, the project file is still the
// plain project and the side file carries the rest, bound to those bytes.
#include "../../platform/TempDir.h"
#include "ProjectFixtures.h"
#include "io/core/HideFile.h"
#include "io/core/ProjectFile.h"
#include "io/core/ProjectSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace plaquet;
using plaquet::test::TempDir;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

LeatherHide sampleLeather() {
    LeatherHide l;
    l.hide.outline = {{0, 0}, {1200.5, 10}, {1180, 900.25}, {-3.125, 880}};
    l.hide.holes = {{{100, 100}, {140, 100}, {120, 130}}};
    l.zones = {{ZoneKind::Defect, {{300, 300}, {350, 300}, {350, 0.1}}},
               {ZoneKind::GradeC, {{600, 600}, {900, 600}, {900, 850}, {600, 850}}}};
    l.setGrade(1, 1, AcceptedGrade::AOnly);
    l.setGrade(0, 0, AcceptedGrade::AOrB);
    return l;
}

} // namespace

TEST(HideFile, ProjectWithoutHideIsWrittenAsBeforeAndLeavesNoSideFile) {
    TempDir dir;
    const Project project = plaquet::test::sampleProject();
    const std::string plain = dir.file("plain.PLQ"), withHide = dir.file("with.PLQ");
    ASSERT_EQ(writeProjectFile(plain, project, true), "");
    // A side file from an earlier save with a hide goes with the hide.
    dir.write("with.PLQ.hide", "plaquet-hide 1\nproject 1 1\nend\n");
    ASSERT_EQ(writeProjectWithHide(withHide, project, true), "");
    EXPECT_EQ(slurp(withHide), slurp(plain));
    EXPECT_FALSE(std::filesystem::exists(hideFilePath(withHide)));
}

TEST(HideFile, HideAndZonesRoundTripBesideAnUnchangedProjectFile) {
    TempDir dir;
    Project project = plaquet::test::sampleProject();
    const std::string plain = dir.file("plain.PLQ"), path = dir.file("with.PLQ");
    ASSERT_EQ(writeProjectFile(plain, project, true), "");
    project.leather = sampleLeather();
    ASSERT_EQ(writeProjectWithHide(path, project, true), "");
    // The project file is the plain one: a reader of the project format
    // reads it whole and finds the same project.
    EXPECT_EQ(slurp(path), slurp(plain));
    Project plainRead;
    ASSERT_EQ(readProjectFile(path, true, plainRead), "");
    EXPECT_TRUE(plainRead.leather.empty());
    Project withoutHide = project;
    withoutHide.leather = {};
    EXPECT_EQ(encodeProjectPayload(plainRead), encodeProjectPayload(withoutHide));

    Project back;
    std::string note;
    ASSERT_EQ(readProjectWithHide(path, true, back, note), "");
    EXPECT_EQ(note, "");
    EXPECT_EQ(back.leather, project.leather);
    // Saved again, the side file is the same bytes.
    const std::string first = slurp(hideFilePath(path));
    ASSERT_EQ(writeProjectWithHide(path, back, true), "");
    EXPECT_EQ(slurp(hideFilePath(path)), first);
}

TEST(HideFile, SideFileOfAnotherVersionOrDamagedIsLeftUnread) {
    TempDir dir;
    Project project = plaquet::test::sampleProject();
    project.leather = sampleLeather();
    const std::string path = dir.file("p.PLQ");
    ASSERT_EQ(writeProjectWithHide(path, project, true), "");
    const std::string side = slurp(hideFilePath(path));

    // The project saved again by a program that knows nothing of side files.
    project.placed[1].moveBy(5, 0);
    ASSERT_EQ(writeProjectFile(path, project, true), "");
    Project back;
    std::string note;
    ASSERT_EQ(readProjectWithHide(path, true, back, note), "");
    EXPECT_NE(note.find("another version"), std::string::npos) << note;
    EXPECT_TRUE(back.leather.empty());

    // A damaged side file: the project still opens, through the session too.
    dir.write("p.PLQ.hide", side.substr(0, side.size() / 2));
    ProjectSession session("Plaquet", "untitled");
    Project opened;
    const auto outcome = session.open(opened, path);
    EXPECT_EQ(outcome.status, ProjectSession::Status::Done);
    EXPECT_NE(outcome.note.find("not read"), std::string::npos) << outcome.note;
    EXPECT_FALSE(opened.drawings.empty());
}

TEST(HideFile, ReaderRefusesMalformedFilesWhole) {
    const std::string head = "plaquet-hide 1\nproject 10 20\n";
    // Each line makes room for 100 000 pieces in a drawing of its own.
    std::string manyGrades;
    for (int d = 0; d < 11; ++d)
        manyGrades += "grade " + std::to_string(99999 - d) + " 99999 A\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"no magic", "hide 1\nend\n"},
        {"no stamp", "plaquet-hide 1\nend\n"},
        {"no end", head + "zone A 3\n0 0\n1 0\n0 1\n"},
        {"too few points", head + "zone A 2\n0 0\n1 0\nend\n"},
        {"count past the file", head + "zone A 200000\n0 0\nend\n"},
        {"count over the limit", head + "zone A 9999999999\nend\n"},
        {"not a number", head + "zone A 3\n0 0\n1 x\n0 1\nend\n"},
        {"not finite", head + "zone A 3\n0 0\n1 nan\n0 1\nend\n"},
        {"far off", head + "zone A 3\n0 0\n1e300 0\n0 1\nend\n"},
        {"unknown kind", head + "zone D 3\n0 0\n1 0\n0 1\nend\n"},
        {"hole first", head + "hole 3\n0 0\n1 0\n0 1\nend\n"},
        {"two hides", head + "hide 3\n0 0\n9 0\n0 9\nhide 3\n0 0\n9 0\n0 9\nend\n"},
        {"grade letter", head + "grade 0 0 C\nend\n"},
        {"grade index", head + "grade -1 0 A\nend\n"},
        {"grade table too large", head + manyGrades + "end\n"},
        {"unknown line", head + "colour 3\nend\n"},
    };
    for (const Case& c : cases) {
        LeatherHide out = sampleLeather();
        ProjectStamp stamp;
        std::string error;
        EXPECT_FALSE(decodeHideFile(c.text, out, stamp, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out, sampleLeather()) << c.what; // untouched
    }
    LeatherHide ok;
    ProjectStamp stamp;
    std::string error;
    ASSERT_TRUE(decodeHideFile(head + "zone B 3\r\n0 0\r\n1.5 0\r\n0 -2\r\nend\r\n", ok, stamp, error)) << error;
    EXPECT_EQ(stamp, (ProjectStamp{10, 20}));
    ASSERT_EQ(ok.zones.size(), 1u);
    EXPECT_EQ(ok.zones[0].kind, ZoneKind::GradeB);
    EXPECT_EQ(ok.zones[0].outline[2], (PointMm{0, -2}));
}
