// Temporary file, fsync and rename(2).
#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace plaquet {

AtomicFileWriter::AtomicFileWriter(std::string path) : mPath(std::move(path)) {
    namespace fs = std::filesystem;
    fs::path target(mPath);
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary file sits in the target's folder, so the rename stays on one filesystem. For
    // example, "out/a.txt" gives "out/.a.txt.XXXXXX", and mkstemp replaces the X's.
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    mFd = mkstemp(tmpl.data());
    if (mFd < 0) {
        mError = "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
        // mTemp stays empty, so the destructor unlinks nothing, and write and commit return this
        // error.
        return;
    }
    mTemp = tmpl;
    // Keep the permissions of the file being replaced; new files get 0644.
    struct stat st {};
    // The mask keeps only the permission bits.
    mode_t mode = ::stat(mPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    fchmod(mFd, mode);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (mFd >= 0)
        ::close(mFd);
    if (!mCommitted && !mTemp.empty())
        ::unlink(mTemp.c_str());
}

void AtomicFileWriter::fail(const std::string& what) {
    // Only the first failure is kept, as its errno is the one that matters.
    if (mError.empty())
        mError = what + " " + mPath + ": " + std::strerror(errno);
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!mError.empty())
        return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop repeats and retries after EINTR.
    while (left > 0) {
        ssize_t w = ::write(mFd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write");
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    return true;
}

std::string AtomicFileWriter::commit() {
    if (!mError.empty())
        return mError;
    if (::fsync(mFd) != 0) {
        fail("cannot write");
        return mError;
    }
    int fd = mFd;
    // mFd is cleared before close, so the destructor does not close it again even when close
    // fails.
    mFd = -1;
    if (::close(fd) != 0) {
        fail("cannot write");
        return mError;
    }
    // The rename comes only after fsync and close, so the target is replaced only by complete
    // bytes.
    if (::rename(mTemp.c_str(), mPath.c_str()) != 0) {
        fail("cannot replace");
        return mError;
    }
    mCommitted = true;
    return {};
}

} // namespace plaquet
