// The hide and zones of a project, kept in a file beside the project
// ("<project>.hide"), so that the project file itself stays exactly as
// readers of the project format expect. The side file names the project
// bytes it belongs to (length and hash); one that does not match the project
// beside it is left unread. Format: docs/hide-file.md.
#pragma once

#include "model/Project.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plaquet {

/// What the side file records of its project file.
struct ProjectStamp {
    uint64_t length = 0;
    uint64_t hash = 0;
    bool operator==(const ProjectStamp&) const = default;
};

/// Limits of the reader: a side file beyond them is refused whole.
inline constexpr size_t kHideFileMaxBytes = size_t{64} << 20;
inline constexpr size_t kHideMaxRingPoints = 200000;
inline constexpr size_t kHideMaxRings = 20000;
inline constexpr size_t kHideMaxPoints = 2000000;
inline constexpr size_t kHideMaxGrades = 1000000;
inline constexpr double kHideMaxCoordinateMm = 1e6;

std::string hideFilePath(const std::string& projectPath);

/// The stamp of the bytes of a project file; a reason on failure.
std::string stampProjectFile(const std::string& path, ProjectStamp& stamp);
ProjectStamp stampBytes(std::string_view bytes);

std::string encodeHideFile(const LeatherHide& leather, const ProjectStamp& stamp);
/// Parses a whole side file; `out` is replaced only on success. False with a
/// reason (naming the line) otherwise.
bool decodeHideFile(std::string_view text, LeatherHide& out, ProjectStamp& stamp,
                    std::string& error);

/// Writes the project (atomically), then its side file (atomically) when it
/// has a hide, zones or piece grades, else removes a side file left from an
/// earlier save. Empty string on success, else the reason; a failed side
/// file leaves the project written and says so.
std::string writeProjectWithHide(const std::string& path, const Project& project, bool scrambled);

/// Reads the project; then its side file, when there is one that belongs to
/// it. A project that reads is returned whatever the side file holds:
/// `note` then says why the side file was left unread. Empty string on
/// success, else the project's reason (and `project` untouched).
std::string readProjectWithHide(const std::string& path, bool scrambled, Project& project,
                                std::string& note);

} // namespace plaquet
