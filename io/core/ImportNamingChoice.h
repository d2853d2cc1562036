// How piece names are taken from a drawing's text and block names: the two
// sources, the separator and the chosen parts, as the DXF import settings
// dialog edits them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plaquet {

class ImportNamingChoice {
public:
    struct Item {
        std::string text;
        bool checked = false;
        bool operator==(const Item&) const = default;
    };
    struct Result {
        int32_t txtType = 0;
        std::string splitCh;
        int32_t datName = 0;
        std::vector<int32_t> chosenParts;
    };

    /// Samples are UTF-8; `txtType`, `separator`, `datName` and `chosen` are
    /// the current settings. A missing sample disables its source.
    ImportNamingChoice(std::string sampleText, std::string sampleBlock, int32_t txtType,
                       std::string separator, bool datName, std::vector<int32_t> chosen);

    bool textEnabled() const { return !mText.empty(); }
    bool blockEnabled() const { return !mBlock.empty(); }
    bool textChecked() const { return mUseText; }
    bool blockChecked() const { return mUseBlock; }
    /// Clicking a source check box: the type follows both boxes.
    void setTextChecked(bool on);
    void setBlockChecked(bool on);
    /// 2 both sources, 0 text only, 1 block name only, 3 none.
    int32_t type() const { return mType; }
    bool datName() const { return mDatName; }

    const std::string& separator() const { return mSeparator; }
    void setSeparator(std::string separator) { mSeparator = std::move(separator); }

    /// The text the list is made of: text, block name, or block name followed by text.
    std::string source() const;
    /// The list: the source split at the separator with the chosen parts
    /// checked, or the whole source as one checked item when it does not split.
    std::vector<Item> items() const;

    /// OK with the list's check states (in list order) and the vector-text box.
    Result accept(const std::vector<bool>& checked, bool datName) const;

private:
    void updateType();

    std::string mText;
    std::string mBlock;
    std::string mSeparator;
    std::vector<int32_t> mChosen;
    int32_t mType = 0;
    bool mUseText = false;
    bool mUseBlock = false;
    bool mDatName = false;
};

} // namespace plaquet
