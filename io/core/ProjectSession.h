// The project state the main window keeps: the current path, the changed
// flag and the window title, with the new, open and save steps that change
// them. Dialogs and questions stay with the window; this class decides.
#pragma once

#include "model/Project.h"

#include <string>

namespace plaquet {

/// Shown when a project cannot be opened (a reason may follow it).
inline constexpr const char* kOpenFailedMessage = "Open file failed!";
/// Shown when a project cannot be written (the reason follows it).
inline constexpr const char* kSaveFailedMessage = "Save file failed!";

class ProjectSession {
public:
    /// `programTitle` is the window's own title; `untitledText` is shown
    /// after it for a new project (language text 100052).
    ProjectSession(std::string programTitle, std::string untitledText);

    /// The `prj_type`/`type` setting.
    void setProjectType(int type) { mProjectType = type; }
    int projectType() const { return mProjectType; }

    const std::string& currentPath() const { return mPath; }
    bool changed() const { return mChanged; }
    /// Every change of pieces, counts or layout calls this.
    void markChanged() { mChanged = true; }
    /// Whether new and open must first ask to save.
    bool shouldAskToSave() const { return mChanged; }
    const std::string& windowTitle() const { return mTitle; }

    enum class Status { Done, NothingToDo, Failed };
    struct Outcome {
        Status status = Status::Done;
        std::string message; ///< for the message box when failed
        std::string reason;  ///< what went wrong, in technical terms (for support)
        int textId = 0;      ///< what went wrong for the operator: a language text, 0 none
        /// Opened, but the hide and zones beside the project were not read:
        /// why (empty when there were none or they were read).
        std::string note = {};
    };

    /// Whether saving does anything (it needs at least one drawing).
    static bool canSave(const Project& project) { return !project.drawings.empty(); }
    /// Saves to the chosen path after the extension fix-up. On success the
    /// path becomes current, the changed flag is cleared and the title shows
    /// the path; on failure nothing changes and the old file is intact.
    Outcome save(const Project& project, const std::string& chosenPath);
    /// Reads the file into a new project; only a whole file replaces
    /// `project` (selection cleared), else `project` and this session stay as
    /// they were.
    Outcome open(Project& project, const std::string& path);
    /// Empties the project and shows it as new.
    void startNew(Project& project);
    /// A recovery copy has replaced the project: it shows with the path of
    /// the project it belongs to ("" for one never saved) and counts as
    /// changed, as it is not saved there yet.
    void restoreRecovered(const std::string& originalPath);

private:
    std::string mProgramTitle;
    std::string mUntitledText;
    std::string mPath;
    std::string mTitle;
    bool mChanged = false;
    int mProjectType = 0;
};

} // namespace plaquet
