// Families, listing, hiding and paging of the display selection dialog.
#include "workspace/core/DisplaySelection.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace plaquet {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the UTF-8 character that starts with byte `lead`.
size_t charLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

std::string familyName(std::string_view name) {
    if (name.empty())
        return "no_name";
    size_t first = std::min(name.size(), charLength(static_cast<unsigned char>(name[0])));
    std::string family(name.substr(0, first));
    for (size_t i = first; i < name.size() && !isDigit(name[i]); ++i)
        if (name[i] != '.')
            family += name[i];
    return family;
}

bool belongsToFamily(std::string_view name, std::string_view family) {
    // The own family counts too: "A.1" is of family "A" although "A" is not
    // followed by a digit in it, and an unnamed piece is of "no_name".
    if (familyName(name) == family)
        return true;
    size_t at = name.find(family);
    if (at == std::string_view::npos || family.empty())
        return false;
    size_t after = at + family.size();
    return name.size() == family.size() || (after < name.size() && isDigit(name[after]));
}

DisplaySelection::DisplaySelection(DrawingRecord& drawing, Mode mode, size_t currentPiece)
    : mDrawing(drawing), mMode(mode), mSaved(drawing.counts) {
    for (const PieceCount& c : mDrawing.counts) {
        mNames.push_back(narrowToUtf8(c.name()));
        std::string family = familyName(mNames.back());
        if (std::find(mFamilies.begin(), mFamilies.end(), family) == mFamilies.end())
            mFamilies.push_back(std::move(family));
    }
    if (mode == Mode::SizeMarkTargets && currentPiece < mNames.size()) {
        const std::string own = familyName(mNames[currentPiece]);
        for (size_t p = 0; p < mNames.size(); ++p)
            mDrawing.counts[p].setHidden(familyName(mNames[p]) == own ? 0 : 1);
    }
    mChecked.assign(mFamilies.size(), false);
    for (size_t f = 0; f < mFamilies.size(); ++f)
        for (size_t p = 0; p < mNames.size() && !mChecked[f]; ++p)
            mChecked[f] = visible(p) && belongsToFamily(mNames[p], mFamilies[f]);
    // Opening only lists: the visibility changes with the operator's first
    // choice in the list, not by looking.
    listCheckedFamilies();
}

bool DisplaySelection::inCheckedFamily(size_t piece) const {
    for (size_t f = 0; f < mFamilies.size(); ++f)
        if (mChecked[f] && belongsToFamily(mNames[piece], mFamilies[f]))
            return true;
    return false;
}

void DisplaySelection::listCheckedFamilies() {
    mListed.clear();
    mPage = 0;
    for (size_t p = 0; p < mNames.size(); ++p)
        if (inCheckedFamily(p))
            mListed.push_back(p);
}

size_t DisplaySelection::visibleCount() const {
    return static_cast<size_t>(std::count_if(mDrawing.counts.begin(), mDrawing.counts.end(),
                                             [](const PieceCount& c) { return c.hidden() == 0; }));
}

bool DisplaySelection::anyVisibleLeftRight() const {
    return std::any_of(mDrawing.counts.begin(), mDrawing.counts.end(), [](const PieceCount& c) {
        return c.hidden() == 0 && c.footMode() != PieceCount::kFootModeOff;
    });
}

void DisplaySelection::setChecked(size_t family, bool on) {
    if (family < mChecked.size())
        mChecked[family] = on;
    refill();
}

void DisplaySelection::refill() {
    // Every piece belongs to its own family, which is in the list, so no
    // piece is ever left without one: only the listed pieces change.
    listCheckedFamilies();
    for (size_t p : mListed)
        mDrawing.counts[p].setHidden(0);
}

void DisplaySelection::checkAll() {
    mChecked.assign(mFamilies.size(), true);
    mListed.resize(mNames.size());
    for (size_t p = 0; p < mListed.size(); ++p)
        mListed[p] = p;
    mPage = 0;
}

void DisplaySelection::uncheckAll() {
    mChecked.assign(mFamilies.size(), false);
    mListed.clear();
    mPage = 0;
    for (PieceCount& c : mDrawing.counts)
        c.setHidden(1);
}

void DisplaySelection::showAll() {
    checkAll();
    for (PieceCount& c : mDrawing.counts)
        c.setHidden(0);
}

void DisplaySelection::invertListed() {
    for (size_t p : mListed)
        mDrawing.counts[p].setHidden(visible(p) ? 1 : 0);
}

void DisplaySelection::toggle(size_t listedIndex) {
    if (listedIndex < mListed.size()) {
        size_t p = mListed[listedIndex];
        mDrawing.counts[p].setHidden(visible(p) ? 1 : 0);
    }
}

size_t DisplaySelection::pageCount() const {
    return std::max<size_t>(1, (mListed.size() + kPerPage - 1) / kPerPage);
}

void DisplaySelection::nextPage() {
    if (mPage + 1 < pageCount())
        ++mPage;
}

void DisplaySelection::previousPage() {
    if (mPage > 0)
        --mPage;
}

bool DisplaySelection::accept(std::vector<size_t>* targets) {
    if (mListed.empty() || visibleCount() == 0)
        return false;
    if (mMode == Mode::SizeMarkTargets) {
        if (targets) {
            targets->clear();
            for (size_t p = 0; p < mDrawing.counts.size(); ++p)
                if (visible(p))
                    targets->push_back(p);
        }
        restore();
    }
    return true;
}

void DisplaySelection::cancel() {
    restore();
}

void DisplaySelection::restore() {
    // The records as they were: name, size, counts, foot mode and hidden flag.
    const size_t n = std::min(mSaved.size(), mDrawing.counts.size());
    std::copy_n(mSaved.begin(), n, mDrawing.counts.begin());
}

} // namespace plaquet
