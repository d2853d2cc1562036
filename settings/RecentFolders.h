// The folder each kind of file dialog starts in: the one last used for that
// kind of file, else the user's home, never the program folder.
#pragma once

#include <map>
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

private:
    std::map<FileKind, std::string> mFolders;
};

} // namespace plaquet
