// Project file name rules.
#include "io/core/ProjectPath.h"

namespace plaquet {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

} // namespace

std::string fixUpProjectExtension(const std::string& path) {
    std::string u = upper(path);
    size_t plq = u.find(".PLQ");
    if (plq == std::string::npos && u.find(".ZRPRJ") == std::string::npos)
        return path + ".PLQ";
    std::string out = path;
    if (plq != std::string::npos && plq > 0)
        replaceAll(out, ".plq", ".PLQ");
    else
        replaceAll(out, ".zrprj", ".ZRPRJ");
    return out;
}

bool isScrambledProjectPath(const std::string& path, int projectType) {
    if (projectType != kProjectTypeWithZrprj)
        return true;
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : upper(path.substr(dot));
    return ext == ".PLQ";
}

std::string projectSaveFilter(int projectType) {
    return projectType == kProjectTypeWithZrprj
               ? "PLQ file(*.PLQ)|*.PLQ|ZRPRJ Files(*.ZRPRJ)|*.ZRPRJ||"
               : "PLQ file(*.PLQ)|*.PLQ||";
}

std::string projectOpenFilter(int projectType) {
    return projectType == kProjectTypeWithZrprj ? "Supported file(*.plq;*.zrprj)|*.plq;*.zrprj|"
                                                : "PLQ file(*.plq)|*.plq|";
}

} // namespace plaquet
