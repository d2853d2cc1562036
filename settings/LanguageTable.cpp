// Loading and looking up the language table.
#include "LanguageTable.h"

#include "CIni.h"
#include "platform/IniDocument.h"

#include <algorithm>

namespace plaquet {

std::string LanguageTable::fileFor(int32_t language) {
    switch (language) {
    case 0:
        return "Language/lang_chs.ini";
    case 1:
        return "Language/lang_en.ini";
    default:
        return "Language/lang_other.ini";
    }
}

void LanguageTable::loadFile(const std::string& path) {
    IniDocument doc = IniDocument::load(path);
    for (const char* section : {"Section1", "Section2"}) {
        for (const auto& key : doc.keys(section)) {
            auto v = doc.value(section, key);
            // The lookup above returns the first definition of a key, which
            // is the one that wins anyway.
            add(CIni::ParseInt(key, 0), v ? *v : std::string());
        }
    }
}

std::string LanguageTable::text(int32_t id) const {
    for (const auto& [k, v] : mEntries)
        if (k == id)
            return v;
    return std::to_string(id);
}

bool LanguageTable::has(int32_t id) const {
    for (const auto& e : mEntries)
        if (e.first == id)
            return true;
    return false;
}

bool LanguageTable::thirdLanguageDiffers(const std::string& baseFolder) {
    LanguageTable english, other;
    english.loadFile(baseFolder + fileFor(1));
    other.loadFile(baseFolder + fileFor(2));
    // Compared as texts by id: the order of the lines says nothing.
    auto a = english.mEntries, b = other.mEntries;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return !b.empty() && a != b;
}

}  // namespace plaquet
