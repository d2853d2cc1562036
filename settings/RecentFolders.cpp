// Start folders of the file dialogs.
#include "RecentFolders.h"

#include "CIni.h"

#include <cstdlib>
#include <filesystem>

namespace plaquet {

namespace {

constexpr std::string_view kSection = "recent_folders";

// Load and save walk only this table. A FileKind missing from it would be neither read nor
// written.
constexpr struct {
    FileKind kind;
    std::string_view key;
} kKeys[] = {
    {FileKind::Project, "project"},        {FileKind::Drawing, "drawing"},
    {FileKind::FillSettings, "fill_settings"}, {FileKind::Image, "image"},
    {FileKind::LayoutExport, "layout_export"},
};

}  // namespace

std::string RecentFolders::home() {
    const char* h = std::getenv("HOME");
    // HOME is used only if it starts with '/'. An unset, empty or relative value gives "/".
    return h && *h == '/' ? h : "/";
}

std::string RecentFolders::startFolder(FileKind kind) const {
    auto it = mFolders.find(kind);
    std::error_code ec;
    // With the error_code overload, a check that fails counts as "not a folder" instead of
    // throwing.
    if (it == mFolders.end() || !std::filesystem::is_directory(it->second, ec))
        return home();  // never chosen, or removed since (a USB stick taken out)
    return it->second;
}

void RecentFolders::remember(FileKind kind, const std::string& chosenPath) {
    const size_t slash = chosenPath.rfind('/');
    if (slash == std::string::npos)
        return; // a bare name says nothing about a folder
    // The folder is the path up to the last '/'. Example: "/a/b.dxf" gives "/a", and "/b.dxf"
    // gives "/".
    mFolders[kind] = slash == 0 ? "/" : chosenPath.substr(0, slash);
    mChanged.insert(kind);
}

// Loading discards any folder remembered but not yet saved. Only absolute stored paths are kept.
void RecentFolders::load(const std::string& path) {
    mFolders.clear();
    mChanged.clear();
    CIni ini;
    ini.SetPath(path);
    for (const auto& k : kKeys) {
        std::string folder = ini.ReadString(kSection, k.key);
        if (!folder.empty() && folder.front() == '/')
            mFolders[k.kind] = std::move(folder);
    }
}

// Only kinds remembered since the last load or save are written. mChanged is cleared only when
// every write succeeded, so a failed save is retried in full next time.
bool RecentFolders::save(const std::string& path) {
    CIni ini;
    ini.SetPath(path);
    bool ok = true;
    for (const auto& k : kKeys)
        if (mChanged.count(k.kind) && !ini.WriteString(kSection, k.key, mFolders[k.kind]))
            ok = false;
    if (ok)
        mChanged.clear();
    return ok;
}

} // namespace plaquet
