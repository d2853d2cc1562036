// Writing, finding and setting aside the recovery copy.
#include "io/core/RecoveryStore.h"

#include "io/core/HideFile.h"
#include "io/core/ProjectFile.h"
#include "platform/AtomicFile.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plaquet {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyName = "recovery.plq";
constexpr const char* kNoteName = "recovery.note";
constexpr const char* kSetAsidePrefix = "recovery-";

// Gives the file's modification time in seconds since 1970, converted through file_clock::to_sys;
// 0 when the time cannot be read.
int64_t unixTimeOf(const fs::path& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec)
        return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(t).time_since_epoch())
        .count();
}

// read is set only when a "path=" line was seen; saved stays 0 when its line is missing or cannot
// be parsed.
struct Note {
    std::string path;
    int64_t saved = 0;
    bool read = false;
};

// A missing file gives an empty note. Other lines are ignored, and a later "path=" or "saved="
// line overrides an earlier one; "saved=x" makes stoll throw and is kept as 0.
Note readNote(const std::string& file) {
    Note note;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return note;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("path=", 0) == 0) {
            // Everything after the five characters "path=" is taken as is, so "path=" alone stands
            // for a project never saved.
            note.path = line.substr(5);
            note.read = true;
        } else if (line.rfind("saved=", 0) == 0) {
            try {
                note.saved = std::stoll(line.substr(6));
            } catch (const std::exception&) {
                note.saved = 0;
            }
        }
    }
    return note;
}

} // namespace

RecoveryStore::RecoveryStore(std::string folder) : mFolder(std::move(folder)) {}

std::string RecoveryStore::folderBeside(const std::string& settingsPath) {
    return (fs::path(settingsPath).parent_path() / "recovery").string();
}

std::string RecoveryStore::copyPath() const {
    return (fs::path(mFolder) / kCopyName).string();
}

std::string RecoveryStore::notePath() const {
    return (fs::path(mFolder) / kNoteName).string();
}

std::string RecoveryStore::setAsideFolder() const {
    return (fs::path(mFolder) / "set-aside").string();
}

std::string RecoveryStore::write(const Project& snapshot, const std::string& originalPath,
                                 int64_t savedAt) const {
    std::error_code ec;
    // The folder is created here, so the first write makes it; creating one that already exists is
    // not an error.
    fs::create_directories(mFolder, ec);
    if (ec)
        return mFolder + ": " + ec.message();
    // A path that holds a line break cannot go into the note; such a
    // project is recovered as one never saved.
    const bool oneLine = originalPath.find_first_of("\r\n") == std::string::npos;
    // The hide and its zones go beside the copy as they go beside a saved
    // project; a copy without them would lose the operator's outline work.
    std::string reason = writeProjectWithHide(copyPath(), snapshot, true);
    // The note is written only after the copy succeeds, so a failed copy write returns before the
    // note is touched.
    if (!reason.empty())
        return reason;
    std::ostringstream note;
    // The note has two lines, "path=<original or empty>" and "saved=<seconds>", which is the form
    // readNote parses.
    note << "path=" << (oneLine ? originalPath : std::string()) << "\nsaved=" << savedAt << "\n";
    return writeFileAtomically(notePath(), note.str());
}

// Errors are ignored at each step so the later removals still run; the result checks again, and a
// file that was already absent counts as gone.
bool RecoveryStore::remove() const {
    std::error_code ec;
    const std::string hide = hideFilePath(copyPath());
    fs::remove(copyPath(), ec);
    fs::remove(hide, ec);
    fs::remove(notePath(), ec);
    return !fs::exists(copyPath(), ec) && !fs::exists(hide, ec) && !fs::exists(notePath(), ec);
}

