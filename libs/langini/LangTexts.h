// Language texts of one section of a language file, for a shared library.
#pragma once

#include <string>
#include <unordered_map>

class QWidget;

namespace langini {

class LangTexts {
public:
    /// Loads the texts of `section` of the language file (keys are decimal
    /// ids). Replaces what was loaded before. Returns false when the file or
    /// the section is missing.
    bool Load(const std::string& path, const std::string& section);
    /// From now on a missing id gives the id in decimal instead of "".
    void SetMissingReturnsId(bool on = true) { mMissingReturnsId = on; }

    std::string Text(int id) const;
    /// Window title from `dialogId`, captions from each widget's text id.
    void ApplyCaptions(QWidget* window, int dialogId) const;

private:
    std::unordered_map<int, std::string> mTexts;
    bool mMissingReturnsId = false;
};

}  // namespace langini
