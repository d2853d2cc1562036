// Geometry of the piece library panel: cell rectangles, which cell and which
// foot zone lies under a point, and the scroll ranges and wheel steps.
#pragma once

#include <vector>

namespace plaquet {

struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;  ///< exclusive
    int bottom = 0; ///< exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    int width() const { return right - left; }
    bool operator==(const CellRect&) const = default;
};

/// A cell by drawing (row) and visible column; -1 for none.
struct CellHit {
    int row = -1;
    int column = -1;
    bool none() const { return row < 0; }
    bool operator==(const CellHit&) const = default;
};

enum class FootZone { None, Left, Right };

/// What a scroll bar asks for: a line or a page back (up, left) or forward,
/// or one of the two ends.
enum class ScrollAction { LineBack, LineForward, PageBack, PageForward, ToStart, ToEnd };

/// How far one scroll-bar line and one page move on an axis, in pixels; a
/// page of 0 moves one page extent (what the thumb shows).
struct ScrollSteps {
    int line = 1;
    int page = 0;
};

/// One scroll axis: position in [0, range - page].
struct ScrollAxis {
    int range = 0;
    int page = 0;
    int position = 0;
    int maxPosition() const { return range > page ? range - page : 0; }
    /// Moves to `pos` clamped; true when the position changed.
    bool scrollTo(int pos);
    /// Where a scroll-bar action leads from the current position, clamped.
    int positionAfter(ScrollAction action, ScrollSteps steps) const;
};

class LibraryLayout {
public:
    static constexpr int kCellSize = 175;
    static constexpr int kGapX = 10;
    static constexpr int kGapY = 20;
    static constexpr int kTopAdjust = 10;
    static constexpr int kFootZone = 20;
    /// The wheel scrolls sideways near the bottom edge, but not in the corner.
    static constexpr int kWheelEdge = 30;

    int clientWidth = 0;
    int clientHeight = 0;
    ScrollAxis horizontal;
    ScrollAxis vertical;

    static CellRect cellRect(int row, int column, int hScroll, int vScroll);
    CellRect cellRect(int row, int column) const {
        return cellRect(row, column, horizontal.position, vertical.position);
    }
    /// The cell under a client point; `visibleCounts` holds the number of
    /// visible pieces of each drawing.
    CellHit cellAt(int x, int y, const std::vector<int>& visibleCounts) const;
    /// The foot circle of `cell` under a client point.
    static FootZone footZoneAt(const CellRect& cell, int x, int y);

    /// Ranges from the number of drawings and the widest row; both positions
    /// return to 0. Pages are the client extent, at most the range.
    void setContent(int drawings, int maxColumns);
    /// A new client size; sizes below 10 x 10 pixels are ignored. Returns
    /// whether it was taken (the positions then return to 0).
    bool setClientSize(int widthPx, int heightPx);
    /// Scrolls vertically as little as needed to show the whole row of
    /// drawing `row` (its top when the row is taller than the panel); true
    /// when the position changed.
    bool scrollRowIntoView(int row);
    /// A wheel turn at a client point; true when a position changed.
    bool wheel(int x, int y, int delta);
    /// The projector panel's wheel: as `wheel`, but sideways it moves by the
    /// client width less one and a half cells, so that the last half cell
    /// seen stays in sight.
    bool wheelByPage(int x, int y, int delta);
    /// Scroll-bar steps of the projector's panel: vertically a line is 1
    /// pixel and a page 5 pixels, sideways a line is 15 pixels and a page one
    /// page. (The piece library's arrows move a whole cell instead.)
    static constexpr ScrollSteps kVerticalSteps{1, 5};
    static constexpr ScrollSteps kHorizontalSteps{15, 0};

private:
    int mDrawings = 0;
    int mMaxColumns = 0;
    void updateAxes();
};

} // namespace plaquet
