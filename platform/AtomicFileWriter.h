// A file written in pieces that appears at its path only when complete: the
// bytes go to a temporary file in the same folder, which is flushed to disk
// and renamed over the target on commit.
#pragma once

#include <string>
#include <string_view>

namespace plaquet {

class AtomicFileWriter {
public:
    /// Creates the temporary file; a failure shows in error().
    explicit AtomicFileWriter(std::string path);
    /// Removes the temporary file unless committed.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Appends bytes; false once anything has failed.
    bool write(std::string_view bytes);
    /// Flushes, closes and renames over the target. Empty string on success,
    /// else a reason a person can read; the old file is then untouched.
    std::string commit();
    const std::string& error() const { return mError; }

private:
    void fail(const std::string& what);

    std::string mPath;
    std::string mTemp;
    std::string mError;
    int mFd = -1;
    bool mCommitted = false;
};

} // namespace plaquet
