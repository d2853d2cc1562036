// Program, base and runtime folders on Linux.
#include "ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace plaquet {

namespace {
std::filesystem::path exePath() {
    std::error_code ec;
    // If the link cannot be read, the path falls back to the working folder plus the default
    // executable name, so programFolder then returns the working folder.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() / "MorvanePlaquet" : p;
}

// An empty string becomes "/".
std::string withSlash(std::string s) {
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// lstat does not follow links, so a symbolic link in place of the folder fails S_ISDIR. The folder
// must belong to this user and have no group or other permission bits.
bool ownedPrivateDir(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}
}  // namespace

std::string programFolder() { return withSlash(exePath().parent_path().string()); }

// Two levels up: for /opt/x/bin/MorvanePlaquet this gives /opt/x/.
std::string baseFolder() { return withSlash(exePath().parent_path().parent_path().string()); }

std::string executableName() { return exePath().filename().string(); }

std::string chooseConfigFolder(const std::string& programFolder, bool programFolderWritable,
                               const char* xdgConfigHome, const char* home) {
    if (programFolderWritable)
        return withSlash(programFolder);
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored. With it unset and home "/home/u", the result is
    // "/home/u/.config/MorvanePlaquet/".
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        base = xdgConfigHome;
    else
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    return withSlash(base) + "MorvanePlaquet/";
}

std::string userConfigFolder(const std::string& programFolder) {
    return chooseConfigFolder(programFolder, ::access(programFolder.c_str(), W_OK) == 0,
                              std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string userRuntimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        struct stat st {};
        if (::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            return xdg;
    }
    std::string dir = "/tmp/plaquet-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return ownedPrivateDir(dir) ? dir : std::string();
}

}  // namespace plaquet
