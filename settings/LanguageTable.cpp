// Loading and looking up the language table.
#include "LanguageTable.h"

#include "CIni.h"
#include "platform/IniDocument.h"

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

}  // namespace plaquet
