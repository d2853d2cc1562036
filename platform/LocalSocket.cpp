// Connecting to a local socket and checking who is at the other end.
#include "LocalSocket.h"

#include "ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plaquet {

std::string companionSocketPath() {
    std::string dir = userRuntimeFolder();
    // Without a runtime folder the path is empty, which connectLocalSocket rejects as unusable.
    return dir.empty() ? std::string() : dir + "/" + kCompanionSocketName;
}

bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the credentials the peer had when the connection was made. A failing
    // getsockopt counts as another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Returns a blocking descriptor that the caller owns. Each failure closes the socket it created
// before returning -1.
int connectLocalSocket(const std::string& path, std::string& error) {
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        error = "socket path unusable: '" + path + "'";
        return -1;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "connect " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!peerIsSameUser(fd)) {
        error = "refusing " + path + ": it belongs to another user";
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace plaquet