RecoveryStore::Found RecoveryStore::inspect() const {
    Found found;
    std::error_code ec;
    // No regular copy file means Finding::None with every other field at its default.
    if (!fs::is_regular_file(copyPath(), ec))
        return found;
    const Note note = readNote(notePath());
    found.originalPath = note.path;
    // A saved time of 0 or less in the note falls back to the copy's modification time, which is
    // itself 0 when unreadable.
    found.savedAt = note.saved > 0 ? note.saved : unixTimeOf(copyPath());
    // Stale needs the original to exist and the copy not to be strictly newer, so equal times
    // count as stale. A copy of a project never saved, or whose file is gone, goes on to be read.
    if (!found.originalPath.empty() && fs::is_regular_file(found.originalPath, ec)) {
        auto project = fs::last_write_time(found.originalPath, ec);
        auto copy = fs::last_write_time(copyPath(), ec);
        if (!ec && !(copy > project)) {
            found.finding = Finding::Stale;
            return found;
        }
    }
    // A side file that does not belong to the copy is left unread, as when a
    // project is opened; the layout is still worth offering.
    std::string sideNote;
    // sideNote is not passed on; only the layout decides between Offer and Damaged.
    std::string reason = readProjectWithHide(copyPath(), true, found.project, sideNote);
    if (!reason.empty()) {
        found.finding = Finding::Damaged;
        found.reason = reason;
        // The project is reset so that a partly read layout is never handed out with a Damaged
        // finding.
        found.project = Project{};
        return found;
    }
    found.finding = Finding::Offer;
    return found;
}

std::string RecoveryStore::setAside(int64_t now, std::string* movedTo) const {
    std::error_code ec;
    fs::create_directories(setAsideFolder(), ec);
    if (ec)
        return setAsideFolder() + ": " + ec.message();
    std::string stem;
    // Takes the first free stem, "recovery-<now>", then "recovery-<now>-1", "-2" and so on, until
    // neither the .plq nor the .note name exists.
    for (int n = 0;; ++n) {
        stem = kSetAsidePrefix + std::to_string(now) + (n ? "-" + std::to_string(n) : "");
        if (!fs::exists(fs::path(setAsideFolder()) / (stem + ".plq"), ec) &&
            !fs::exists(fs::path(setAsideFolder()) / (stem + ".note"), ec))
            break;
    }
    const fs::path copy = fs::path(setAsideFolder()) / (stem + ".plq");
    // The copy moves first; if that fails, nothing has moved and the reason is returned.
    fs::rename(copyPath(), copy, ec);
    if (ec)
        return copyPath() + ": " + ec.message();
    const std::string hide = hideFilePath(copyPath());
    // The hide and the note follow the copy under the same stem; errors in moving them are not
    // returned, so the result depends only on the copy's move.
    if (fs::exists(hide, ec))
        fs::rename(hide, hideFilePath(copy.string()), ec);
    if (fs::exists(notePath()))
        fs::rename(notePath(), fs::path(setAsideFolder()) / (stem + ".note"), ec);
    if (movedTo)
        *movedTo = copy.string();
    return {};
}

// Only names in the set-aside folder that start with the prefix and then 1 to 18 digits count.
// Eighteen digits always fit in int64_t for stoll. With a keep time of 604800 seconds,
// "recovery-1000-2.plq" goes once now exceeds 605800.
size_t RecoveryStore::purgeSetAside(int64_t now) const {
    size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(setAsideFolder(), ec), end;
    // The iterator advances with an error code, so a missing folder or a read error simply ends
    // the loop.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kSetAsidePrefix, 0) != 0)
            continue;
        const std::string rest = name.substr(std::string(kSetAsidePrefix).size());
        size_t digits = 0;
        while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
            ++digits;
        if (digits == 0 || digits > 18)
            continue; // not a name we gave: never touched
        const int64_t at = std::stoll(rest.substr(0, digits));
        std::error_code rm;
        // A separate error code keeps a failed removal from ending the scan; fs::remove returns
        // false when nothing was removed, so that file is not counted.
        if (now - at > kKeepSetAsideSeconds && fs::remove(it->path(), rm))
            ++removed;
    }
    return removed;
}

} // namespace plaquet
