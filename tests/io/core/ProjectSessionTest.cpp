// New, open and save through the session, and the file-name rules.
#include "io/core/ProjectSession.h"
#include "../../platform/TempDir.h"
#include "ProjectFixtures.h"
#include "io/core/ProjectFile.h"
#include "io/core/ProjectPath.h"

#include <gtest/gtest.h>

namespace plaquet {
namespace {

TEST(ProjectPath, ExtensionIsKeptAsTypedOrAppended) {
    // On Linux "p1.plq" and "p1.PLQ" are two files: the name typed is the
    // name written.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/shoe", "/p/shoe.PLQ"},
        {"/p/shoe.plq", "/p/shoe.plq"},
        {"/p/shoe.Plq", "/p/shoe.Plq"},
        {"/p/shoe.PLQ", "/p/shoe.PLQ"},
        {"/p/shoe.zrprj", "/p/shoe.zrprj"},
        {"/p/shoe.ZrPrj", "/p/shoe.ZrPrj"},
        {"/p/a.plq/shoe", "/p/a.plq/shoe.PLQ"}, // a folder's name is not the file's extension
        {"/p/shoe.plq.txt", "/p/shoe.plq.txt.PLQ"},
        {"/p/shoe.txt", "/p/shoe.txt.PLQ"},
        {"/p/.plq", "/p/.plq.PLQ"}, // a hidden file's name, not an extension
    };
    // The extension check ignores letter case but keeps what was typed, and only a suffix on the
    // last path component counts.
    for (const auto& [typed, saved] : cases)
        EXPECT_EQ(fixUpProjectExtension(typed), saved) << typed;
}

TEST(ProjectPath, DialogsListBothLetterCases) {
    // Both project types must offer lower- and upper-case .plq in the open and save filters; only
    // type 1's open filter is checked for .zrprj.
    for (int type : {0, 1}) {
        std::string open = projectOpenFilter(type), save = projectSaveFilter(type);
        for (const char* pattern : {"*.plq", "*.PLQ"}) {
            EXPECT_NE(open.find(pattern), std::string::npos) << type << " " << pattern;
            EXPECT_NE(save.find(pattern), std::string::npos) << type << " " << pattern;
        }
    }
    EXPECT_NE(projectOpenFilter(1).find("*.zrprj"), std::string::npos);
    EXPECT_NE(projectOpenFilter(1).find("*.ZRPRJ"), std::string::npos);
}

// Type 0 scrambles any name, whatever its extension; type 1 scrambles .plq but reads and writes
// .zrprj plain, in either letter case.
TEST(ProjectPath, OnlyTypeOneZrprjFilesAreUnscrambled) {
    EXPECT_TRUE(isScrambledProjectPath("/p/a.PLQ", 0));
    EXPECT_TRUE(isScrambledProjectPath("/p/a.ZRPRJ", 0));
    EXPECT_TRUE(isScrambledProjectPath("/p/a.plq", 1));
    EXPECT_FALSE(isScrambledProjectPath("/p/a.ZRPRJ", 1));
    EXPECT_FALSE(isScrambledProjectPath("/p/a.zrprj", 1));
}

// Each test gets a fresh temporary folder and a session whose two strings show up in windowTitle
// as "name - path" or "name - Untitled".
class ProjectSessionTest : public ::testing::Test {
protected:
    test::TempDir dir;
    ProjectSession session{"MorvanePlaquet", "Untitled"};
};

TEST_F(ProjectSessionTest, SaveFixesTheNameClearsTheFlagAndShowsThePath) {
    Project p = test::sampleProject();
    session.markChanged();
    // A name without an extension is saved as shoe.PLQ, and that fixed name becomes the current
    // path and the title.
    auto out = session.save(p, dir.file("shoe"));
    ASSERT_EQ(out.status, ProjectSession::Status::Done) << out.reason;
    EXPECT_EQ(session.currentPath(), dir.file("shoe.PLQ"));
    EXPECT_FALSE(session.changed());
    EXPECT_EQ(session.windowTitle(), "MorvanePlaquet - " + dir.file("shoe.PLQ"));
    // Type 0 writes the scrambled encoding.
    EXPECT_EQ(dir.read("shoe.PLQ"), encodeProjectFile(p, true));

    // Type 1 writes .zrprj unscrambled, and opens it unscrambled.
    session.setProjectType(1);
    ASSERT_EQ(session.save(p, dir.file("shoe.zrprj")).status, ProjectSession::Status::Done);
    EXPECT_EQ(dir.read("shoe.zrprj"), encodeProjectFile(p, false));
    Project back;
    ASSERT_EQ(session.open(back, dir.file("shoe.zrprj")).status, ProjectSession::Status::Done);
    // Only the second drawing is compared whole: on reading, the first drawing's merged copy gets
    // its source index in its first layer, so it does not equal the saved one.
    EXPECT_EQ(back.drawings[1], p.drawings[1]);
    EXPECT_EQ(back.placed.size(), 2u);
}

TEST_F(ProjectSessionTest, SavingWithoutDrawingsDoesNothing) {
    Project empty;
    session.markChanged();
    // With no drawings there is nothing to save: the changed flag and the empty current path stay
    // as they were.
    EXPECT_EQ(session.save(empty, dir.file("x")).status, ProjectSession::Status::NothingToDo);
    EXPECT_TRUE(session.changed());
    EXPECT_TRUE(session.currentPath().empty());
}

TEST_F(ProjectSessionTest, FailedSaveKeepsStateAndReportsWhy) {
    Project p = test::sampleProject();
    ASSERT_EQ(session.save(p, dir.file("a.PLQ")).status, ProjectSession::Status::Done);
    session.markChanged();
    // Writing into a folder that does not exist must fail, keep the earlier path and leave the
    // changed flag set.
    auto out = session.save(p, dir.file("missing/b.PLQ"));
    EXPECT_EQ(out.status, ProjectSession::Status::Failed);
    EXPECT_EQ(out.message, kSaveFailedMessage);
    EXPECT_FALSE(out.reason.empty());
    EXPECT_TRUE(session.changed());
    EXPECT_EQ(session.currentPath(), dir.file("a.PLQ"));
}

TEST_F(ProjectSessionTest, OpenReplacesOnlyOnSuccess) {
    Project saved = test::sampleProject();
    ASSERT_EQ(session.save(saved, dir.file("a.PLQ")).status, ProjectSession::Status::Done);
    std::string bytes = dir.read("a.PLQ");
    // Half a valid file, which the decoder must refuse.
    dir.write("cut.PLQ", bytes.substr(0, bytes.size() / 2));

    Project open = test::sampleProject();
    // Dropping a drawing makes the open project differ from the saved one, so a later success can
    // be seen replacing it.
    open.drawings.pop_back();
    const Project before = open;
    session.markChanged();
    for (const char* bad : {"cut.PLQ", "absent.PLQ"}) {
        auto out = session.open(open, dir.file(bad));
        EXPECT_EQ(out.status, ProjectSession::Status::Failed) << bad;
        EXPECT_EQ(out.message, "Open file failed!");
        EXPECT_FALSE(out.reason.empty()) << bad;
        EXPECT_EQ(open, before) << bad;
        EXPECT_TRUE(session.changed());
        EXPECT_EQ(session.currentPath(), dir.file("a.PLQ"));
    }
    // A successful open replaces the project, clears its selection and clears the changed flag.
    ASSERT_EQ(session.open(open, dir.file("a.PLQ")).status, ProjectSession::Status::Done);
    EXPECT_EQ(open.drawings.size(), 2u);
    EXPECT_TRUE(open.selection.none());
    EXPECT_FALSE(session.changed());
}

TEST_F(ProjectSessionTest, NewEmptiesTheProjectAndShowsUntitled) {
    Project p = test::sampleProject();
    // The save result is not checked here; it only needs a current path to exist for startNew to
    // clear it.
    session.save(p, dir.file("a"));
    session.markChanged();
    EXPECT_TRUE(session.shouldAskToSave());
    session.startNew(p);
    // startNew resets the project to a default-constructed one.
    EXPECT_EQ(p, Project{});
    EXPECT_FALSE(session.changed());
    EXPECT_TRUE(session.currentPath().empty());
    EXPECT_EQ(session.windowTitle(), "MorvanePlaquet - Untitled");
}

} // namespace
} // namespace plaquet
