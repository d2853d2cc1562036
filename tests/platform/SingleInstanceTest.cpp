// Single instance across two processes.
#include "platform/SingleInstance.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plaquet;

TEST(SingleInstance, SecondProcessIsRefusedUntilTheFirstEnds) {
    test::TempDir runtime;
    // Points XDG_RUNTIME_DIR at the temporary folder for this test.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The process id in the name keeps concurrent runs from sharing a lock.
    std::string name = "plaquet-single-" + std::to_string(::getpid());

    // The fork child exits 0 when it is first and 3 otherwise. _exit skips the test framework's
    // teardown in the child. Only a normal exit with status 0 counts as first.
    auto childIsFirst = [&] {
        pid_t pid = fork();
        if (pid == 0) {
            SingleInstance other(name);
            _exit(other.isFirst() ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    {
        SingleInstance first(name);
        ASSERT_TRUE(first.isFirst());
        EXPECT_FALSE(childIsFirst());
        // The lock file is readable and writable by the owner only.
        EXPECT_EQ(std::filesystem::status(first.lockPath()).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Once first is destroyed at the end of the block, a new process is first again.
    EXPECT_TRUE(childIsFirst());
    unsetenv("XDG_RUNTIME_DIR");
}
