// Project file name rules.
#include "io/core/ProjectPath.h"

namespace plaquet {

namespace {

// ASCII-only upper-casing: bytes outside a–z, including those of multi-byte UTF-8 characters, pass
// through unchanged.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

std::string fixUpProjectExtension(const std::string& path) {
    // Only the name after the last '/' is searched, so a dot in a directory name does not count. A
    // leading dot counts as no extension, so "dir/a.plq" stays as it is, while ".plq" becomes
    // ".plq.PLQ".
    size_t slash = path.rfind('/');
    std::string name = upper(slash == std::string::npos ? path : path.substr(slash + 1));
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    if (ext == ".PLQ" || ext == ".ZRPRJ")
        return path;
    return path + ".PLQ";
}

bool isScrambledProjectPath(const std::string& path, int projectType) {
    // Every project type other than kProjectTypeWithZrprj treats every path as scrambled.
    if (projectType != kProjectTypeWithZrprj)
        return true;
    // This takes the last dot of the whole path, directories included; ".plq" and ".PLQ" are
    // scrambled, and ".zrprj" or no extension is not.
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : upper(path.substr(dot));
    return ext == ".PLQ";
}

std::string projectSaveFilter(int projectType) {
    // Pairs of description and pattern, separated by '|'.
    return projectType == kProjectTypeWithZrprj
               ? "PLQ file(*.PLQ;*.plq)|*.PLQ;*.plq|ZRPRJ Files(*.ZRPRJ;*.zrprj)|*.ZRPRJ;*.zrprj||"
               : "PLQ file(*.PLQ;*.plq)|*.PLQ;*.plq||";
}

std::string projectOpenFilter(int projectType) {
    return projectType == kProjectTypeWithZrprj
               ? "Supported file(*.plq;*.PLQ;*.zrprj;*.ZRPRJ)|*.plq;*.PLQ;*.zrprj;*.ZRPRJ|"
               : "PLQ file(*.plq;*.PLQ)|*.plq;*.PLQ|";
}

} // namespace plaquet
