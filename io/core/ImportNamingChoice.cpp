// Naming sources, list of name parts and the result of the DXF import settings.
#include "ImportNamingChoice.h"

#include <algorithm>

namespace plaquet {

ImportNamingChoice::ImportNamingChoice(std::string sampleText, std::string sampleBlock,
                                       int32_t txtType, std::string separator, bool datName,
                                       std::vector<int32_t> chosen)
    : mText(std::move(sampleText)), mBlock(std::move(sampleBlock)),
      mSeparator(std::move(separator)), mChosen(std::move(chosen)), mType(txtType),
      mDatName(datName) {
    // A missing sample overrides the stored type: with no text the type becomes 1, and with no
    // block name it becomes 0. When both are missing the type ends at 0. For example, txtType 2
    // with text "" and block "A" gives type 1, so only the block box starts checked.
    if (mText.empty())
        mType = 1;
    if (mBlock.empty())
        mType = 0;
    mUseText = textEnabled() && (mType == 0 || mType == 2);
    mUseBlock = blockEnabled() && (mType == 1 || mType == 2);
}

void ImportNamingChoice::updateType() {
    // Same mapping the type() comment documents: both boxes give 2, text alone 0, block alone 1,
    // neither 3.
    mType = mUseText && mUseBlock ? 2 : mUseText ? 0 : mUseBlock ? 1 : 3;
}

void ImportNamingChoice::setTextChecked(bool on) {
    // A box whose sample is missing stays unchecked whatever is clicked.
    mUseText = on && textEnabled();
    updateType();
}

void ImportNamingChoice::setBlockChecked(bool on) {
    mUseBlock = on && blockEnabled();
    updateType();
}

std::string ImportNamingChoice::source() const {
    switch (mType) {
    case 0:
        return mText;
    case 1:
        return mBlock;
    default:
        // Types 2 and 3 both give the block name directly followed by the text, with nothing
        // between them.
        return mBlock + mText;
    }
}

std::vector<ImportNamingChoice::Item> ImportNamingChoice::items() const {
    const std::string s = source();
    // With no separator, or none found, the stored chosen parts are ignored and the whole source
    // is one checked item.
    if (mSeparator.empty() || s.find(mSeparator) == std::string::npos)
        return {{s, true}};
    std::vector<Item> out;
    size_t start = 0;
    while (true) {
        size_t next = s.find(mSeparator, start);
        int32_t index = static_cast<int32_t>(out.size());
        bool chosen = std::find(mChosen.begin(), mChosen.end(), index) != mChosen.end();
        // On the last part next is npos, and substr clamps the length to the string's end. "A__B"
        // split at "_" gives "A", "", "B", and part indexes are checked against mChosen.
        out.push_back({s.substr(start, next - start), chosen});
        if (next == std::string::npos)
            break;
        start = next + mSeparator.size();
    }
    return out;
}

ImportNamingChoice::Result ImportNamingChoice::accept(const std::vector<bool>& checked,
                                                      bool datName) const {
    Result r;
    // The type is recomputed from the boxes. The datName argument, not mDatName, goes into the
    // result.
    r.txtType = mUseText && mUseBlock ? 2 : mUseText ? 0 : mUseBlock ? 1 : 3;
    r.splitCh = mSeparator;
    r.datName = datName ? 1 : 0;
    for (size_t i = 0; i < checked.size(); ++i)
        if (checked[i])
            r.chosenParts.push_back(static_cast<int32_t>(i));
    // Nothing checked means no naming: type 3 with parts {-2}, the same pair prepare stores when
    // there is no sample. A one-item list that is checked gives {-1} instead of {0}.
    if (r.chosenParts.empty()) {
        r.txtType = 3;
        r.chosenParts = {-2};
    } else if (checked.size() == 1 && r.chosenParts.size() == 1) {
        r.chosenParts = {-1};
    }
    return r;
}

} // namespace plaquet
