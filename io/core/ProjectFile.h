// The project file: a u32 payload length, then the payload holding the placed
// pieces with their records and every drawing with its counts, pieces and
// merged copies. ".plq" payloads are scrambled byte by byte with one mask.
#pragma once

#include "model/ByteReader.h"
#include "model/Project.h"

#include <string>
#include <string_view>

namespace plaquet {

/// The scrambling mask of ".plq" payloads. Changing it makes every saved
/// project unreadable.
constexpr unsigned char kProjectMask = 0x6B;

/// The payload of `project`. Marking layers are left out of the placed ring
/// when the layout carries them, together with the records of pieces that
/// consist only of marking layers, so pieces and records stay paired.
std::string encodeProjectPayload(const Project& project);
/// The whole file: length, then the payload (scrambled when asked).
std::string encodeProjectFile(const Project& project, bool scrambled);

/// Parses a payload into `out` (which is replaced whole). Every count is
/// checked against the bytes that remain, and the parts must agree with each
/// other (one record per placed piece, one count per drawing piece, nothing
/// left over). Working rings are rebuilt. False with a reason on failure.
bool decodeProjectPayload(std::string_view payload, Project& out, std::string& error);
/// As above, from a reader (which may stream the payload from a file).
bool decodeProjectPayload(ByteReader& in, Project& out, std::string& error);
/// Checks the length field against the size, unscrambles and parses.
bool decodeProjectFile(std::string_view fileBytes, bool scrambled, Project& out,
                       std::string& error);

/// Reads the file at `path` into a new project and moves it into `project`
/// only when the whole file was read; on failure `project` is untouched and
/// the reason is returned. Empty string on success.
std::string readProjectFile(const std::string& path, bool scrambled, Project& project);
/// Writes the project through a temporary file renamed over `path`, so a
/// failed save leaves the old file intact. Empty string on success, else the
/// reason.
std::string writeProjectFile(const std::string& path, const Project& project, bool scrambled);

} // namespace plaquet
