// Atomic whole-file writes through a temporary file and rename(2).
#include "AtomicFile.h"

#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plaquet {

std::string writeFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.write(bytes);
    return writer.commit();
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
