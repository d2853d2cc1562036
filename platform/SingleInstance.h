// One running instance per user and executable name, held by a lock file in
// the user's runtime folder for the life of the process.
#pragma once

#include <string>

namespace plaquet {

class SingleInstance {
public:
    /// Tries to take the lock named `name`. The lock is released when the
    /// object is destroyed or the process ends, however it ends.
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// False when another process holds the lock.
    bool isFirst() const { return mFirst; }
    const std::string& lockPath() const { return mPath; }

private:
    int mFd = -1;
    bool mFirst = false;
    std::string mPath;
};

}  // namespace plaquet
