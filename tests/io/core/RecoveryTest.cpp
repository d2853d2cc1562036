// Recovery copies: a real process killed while it writes them leaves one
// that opens to its layout, a clean exit leaves none, a damaged copy is set
// aside and never opened, a copy older than its project is not offered, and
// set-aside copies go after a week.
#include "LayoutOutputFixtures.h"
#include "io/core/ProjectFile.h"
#include "io/core/RecoveryStore.h"
#include "io/core/RecoveryWriter.h"

#include "../../platform/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace plaquet;
using namespace plaquet::test;
namespace fs = std::filesystem;

extern char** environ;

namespace {

// The layout recovery_child keeps.
Project childProject() {
    return placedProject(
        {{rectPiece("a", 100, 50), "鞋面", 10, 20}, {rectPiece("b", 60, 60), "tab", 300, 40}});
}

// What the file holds: placed pieces with their records, drawings with their
// counts (working copies are rebuilt on reading, so they are not compared).
void expectSameLayout(const Project& a, const Project& b) {
    ASSERT_EQ(a.placed.size(), b.placed.size());
    for (size_t i = 0; i < a.placed.size(); ++i) {
        EXPECT_TRUE(a.placed[i].full == b.placed[i].full) << i;
        EXPECT_EQ(a.placed[i].record, b.placed[i].record) << i;
    }
    ASSERT_EQ(a.drawings.size(), b.drawings.size());
    for (size_t i = 0; i < a.drawings.size(); ++i) {
        EXPECT_EQ(a.drawings[i].sourcePath, b.drawings[i].sourcePath);
        EXPECT_TRUE(a.drawings[i].pieces == b.drawings[i].pieces);
        EXPECT_EQ(a.drawings[i].counts, b.drawings[i].counts);
    }
}

// Starts recovery_child; returns its pid and a pipe on its standard output.
pid_t startChild(const std::string& folder, const char* mode, int& out) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string exe = RECOVERY_CHILD;
    std::vector<char*> argv{exe.data(), const_cast<char*>(folder.c_str())};
    if (mode)
        argv.push_back(const_cast<char*>(mode));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out = fds[0];
    return pid;
}

std::string readLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

TEST(Recovery, ProcessKilledWhileWritingLeavesACopyThatOpensToItsLayout) {
    TempDir dir;
    const std::string folder = dir.file("recovery");
    // Killed at different moments of its endless rewriting, so some kills
    // land in the middle of a write.
    for (int delayMs : {0, 3, 11, 29}) {
        SCOPED_TRACE(delayMs);
        int out = -1;
        pid_t pid = startChild(folder, nullptr, out);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(readLine(out), "written");
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(out);
        ASSERT_TRUE(WIFSIGNALED(status));

        RecoveryStore store(folder);
        RecoveryStore::Found found = store.inspect();
        ASSERT_EQ(found.finding, RecoveryStore::Finding::Offer) << found.reason;
        EXPECT_EQ(found.originalPath, "/data/jobs/evening.plq");
        EXPECT_GT(found.savedAt, 0);
        expectSameLayout(found.project, childProject());
    }
}

