// Atomic whole-file writes through a temporary file and rename(2).
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plaquet {

std::string writeFileAtomically(const std::string& path, std::string_view bytes) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return "cannot create a file in " + dir.string() + ": " + std::strerror(errno);

    // Keep the permissions of the file being replaced; new files get 0644.
    struct stat st {};
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    fchmod(fd, mode);

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(tmpl.c_str());
            return "cannot write " + path + ": " + reason;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0) {
        std::string reason = std::strerror(errno);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return "cannot write " + path + ": " + reason;
    }
    ::close(fd);
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        std::string reason = std::strerror(errno);
        ::unlink(tmpl.c_str());
        return "cannot replace " + path + ": " + reason;
    }
    return {};
}

bool readWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes)
        return false;
    in.seekg(0);
    out.assign(static_cast<size_t>(size), '\0');
    in.read(out.data(), size);
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

}  // namespace plaquet
