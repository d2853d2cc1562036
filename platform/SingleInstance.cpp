// Single instance through flock(2) on an owner-only lock file.
#include "SingleInstance.h"

#include "ProgramFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plaquet {

SingleInstance::SingleInstance(const std::string& name) {
    std::string dir = userRuntimeFolder();
    if (dir.empty()) {
        // Nowhere private to keep the lock: never block the operator's work.
        mFirst = true;
        return;
    }
    mPath = dir + "/" + name + ".lock";
    mFd = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mFd < 0) {
        mFirst = true;
        return;
    }
    mFirst = ::flock(mFd, LOCK_EX | LOCK_NB) == 0;
}

SingleInstance::~SingleInstance() {
    if (mFd >= 0)
        ::close(mFd);
}

}  // namespace plaquet
