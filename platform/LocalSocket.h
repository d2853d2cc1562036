// Local (Unix domain) stream sockets that only the same user can reach: the
// path of the companion program's socket and connecting to it.
#pragma once

#include <string>

namespace plaquet {

/// The name under which the companion cutting program is found.
inline constexpr const char* kCompanionSocketName = "Morvane Ostrel";

/// userRuntimeFolder() + "/Morvane Ostrel"; empty when no private runtime
/// folder is available.
std::string companionSocketPath();

/// Connects to the socket at `path`. Returns a connected descriptor, or -1
/// with `error` set when nobody listens there, the path is too long, or the
/// listening process belongs to another user.
int connectLocalSocket(const std::string& path, std::string& error);

/// True when the process at the other end of `fd` runs as this user.
bool peerIsSameUser(int fd);

} // namespace plaquet
