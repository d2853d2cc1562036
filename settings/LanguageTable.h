// The interface texts of the chosen language, looked up by numeric id.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plaquet {

class LanguageTable {
public:
    /// The language file for a `language` value: 0 Chinese, 1 English, any
    /// other value the third file; relative to the base folder.
    static std::string fileFor(int32_t language);

    /// Appends the keys of "Section1" then "Section2" of `path`. A missing
    /// file leaves the table as it is.
    void loadFile(const std::string& path);
    void add(int32_t id, std::string text) { mEntries.emplace_back(id, std::move(text)); }
    void clear() { mEntries.clear(); }
    size_t size() const { return mEntries.size(); }

    /// The first text with this id, or the id in decimal when there is none.
    std::string text(int32_t id) const;
    bool has(int32_t id) const;

    /// The third language's file says something the English one does not:
    /// until it is translated it is a copy of English, and choosing it would
    /// change nothing. `baseFolder` ends in '/'.
    static bool thirdLanguageDiffers(const std::string& baseFolder);

private:
    std::vector<std::pair<int32_t, std::string>> mEntries;
};

}  // namespace plaquet
