// The rules of the piece display selection dialog: piece families, which
// pieces the preview lists, the hidden flags the dialog changes, its pages,
// and the saved quantity records that Cancel puts back.
#pragma once

#include "model/DrawingRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

/// Family of a piece name (UTF-8): its first character, then the characters
/// up to the first digit, every "." left out; "no_name" for an empty name.
std::string familyName(std::string_view utf8Name);

/// Whether the piece named `utf8Name` belongs to `family`: the name contains
/// the family name followed by a digit (or is exactly the family name), or
/// the family is the name's own family.
bool belongsToFamily(std::string_view utf8Name, std::string_view family);

class DisplaySelection {
public:
    enum class Mode { Selection, Quantity, SizeMarkTargets };
    static constexpr int kColumns = 8;
    static constexpr int kRows = 3;
    static constexpr size_t kPerPage = kColumns * kRows;

    /// Copies the drawing's quantity records (for Cancel) and builds the
    /// families; in size-mark mode only the family of `currentPiece` is
    /// shown. A family is checked when one of its pieces is visible; the
    /// preview lists the pieces of the checked families.
    DisplaySelection(DrawingRecord& drawing, Mode mode, size_t currentPiece = 0);

    Mode mode() const { return mMode; }
    const DrawingRecord& drawing() const { return mDrawing; }
    /// For the quantity editors, which change counts directly.
    DrawingRecord& drawing() { return mDrawing; }
    const std::vector<std::string>& families() const { return mFamilies; }
    bool checked(size_t family) const { return mChecked[family]; }
    /// Piece indices the preview lists, in drawing order.
    const std::vector<size_t>& listed() const { return mListed; }
    bool visible(size_t piece) const { return mDrawing.counts[piece].hidden() == 0; }
    size_t visibleCount() const;
    /// Whether any visible piece is laid out by left and right foot.
    bool anyVisibleLeftRight() const;

    /// A change in the list: the check of `family` is set and the preview is
    /// refilled from the checked families (their pieces made visible).
    void setChecked(size_t family, bool on);
    /// Lists the pieces of the checked families and makes them visible;
    /// back to the first page.
    void refill();
    /// Every family checked, every piece listed; visibility unchanged.
    void checkAll();
    /// No family checked, every piece hidden, nothing listed.
    void uncheckAll();
    /// Every family checked, every piece listed and visible (Ctrl+A).
    void showAll();
    /// Inverts the hidden flag of every listed piece.
    void invertListed();
    /// A click on the cell of listed piece `position` of the current page.
    void toggle(size_t listedIndex);

    size_t page() const { return mPage; }
    /// At least 1.
    size_t pageCount() const;
    /// Listed index of the first cell of the current page.
    size_t pageStart() const { return mPage * kPerPage; }
    void nextPage();
    void previousPage();

    /// OK: false (nothing happens) when nothing is listed or no piece is
    /// visible. In size-mark mode the visible pieces are returned in
    /// `targets` and the saved records are put back.
    bool accept(std::vector<size_t>* targets = nullptr);
    /// Cancel: the saved records are put back.
    void cancel();
    /// True when the records differ from those saved at opening.
    bool changed() const { return mDrawing.counts != mSaved; }

private:
    bool inCheckedFamily(size_t piece) const;
    /// Lists the pieces of the checked families, from the first page.
    void listCheckedFamilies();
    void restore();

    DrawingRecord& mDrawing;
    Mode mMode;
    std::vector<PieceCount> mSaved;
    std::vector<std::string> mNames; // UTF-8, per piece
    std::vector<std::string> mFamilies;
    std::vector<bool> mChecked;
    std::vector<size_t> mListed;
    size_t mPage = 0;
};

} // namespace plaquet