TEST(Recovery, CleanExitLeavesNoCopy) {
    TempDir dir;
    const std::string folder = dir.file("recovery");
    int out = -1;
    pid_t pid = startChild(folder, "clean", out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(readLine(out), "written");
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    RecoveryStore store(folder);
    EXPECT_EQ(store.inspect().finding, RecoveryStore::Finding::None);
    EXPECT_FALSE(fs::exists(store.copyPath()));
    EXPECT_FALSE(fs::exists(store.notePath()));
}

TEST(Recovery, DamagedCopyIsReportedAndSetAsideNotOpened) {
    TempDir dir;
    RecoveryStore store(dir.file("recovery"));
    ASSERT_EQ(store.write(childProject(), "", 1000), "");
    // Cut the copy short, as a disk that filled up might.
    std::string bytes = dir.read("recovery/recovery.plq");
    dir.write("recovery/recovery.plq", bytes.substr(0, bytes.size() / 2));
    RecoveryStore::Found found = store.inspect();
    EXPECT_EQ(found.finding, RecoveryStore::Finding::Damaged);
    EXPECT_FALSE(found.reason.empty());
    EXPECT_TRUE(found.project.placed.empty() && found.project.drawings.empty());

    std::string movedTo;
    ASSERT_EQ(store.setAside(5000, &movedTo), "");
    EXPECT_EQ(store.inspect().finding, RecoveryStore::Finding::None);
    EXPECT_EQ(fs::path(movedTo).parent_path(), fs::path(store.setAsideFolder()));
    std::ifstream in(movedTo, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              bytes.substr(0, bytes.size() / 2));
    EXPECT_TRUE(fs::exists(fs::path(store.setAsideFolder()) / "recovery-5000.note"));
}

TEST(Recovery, OfferedOnlyWhenNewerThanItsProject) {
    TempDir dir;
    RecoveryStore store(dir.file("recovery"));
    const std::string projectPath = dir.file("job.plq");
    ASSERT_EQ(writeProjectFile(projectPath, placedProject({}), true), "");
    ASSERT_EQ(store.write(childProject(), projectPath, 1000), "");
    const auto copyTime = fs::last_write_time(store.copyPath());

    fs::last_write_time(projectPath, copyTime - std::chrono::minutes(5));
    RecoveryStore::Found found = store.inspect();
    EXPECT_EQ(found.finding, RecoveryStore::Finding::Offer);
    EXPECT_EQ(found.originalPath, projectPath);
    EXPECT_EQ(found.savedAt, 1000);

    fs::last_write_time(projectPath, copyTime + std::chrono::minutes(5));
    EXPECT_EQ(store.inspect().finding, RecoveryStore::Finding::Stale);

    fs::remove(projectPath); // a project that is gone: the copy is all there is
    EXPECT_EQ(store.inspect().finding, RecoveryStore::Finding::Offer);

    fs::remove(store.notePath()); // without its note: a project never saved
    found = store.inspect();
    EXPECT_EQ(found.finding, RecoveryStore::Finding::Offer);
    EXPECT_EQ(found.originalPath, "");
}

TEST(Recovery, SetAsideCopiesAreKeptAWeekAndForeignFilesNeverTouched) {
    TempDir dir;
    RecoveryStore store(dir.file("recovery"));
    const int64_t day = 24 * 3600, now = 100 * day;
    for (int64_t at : {now - 8 * day, now - 6 * day, now - 6 * day}) {
        ASSERT_EQ(store.write(childProject(), "", at), "");
        ASSERT_EQ(store.setAside(at), "");
    }
    dir.write("recovery/set-aside/notes.txt", "operator's own file");
    EXPECT_EQ(store.purgeSetAside(now), 2u); // the old copy and its note
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(store.setAsideFolder()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    const std::string six = std::to_string(now - 6 * day);
    EXPECT_EQ(left, (std::vector<std::string>{
                        "notes.txt", "recovery-" + six + "-1.note", "recovery-" + six + "-1.plq",
                        "recovery-" + six + ".note", "recovery-" + six + ".plq"}));
}

TEST(Recovery, WriterKeepsTheNewestSnapshotAndDiscardRemovesTheCopy) {
    TempDir dir;
    RecoveryWriter writer{RecoveryStore(dir.file("recovery"))};
    Project last;
    for (int i = 1; i <= 20; ++i) {
        last = placedProject({{rectPiece("a", 10.0 * i, 5), "a", double(i), 0}});
        writer.submit(last, "/x.plq", i);
    }
    writer.waitIdle();
    EXPECT_EQ(writer.lastError(), "");
    EXPECT_GE(writer.written(), 1u);
    RecoveryStore::Found found = writer.store().inspect();
    ASSERT_EQ(found.finding, RecoveryStore::Finding::Offer);
    expectSameLayout(found.project, last);
    EXPECT_EQ(found.savedAt, 20);

    writer.discard();
    EXPECT_EQ(writer.store().inspect().finding, RecoveryStore::Finding::None);

    // A folder that cannot be made: the reason is kept, nothing crashes.
    dir.write("blocked", "a file where the folder should be");
    RecoveryWriter blocked{RecoveryStore(dir.file("blocked/recovery"))};
    blocked.submit(last, "", 1);
    blocked.waitIdle();
    EXPECT_NE(blocked.lastError(), "");
    EXPECT_EQ(blocked.written(), 0u);
}

TEST(Recovery, TheHideAndItsZonesComeBackWithTheCopyAndGoWithIt) {
    TempDir dir;
    RecoveryStore store(dir.file("recovery"));
    Project project = childProject();
    project.leather.hide.outline = {{0, 0}, {900, 0}, {900, 600}, {0, 600}};
    project.leather.hide.holes.push_back({{100, 100}, {120, 100}, {120, 120}});
    project.leather.zones.push_back({ZoneKind::Defect, {{400, 300}, {430, 300}, {430, 330}}});
    project.leather.setGrade(0, 0, AcceptedGrade::AOnly);
    const std::string hide = store.copyPath() + ".hide";

    ASSERT_EQ(store.write(project, "", 1000), "");
    RecoveryStore::Found found = store.inspect();
    ASSERT_EQ(found.finding, RecoveryStore::Finding::Offer);
    expectSameLayout(found.project, project);
    EXPECT_EQ(found.project.leather, project.leather);

    // Set aside, the side file goes along with its copy.
    std::string movedTo;
    ASSERT_EQ(store.setAside(7000, &movedTo), "");
    EXPECT_FALSE(fs::exists(hide));
    EXPECT_TRUE(fs::exists(movedTo + ".hide"));

    // A layout without a hide written over one with it leaves no stale side
    // file, and removing the copy takes the side file too.
    ASSERT_EQ(store.write(project, "", 1000), "");
    ASSERT_EQ(store.write(childProject(), "", 1001), "");
    EXPECT_FALSE(fs::exists(hide));
    EXPECT_TRUE(store.inspect().project.leather.empty());
    ASSERT_EQ(store.write(project, "", 1002), "");
    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(fs::exists(hide));
}
