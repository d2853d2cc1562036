// Piece properties: refresh, live edits, apply and the same-count switch.
#include "PiecePropertyEditor.h"

#include "settings/SettingsKeys.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <climits>

namespace plaquet {

namespace {
std::string trimmed(const std::string& s) {
    // Strips spaces, tabs, CR and LF at both ends. A blank or empty string gives "".
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Bounds-checked record lookup. Negative or stale indices give null.
PieceCount* countAt(Project& p, int drawing, int piece) {
    if (drawing < 0 || size_t(drawing) >= p.drawings.size())
        return nullptr;
    auto& counts = p.drawings[drawing].counts;
    if (piece < 0 || size_t(piece) >= counts.size())
        return nullptr;
    return &counts[piece];
}

int32_t footModeFor(bool on, int32_t mode) {
    // Off gives 0. On keeps an existing nonzero mode and turns 0 into 1.
    return !on ? 0 : mode == 0 ? 1 : mode;
}
} // namespace

PiecePropertyEditor::PiecePropertyEditor(Project& project, Settings& settings,
                                         std::string settingsPath)
    : mProject(project), mSettings(settings), mPath(std::move(settingsPath)) {}

int32_t PiecePropertyEditor::integerValue(const std::string& text) {
    std::string t = trimmed(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long v = 0;
    // Digits are read up to the first non-digit, so " 12ab" gives 12, "-7" gives -7 and "x" gives
    // 0.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (t[i] - '0'), INT_MAX);
    return static_cast<int32_t>(negative ? -v : v);
}

std::string PiecePropertyEditor::spin(const std::string& text, int delta) {
    if (trimmed(text).empty())
        return "1";
    // The sum is done in long long so INT_MAX + 1 does not overflow. Clamping keeps "0" with -1 at
    // "0".
    long long v = integerValue(text) + static_cast<long long>(delta);
    return std::to_string(std::clamp<long long>(v, 0, INT_MAX));
}

PieceCount* PiecePropertyEditor::current() {
    return countAt(mProject, mProject.selection.drawing, mProject.selection.piece);
}

std::vector<PieceCount*> PiecePropertyEditor::selected() {
    std::vector<PieceCount*> out;
    // Selection entries whose drawing or piece no longer exists are skipped.
    for (auto [d, p] : mMulti)
        if (PieceCount* c = countAt(mProject, d, p))
            out.push_back(c);
    return out;
}

void PiecePropertyEditor::showRemaining(const PieceCount& c) {
    mFields.leftRemaining = std::to_string(c.leftRemaining());
    mFields.rightRemaining = std::to_string(c.rightRemaining());
}

void PiecePropertyEditor::refresh(const PieceRefs& multiSelection) {
    PieceCount* c = current();
    if (!c)
        return;
    // The shown piece and its narrow name and size are kept for settleName to restore.
    mShown = {mProject.selection.drawing, mProject.selection.piece};
    mShownName = c->name();
    mShownSize = c->sizeText();
    mMulti = multiSelection;
    // Filling the fields is not an edit; edits count only after the next touch().
    mTouched = false;
    Fields f;
    f.completedLocked = true;
    f.applyToGroup = false;
    // With two or more pieces the count fields show placeholders, and the foot box is on only if
    // every selected piece has a nonzero foot mode.
    if (multiSelection.size() >= 2) {
        std::vector<PieceCount*> all = selected();
        f.footOn = std::all_of(all.begin(), all.end(),
                               [](const PieceCount* p) { return p->footMode() != 0; });
        f.leftPlanned = "1";
        f.leftCompleted = "0";
        f.rightPlanned = "1";
        f.rightCompleted = "0";
        f.radiosEnabled = false;
        f.name = "Select " + std::to_string(multiSelection.size());
        mFields = f;
        mMode = Mode::Multi;
        return;
    }
    f.footOn = c->footMode() != 0;
    f.leftPlanned = std::to_string(c->leftPlanned());
    f.leftCompleted = std::to_string(c->leftCompleted());
    f.rightPlanned = std::to_string(c->rightPlanned());
    f.rightCompleted = std::to_string(c->rightCompleted());
    f.radiosEnabled = true;
    // Records hold narrow text while the fields are UTF-8.
    f.name = narrowToUtf8(c->name());
    f.size = narrowToUtf8(c->sizeText());
    mFields = f;
    showRemaining(*c);
    mMode = Mode::One;
}

void PiecePropertyEditor::clear() {
    // A second clear before a refresh does nothing. The two switches survive while all texts are
    // blanked.
    if (mMode == Mode::Cleared)
        return;
    Fields f;
    f.completedLocked = true;
    f.radiosEnabled = true;
    f.applyToGroup = mFields.applyToGroup;
    f.footOn = mFields.footOn;
    mFields = f;
    mMulti.clear();
    mMode = Mode::Cleared;
}

bool PiecePropertyEditor::nameTakenByOther(int d, const PieceCount& c,
                                           const PieceCount& probe) const {
    if (d < 0 || size_t(d) >= mProject.drawings.size())
        return false;
    for (const PieceCount& other : mProject.drawings[d].counts)
        if (&other != &c && other.name() == probe.name() && other.sizeText() == probe.sizeText())
            return true;
    return false;
}

bool PiecePropertyEditor::applyNameAndSize(PieceCount& c) {
    // Compared as they would be stored (converted and cut to the fields).
    PieceCount probe = c;
    probe.setName(utf8ToNarrow(mFields.name));
    probe.setSizeText(utf8ToNarrow(mFields.size));
    // Unchanged is always kept: a drawing that came with two pieces of one
    // name is not held against an edit of their counts.
    const bool unchanged = probe.name() == c.name() && probe.sizeText() == c.sizeText();
    // On a refusal the record is untouched, and the flag lets settleName restore the name later.
    mFields.nameTaken = !unchanged && nameTakenByOther(mProject.selection.drawing, c, probe);
    if (mFields.nameTaken)
        return false;
    c.setName(probe.name());
    c.setSizeText(probe.sizeText());
    return true;
}

bool PiecePropertyEditor::settleName() {
    if (!mFields.nameTaken)
        return false;
    mFields.nameTaken = false;
    // The piece that was shown: the library may have made another current.
    PieceCount* c = countAt(mProject, mShown.first, mShown.second);
    // If the shown piece is gone, the flag is cleared and the refusal still reported, with the
    // fields left as they were.
    if (!c)
        return true;
    // Back to what the piece was called when it was shown, unless another
    // piece has taken that meanwhile; then it keeps its last own name.
    PieceCount probe = *c;
    probe.setName(mShownName);
    probe.setSizeText(mShownSize);
    if (!nameTakenByOther(mShown.first, *c, probe)) {
        c->setName(mShownName);
        c->setSizeText(mShownSize);
    }
    // The fields show whichever name the piece ends up with.
    mFields.name = narrowToUtf8(c->name());
    mFields.size = narrowToUtf8(c->sizeText());
    return true;
}

bool PiecePropertyEditor::apply() {
    PieceCount* c = current();
    // Nothing is written before the pointer has touched the panel, after clear, or with no current
    // piece.
    if (!mTouched || !c || mMode == Mode::Cleared)
        return false;
    if (mMode == Mode::Multi) {
        // The count fields show placeholders for the whole selection here;
        // only the name and size belong to the current piece.
        return applyNameAndSize(*c);
    }
    const std::string* texts[4] = {&mFields.leftPlanned, &mFields.leftCompleted,
                                   &mFields.rightPlanned, &mFields.rightCompleted};
    bool changed = false;
    // Fields are read in left planned, left completed, right planned, right completed order. The
    // first empty one ends the loop and returns, skipping the foot mode, the group copy and the
    // name.
    for (int step = 0; step < 4; ++step) {
        std::string t = trimmed(*texts[step]);
        if (t.empty())
            return changed;
        int32_t v = integerValue(t);
        switch (step) {
        case 0:
            // A negative planned value is not stored. Completed values are stored as parsed.
            if (v >= 0)
                c->setLeftPlanned(v);
            break;
        case 1:
            c->setLeftCompleted(v);
            break;
        case 2:
            if (v >= 0)
                c->setRightPlanned(v);
            break;
        case 3:
            c->setRightCompleted(v);
            break;
        }
        changed = true;
    }
    c->setFootMode(footModeFor(mFields.footOn, c->footMode()));
    if (mFields.applyToGroup) {
        // Planned counts are copied to every piece of the drawing, c included, and each piece's
        // foot mode goes through footModeFor.
        for (PieceCount& other : mProject.drawings[mProject.selection.drawing].counts) {
            other.setLeftPlanned(c->leftPlanned());
            other.setRightPlanned(c->rightPlanned());
            other.setFootMode(footModeFor(mFields.footOn, other.footMode()));
        }
    }
    // A refused name does not undo the counts above; nameTaken stays set for settleName.
    applyNameAndSize(*c);
    showRemaining(*c);
    return true;
}

bool PiecePropertyEditor::edit(Field field, const std::string& text) {
    std::string* target = nullptr;
    switch (field) {
    case Field::Name:
        target = &mFields.name;
        break;
    case Field::Size:
        target = &mFields.size;
        break;
    case Field::LeftPlanned:
        target = &mFields.leftPlanned;
        break;
    case Field::LeftCompleted:
        target = &mFields.leftCompleted;
        break;
    case Field::RightPlanned:
        target = &mFields.rightPlanned;
        break;
    case Field::RightCompleted:
        target = &mFields.rightCompleted;
        break;
    }
    *target = text;
    // The text is kept even when the edit is not applied.
    if (!mTouched || mMode == Mode::Cleared)
        return false;
    const bool planned = field == Field::LeftPlanned || field == Field::RightPlanned;
    if (mMode == Mode::One || field == Field::Name || field == Field::Size) {
        // With same count on, the other foot's planned field is echoed first, so apply stores
        // both.
        if (planned && mSettings.same_cnt)
            (field == Field::LeftPlanned ? mFields.rightPlanned : mFields.leftPlanned) = text;
        return apply();
    }
    // Multi-selection: the value goes to every selected piece.
    std::string t = trimmed(text);
    int32_t v = integerValue(t);
    // In multi mode an empty or negative value is refused, for example "" or "-3".
    if (t.empty() || v < 0)
        return false;
    // Name and Size returned above, so the default case is not reached for them.
    for (PieceCount* c : selected()) {
        switch (field) {
        case Field::LeftPlanned:
            c->setLeftPlanned(v);
            if (mSettings.same_cnt)
                c->setRightPlanned(v);
            break;
        case Field::RightPlanned:
            c->setRightPlanned(v);
            if (mSettings.same_cnt)
                c->setLeftPlanned(v);
            break;
        case Field::LeftCompleted:
            c->setLeftCompleted(v);
            break;
        case Field::RightCompleted:
            c->setRightCompleted(v);
            break;
        default:
            break;
        }
    }
    return true;
}

bool PiecePropertyEditor::setFootOn(bool on) {
    mFields.footOn = on;
    if (!mTouched || mMode == Mode::Cleared)
        return false;
    if (mMode == Mode::One)
        return apply();
    for (PieceCount* c : selected())
        c->setFootMode(on ? 1 : 0);
    return true;
}

bool PiecePropertyEditor::setApplyToGroup(bool group) {
    mFields.applyToGroup = group;
    // Before touch() the radio only records the choice, because apply refuses.
    return apply();
}

void PiecePropertyEditor::setSameCount(bool on) {
    mSettings.same_cnt = on ? 1 : 0;
    // Only the same_cnt key is written to the settings file.
    saveSettingsKeys(mSettings, mPath, {"same_cnt"});
}

} // namespace plaquet
