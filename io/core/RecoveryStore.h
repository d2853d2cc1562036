// The recovery copy of a project with unsaved changes: an ordinary project
// file in a recovery folder beside the settings, with a note of the project
// it belongs to; what start-up finds there, and copies set aside.
#pragma once

#include "model/Project.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plaquet {

class RecoveryStore {
public:
    /// Set-aside copies older than this are removed at start-up.
    static constexpr int64_t kKeepSetAsideSeconds = 7 * 24 * 3600;

    /// `folder` holds the copy; it is created when the first copy is written.
    explicit RecoveryStore(std::string folder);
    /// The recovery folder beside a settings file ("<its folder>/recovery").
    static std::string folderBeside(const std::string& settingsPath);

    const std::string& folder() const { return mFolder; }
    /// The copy (a scrambled ".plq" project file) and its note.
    std::string copyPath() const;
    std::string notePath() const;
    /// Where declined and damaged copies are moved.
    std::string setAsideFolder() const;

    /// Writes the copy, then the note (`originalPath`, UTF-8, may be empty
    /// for a project never saved; `savedAt` in seconds since 1970), each
    /// through a temporary file renamed into place. Empty string on success.
    std::string write(const Project& snapshot, const std::string& originalPath,
                      int64_t savedAt) const;
    /// Removes the copy and its note; true when none is left.
    bool remove() const;

    enum class Finding {
        None,    ///< no copy
        Offer,   ///< a readable copy newer than its project (or of a project never saved)
        Stale,   ///< the project file was written after the copy
        Damaged, ///< the copy cannot be read
    };
    struct Found {
        Finding finding = Finding::None;
        std::string originalPath; ///< from the note; "" for a project never saved
        int64_t savedAt = 0;      ///< from the note, else the copy's modification time
        std::string reason;       ///< why a copy is damaged
        Project project;          ///< the layout of an offered copy
    };
    /// Looks at the copy; reads it whole (a damaged one is never half-used).
    Found inspect() const;

    /// Moves the copy and its note into the set-aside folder under a name
    /// with `now` in it. Empty string on success (with `movedTo` the copy's
    /// new path), else the reason; nothing is ever deleted here.
    std::string setAside(int64_t now, std::string* movedTo = nullptr) const;
    /// Removes set-aside copies (and notes) whose time is more than
    /// kKeepSetAsideSeconds before `now`; returns how many files went.
    size_t purgeSetAside(int64_t now) const;

private:
    std::string mFolder;
};

} // namespace plaquet
