// Whole-file reads with a limit.
#include "FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace plaquet {

std::string readFileBytes(const std::filesystem::path& path, std::string& out, uint64_t maxBytes,
                          std::string_view kind) {
    out.clear();
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return "cannot open " + path.string() + ": " + ec.message();
    if (size > maxBytes)
        return path.string() + " is " + std::to_string(size >> 20) + " MB, larger than the " +
               std::string(kind) + " limit of " + std::to_string(maxBytes >> 20) + " MB";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path.string() + ": " + std::strerror(errno);
    out.resize(static_cast<size_t>(size));
    in.read(out.data(), static_cast<std::streamsize>(size));
    if (in.bad())
        return "cannot read " + path.string();
    // A file that shrank since its size was taken is read as it is now.
    out.resize(static_cast<size_t>(in.gcount()));
    return {};
}

} // namespace plaquet
