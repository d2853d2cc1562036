// Start folders of the file dialogs.
#include "RecentFolders.h"

#include <cstdlib>

namespace plaquet {

std::string RecentFolders::home() {
    const char* h = std::getenv("HOME");
    return h && *h == '/' ? h : "/";
}

std::string RecentFolders::startFolder(FileKind kind) const {
    auto it = mFolders.find(kind);
    return it == mFolders.end() ? home() : it->second;
}

void RecentFolders::remember(FileKind kind, const std::string& chosenPath) {
    const size_t slash = chosenPath.rfind('/');
    if (slash == std::string::npos)
        return; // a bare name says nothing about a folder
    mFolders[kind] = slash == 0 ? "/" : chosenPath.substr(0, slash);
}

} // namespace plaquet
