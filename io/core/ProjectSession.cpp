// New, open and save of projects.
#include "io/core/ProjectSession.h"

#include "io/core/HideFile.h"
#include "io/core/ProjectFile.h"
#include "io/core/ProjectPath.h"
#include "settings/MessageTexts.h"

#include <fstream>

namespace plaquet {

// mTitle is initialised from mProgramTitle, which is already moved in because it is declared
// before mTitle; until new, open, save or restore runs, the title is the program title alone.
ProjectSession::ProjectSession(std::string programTitle, std::string untitledText)
    : mProgramTitle(std::move(programTitle)), mUntitledText(std::move(untitledText)),
      mTitle(mProgramTitle) {}

ProjectSession::Outcome ProjectSession::save(const Project& project,
                                             const std::string& chosenPath) {
    // An empty project gives NothingToDo with no message, and the path, changed flag and title
    // stay as they were.
    if (!canSave(project))
        return {Status::NothingToDo, {}, {}};
    // The fix-up runs before the scrambling choice because that choice reads the final extension:
    // "job" becomes "job.PLQ", which is scrambled for any project type.
    std::string path = fixUpProjectExtension(chosenPath);
    std::string reason =
        writeProjectWithHide(path, project, isScrambledProjectPath(path, mProjectType));
    // On failure the session keeps its old path, flag and title, and the outcome carries the
    // message, the technical reason and the operator text.
    if (!reason.empty())
        return {Status::Failed, kSaveFailedMessage, reason, textid::kProjectNotWritten};
    mChanged = false;
    mPath = path;
    mTitle = mProgramTitle + " - " + path;
    // A default Outcome is Status::Done with empty texts and text id 0.
    return {};
}

ProjectSession::Outcome ProjectSession::open(Project& project, const std::string& path) {
    std::string note;
    // The path is used as given, with no extension fix-up; its own extension decides whether the
    // payload is read as scrambled.
    std::string reason =
        readProjectWithHide(path, isScrambledProjectPath(path, mProjectType), project, note);
    if (!reason.empty()) {
        // A file that opens but does not read whole is damaged or cut short.
        const bool opens = std::ifstream(path, std::ios::binary).good();
        return {Status::Failed, kOpenFailedMessage, reason,
                opens ? textid::kProjectDamaged : textid::kProjectNotOpened};
    }
    mChanged = false;
    mPath = path;
    mTitle = mProgramTitle + " - " + path;
    // The note is passed on even on success, so the window can report side files that were left
    // unread.
    Outcome done;
    done.note = note;
    return done;
}

void ProjectSession::restoreRecovered(const std::string& originalPath) {
    mChanged = true;
    mPath = originalPath;
    mTitle = mProgramTitle + " - " + (originalPath.empty() ? mUntitledText : originalPath);
}

void ProjectSession::startNew(Project& project) {
    project.reset();
    mChanged = false;
    mPath.clear();
    mTitle = mProgramTitle + " - " + mUntitledText;
}

} // namespace plaquet
