// Loading and applying the texts of a shared library.
#include "LangTexts.h"

#include "platform/IniDocument.h"
#include "platform/qt/TextIds.h"

#include <charconv>

namespace langini {

bool LangTexts::Load(const std::string& path, const std::string& section) {
    // The map is cleared first, so a failed load leaves no texts at all.
    mTexts.clear();
    plaquet::IniDocument doc = plaquet::IniDocument::load(path);
    if (!doc.hasSection(section))
        return false;
    for (const auto& key : doc.keys(section)) {
        int id = 0;
        // from_chars reads only the leading digits, so key "12a" counts as id 12. A key that
        // starts with neither a digit nor '-' is skipped.
        auto r = std::from_chars(key.data(), key.data() + key.size(), id);
        if (r.ec != std::errc())
            continue;
        if (auto v = doc.value(section, key))
            mTexts.emplace(id, *v);  // first definition wins
    }
    return true;
}

std::string LangTexts::Text(int id) const {
    auto it = mTexts.find(id);
    if (it != mTexts.end())
        return it->second;
    // For a missing id 42 this gives "42" after SetMissingReturnsId, else "".
    return mMissingReturnsId ? std::to_string(id) : std::string();
}

void LangTexts::ApplyCaptions(QWidget* window, int dialogId) const {
    plaquet::applyTexts(window, dialogId,
                        [this](int id) { return QString::fromStdString(Text(id)); });
}

}  // namespace langini
