// Atomic whole-file writes through a temporary file and rename(2).
#include "AtomicFile.h"

#include "platform/AtomicFileWriter.h"

namespace plaquet {

std::string writeFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.write(bytes);
    return writer.commit();
}

}  // namespace plaquet
