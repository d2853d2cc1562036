// What the piece properties panel shows and how its edits reach the quantity
// records: one current piece, or every piece of the library's multi-selection.
#pragma once

#include "settings/Settings.h"
#include "model/Project.h"

#include <string>
#include <utility>
#include <vector>

namespace plaquet {

class PiecePropertyEditor {
public:
    enum class Mode { Cleared, One, Multi };
    enum class Field { Name, Size, LeftPlanned, LeftCompleted, RightPlanned, RightCompleted };

    /// The panel's texts (UTF-8) and switches.
    struct Fields {
        std::string name, size;
        std::string leftPlanned, leftCompleted, rightPlanned, rightCompleted;
        std::string leftRemaining, rightRemaining;
        bool footOn = false;
        bool applyToGroup = false; // "apply to the drawing's other pieces" radio
        bool radiosEnabled = true;
        bool completedLocked = true; // completed edits read-only, their spins off
        /// The name and size typed belong to another piece of the drawing:
        /// they are not stored (one name and size names one piece).
        bool nameTaken = false;
    };

    using PieceRefs = std::vector<std::pair<int, int>>; // (drawing, piece)

    /// `settingsPath` receives `same_cnt` when its box is clicked.
    PiecePropertyEditor(Project& project, Settings& settings, std::string settingsPath);

    /// Shows the current piece, or the multi-selection when it holds two or
    /// more pieces; does nothing when no piece is current. Clears `touched`.
    void refresh(const PieceRefs& multiSelection);
    /// Shows nothing (when no piece is current); once until the next refresh.
    void clear();

    /// The pointer moved over the panel: edits count from now on.
    void touch() { mTouched = true; }
    bool touched() const { return mTouched; }
    Mode mode() const { return mMode; }
    const Fields& fields() const { return mFields; }

    /// An edit changed a field's text. Returns true when records changed (the
    /// library is to be redrawn). The panel shows `fields()` afterwards, which
    /// may carry the same count echoed into the other foot's planned field.
    bool edit(Field field, const std::string& text);
    bool setFootOn(bool on);
    /// A radio click: sets the apply-to-group choice and applies.
    bool setApplyToGroup(bool group);
    /// OK, and every one-piece edit: fields into the current piece's record.
    bool apply();
    /// The end of a name or size edit (and any refresh or clear): when the
    /// typed name and size were refused as another piece's, the piece gets
    /// back the name and size it had when it was shown and the fields show
    /// them. Returns true when it refused (the panel says so).
    bool settleName();
    /// "修改": the completed counts become editable.
    void unlockCompleted() { mFields.completedLocked = false; }
    /// The same-count box: stored in the settings and the file at once.
    void setSameCount(bool on);

    /// Spin arrows: +1, or -1 but not below 0; an empty field becomes "1".
    static std::string spin(const std::string& text, int delta);
    /// Integer of an edit: leading blanks, sign and digits; 0 for anything else.
    static int32_t integerValue(const std::string& text);

private:
    PieceCount* current();
    std::vector<PieceCount*> selected();
    void showRemaining(const PieceCount& c);
    bool applyNameAndSize(PieceCount& c);
    /// Another piece of drawing `d` than `c` has `probe`'s name and size.
    bool nameTakenByOther(int d, const PieceCount& c, const PieceCount& probe) const;

    Project& mProject;
    Settings& mSettings;
    std::string mPath;
    PieceRefs mMulti;
    Fields mFields;
    Mode mMode = Mode::Cleared;
    bool mTouched = false;
    std::pair<int, int> mShown{-1, -1}; ///< the piece shown by the last refresh
    std::string mShownName, mShownSize; ///< its name and size then (narrow)
};

} // namespace plaquet
