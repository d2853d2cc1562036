// The folder each kind of file dialog starts in: the one last used for that
// kind of file, else the user's home, never the program folder. The folders
// are kept in the settings file (section "recent_folders") between runs.
#pragma once

#include <map>
#include <set>
#include <string>

namespace plaquet {

enum class FileKind { Project, Drawing, FillSettings, Image, LayoutExport };

class RecentFolders {
public:
    /// The folder the dialog for `kind` opens in.
    std::string startFolder(FileKind kind) const;
    /// A file of `kind` was chosen: its folder is where the next dialog starts.
    void remember(FileKind kind, const std::string& chosenPath);
    /// `$HOME`, else "/".
    static std::string home();

    /// Takes the folders stored in the settings file at `path` (none when it
    /// has none); a stored folder that is gone later starts at home.
    void load(const std::string& path);
    /// Writes the folders remembered since the last load or save into the
    /// settings file at `path`, leaving its other sections as they are.
    /// False when the file could not be written.
    bool save(const std::string& path);

private:
    std::map<FileKind, std::string> mFolders;
    std::set<FileKind> mChanged;
};

} // namespace plaquet
