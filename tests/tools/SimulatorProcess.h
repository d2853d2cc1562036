// Runs a plaquet-companion process for a test, with its runtime folder (and
// so its socket) and its output in the test's temporary folder.
#pragma once

#include "../platform/TempDir.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace plaquet::test {

// Runs plaquet-companion with its runtime folder and output in `dir`.
class Simulator {
public:
    Simulator(const TempDir& dir, std::vector<std::string> args) : mDir(dir) {
        std::vector<std::string> all = {PLAQUET_BIN_DIR "/plaquet-companion", "--out",
                                        dir.file("out")};
        // Its photograph of the crosses goes to the test's folder, never
        // into the program folder (where the camera would take it up).
        if (std::find(args.begin(), args.end(), "--photo-dir") == args.end())
            all.insert(all.end(), {"--photo-dir", dir.path()});
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        static int runs = 0;
        mLog = "companion-" + std::to_string(++runs) + ".log";
        std::string log = dir.file(mLog);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        EXPECT_EQ(posix_spawn(&mPid, argv[0], &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        // Ready once its first log line is out.
        for (int i = 0; i < 500 && log_().find("listening") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NE(log_().find("listening"), std::string::npos) << log_();
    }
    ~Simulator() { stop(); }
    void stop() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }
    void signal(int sig) { kill(mPid, sig); }
    std::string log_() const { return mDir.read(mLog); }

private:
    const TempDir& mDir;
    std::string mLog;
    pid_t mPid = -1;
};

} // namespace plaquet::test
