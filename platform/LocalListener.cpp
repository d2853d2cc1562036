// Listening on an owner-only local socket.
#include "LocalListener.h"

#include "LocalSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plaquet {

LocalListener::LocalListener(std::string path) : mPath(std::move(path)) {
    sockaddr_un addr{};
    // sun_path must also hold the terminating NUL, hence `>=`.
    if (mPath.empty() || mPath.size() >= sizeof addr.sun_path) {
        mError = "socket path unusable: '" + mPath + "'";
        return;
    }
    struct stat st {};
    // lstat judges a symbolic link itself, not its target. A successful connect means a live
    // listener, which is left alone. Otherwise only a socket file owned by this user is unlinked;
    // other files are never removed.
    if (::lstat(mPath.c_str(), &st) == 0) {
        std::string ignored;
        int probe = connectLocalSocket(mPath, ignored);
        if (probe >= 0) {
            ::close(probe);
            mError = "another program already listens at " + mPath;
            return;
        }
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
            mError = mPath + " exists and is not our socket";
            return;
        }
        ::unlink(mPath.c_str());
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, mPath.c_str(), mPath.size() + 1);
    mFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mFd < 0) {
        mError = std::string("socket: ") + std::strerror(errno);
        return;
    }
    // The runtime folder is already private; the mode and the peer check on
    // accept keep the socket private even in a folder that is not.
    mode_t old = ::umask(0177);
    int bound = ::bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    // errno is that of whichever step failed. mFd goes back to -1 so the destructor leaves the
    // path alone.
    if (bound != 0 || ::chmod(mPath.c_str(), 0600) != 0 || ::listen(mFd, 8) != 0) {
        mError = "listen at " + mPath + ": " + std::strerror(errno);
        ::close(mFd);
        mFd = -1;
        return;
    }
}

// Unlinks only when listening, so a constructor that stopped early never removes a file that
// another program owns.
LocalListener::~LocalListener() {
    if (mFd >= 0) {
        ::close(mFd);
        ::unlink(mPath.c_str());
    }
}

// The listening socket is non-blocking, so accept4 returns -1 once the queue is empty. A
// connection from another user is closed, and the loop goes on to the next one. The returned
// descriptor is close-on-exec only, not non-blocking.
int LocalListener::accept() {
    for (;;) {
        int fd = ::accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return -1;
        if (peerIsSameUser(fd))
            return fd;
        ::close(fd);
    }
}

} // namespace plaquet
