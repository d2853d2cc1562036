// A listening local socket reachable only by the same user (mode 0600, and
// every connection's peer checked), removed again when the listener ends.
#pragma once

#include <string>

namespace plaquet {

class LocalListener {
public:
    /// Binds and listens at `path`. A socket file left behind by a process
    /// that ended is replaced; a live listener there is not.
    explicit LocalListener(std::string path);
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    bool isListening() const { return mFd >= 0; }
    const std::string& error() const { return mError; }
    const std::string& path() const { return mPath; }
    int fd() const { return mFd; }

    /// Accepts one waiting connection without blocking. Returns -1 when none
    /// is waiting; connections from other users are closed at once.
    int accept();

private:
    std::string mPath;
    std::string mError;
    int mFd = -1;
};

} // namespace plaquet
