// Cell geometry, hit tests and scrolling of the piece library panel.
#include "workspace/core/LibraryLayout.h"

#include <algorithm>

namespace plaquet {

namespace {

// Integer division rounded toward negative infinity, not toward zero as C++ does. For example
// floorDiv(-1, 195) is -1 where -1 / 195 is 0, so a point above or left of the first cell gets a
// negative index that cellAt rejects. b must not be 0.
int floorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

bool ScrollAxis::scrollTo(int pos) {
    // Out-of-range requests are clamped to [0, maxPosition()]. A request that clamps to the
    // current position reports false, so the caller can skip a redraw.
    int clamped = std::clamp(pos, 0, maxPosition());
    if (clamped == position)
        return false;
    position = clamped;
    return true;
}

int ScrollAxis::positionAfter(ScrollAction action, ScrollSteps steps) const {
    // A page step of 0 means one page extent of the axis, which updateAxes sets to the client size
    // capped at the range.
    const int pageStep = steps.page > 0 ? steps.page : page;
    int to = position;
    switch (action) {
    case ScrollAction::LineBack:
        to -= steps.line;
        break;
    case ScrollAction::LineForward:
        to += steps.line;
        break;
    case ScrollAction::PageBack:
        to -= pageStep;
        break;
    case ScrollAction::PageForward:
        to += pageStep;
        break;
    case ScrollAction::ToStart:
        to = 0;
        break;
    case ScrollAction::ToEnd:
        to = maxPosition();
        break;
    }
    // Line and page steps may overshoot either end, so the target is clamped. ToEnd gives 0 when
    // the content fits in the page.
    return std::clamp(to, 0, maxPosition());
}

CellRect LibraryLayout::cellRect(int row, int column, int hScroll, int vScroll) {
    CellRect r;
    // Each column follows its own gap. Column 0 starts at kGapX = 10 and column 1 at 2 * 10 + 175
    // = 195, giving a horizontal pitch of 185.
    r.left = (column + 1) * kGapX + column * kCellSize - hScroll;
    // Rows move up by kTopAdjust. Row 0 starts at 20 - 10 = 10 and row 1 at 175 + 40 - 10 = 205,
    // giving a vertical pitch of 195.
    r.top = row * kCellSize + (row + 1) * kGapY - kTopAdjust - vScroll;
    r.right = r.left + kCellSize;
    r.bottom = r.top + kCellSize;
    return r;
}

CellHit LibraryLayout::cellAt(int x, int y, const std::vector<int>& visibleCounts) const {
    // Adding the scroll position turns client coordinates into content coordinates, and
    // subtracting the first cell's offset lets each pitch start at a cell's top edge. For example,
    // unscrolled y = 200 gives floorDiv(190, 195) = 0, which is row 0.
    int row = floorDiv(y + vertical.position - (kGapY - kTopAdjust), kCellSize + kGapY);
    int column = floorDiv(x + horizontal.position - kGapX, kCellSize + kGapX);
    // Rows past the last drawing and columns past that drawing's visible pieces give no hit. The
    // row test comes first so that visibleCounts[row] is only read in range.
    if (row < 0 || column < 0 || row >= static_cast<int>(visibleCounts.size()) ||
        column >= visibleCounts[row])
        return {};
    // The floor division puts the gap after each cell into that cell's slot. For example, y = 200
    // falls in row 0, whose rectangle spans 10 to 185, so this test returns no hit.
    if (!cellRect(row, column).contains(x, y))
        return {}; // in a gap between cells
    return {row, column};
}

FootZone LibraryLayout::footZoneAt(const CellRect& cell, int x, int y) {
    // Circles of 20 x 20 pixels in the bottom corners, tested at pixel centres.
    auto inCircle = [&](int boxLeft) {
        double cx = boxLeft + kFootZone / 2.0;
        double cy = cell.bottom - kFootZone / 2.0;
        double dx = x + 0.5 - cx;
        double dy = y + 0.5 - cy;
        // The test includes the circle's edge. Left is tested before right; with 175-pixel cells
        // the two circles cannot both match.
        return dx * dx + dy * dy <= (kFootZone / 2.0) * (kFootZone / 2.0);
    };
    if (inCircle(cell.left))
        return FootZone::Left;
    if (inCircle(cell.right - kFootZone))
        return FootZone::Right;
    return FootZone::None;
}

void LibraryLayout::updateAxes() {
    // Each drawing is one row with a gap above and below it. For example, 3 drawings give 3 * 175
    // + 4 * 20 = 605 pixels.
    vertical.range = mDrawings * kCellSize + (mDrawings + 1) * kGapY;
    horizontal.range = mMaxColumns * kCellSize + (mMaxColumns + 1) * kGapX;
    // Capping the page at the range makes maxPosition() 0 whenever everything fits.
    vertical.page = std::min(clientHeight, vertical.range);
    horizontal.page = std::min(clientWidth, horizontal.range);
    // Positions reset because an old offset may lie past the new maximum.
    vertical.position = 0;
    horizontal.position = 0;
}

void LibraryLayout::setContent(int drawings, int maxColumns) {
    mDrawings = std::max(drawings, 0);
    mMaxColumns = std::max(maxColumns, 0);
    updateAxes();
}

bool LibraryLayout::scrollRowIntoView(int row) {
    // Out-of-range rows are refused without scrolling.
    if (row < 0 || row >= mDrawings)
        return false;
    // The row's cells and the labels in the gap below them, in content pixels.
    const CellRect cell = cellRect(row, 0, 0, 0);
    // The span covers the row in content pixels, from its top through the label gap below it.
    const int top = cell.top, bottom = cell.bottom + kGapY;
    int position = vertical.position;
    // The bottom is brought into view first and then the top check can override it, so a row
    // taller than the page ends aligned at its top.
    if (bottom > position + vertical.page)
        position = bottom - vertical.page;
    if (top < position)
        position = top;
    return vertical.scrollTo(position);
}

bool LibraryLayout::setClientSize(int widthPx, int heightPx) {
    // Tiny sizes leave the size and both axes untouched.
    if (widthPx < 10 || heightPx < 10)
        return false;
    clientWidth = widthPx;
    clientHeight = heightPx;
    updateAxes();
    return true;
}

bool LibraryLayout::wheel(int x, int y, int delta) {
    bool nearBottom = y >= clientHeight - kWheelEdge;
    bool nearRight = x >= clientWidth - kWheelEdge;
    // Only the bottom strip scrolls sideways; the bottom-right corner stays vertical.
    if (nearBottom && !nearRight) {
        // One cell per notch; a high-resolution wheel still moves a whole cell.
        int notches = delta / 120;
        if (notches == 0 && delta != 0)
            notches = delta > 0 ? 1 : -1;
        return horizontal.scrollTo(horizontal.position - notches * kCellSize);
    }
    // Vertically the wheel moves delta / 10 pixels, so 120 moves 12 pixels up. Because the
    // division truncates, |delta| below 10 does not move.
    return vertical.scrollTo(vertical.position - delta / 10);
}

bool LibraryLayout::wheelByPage(int x, int y, int delta) {
    const bool nearBottom = y >= clientHeight - kWheelEdge;
    const bool nearRight = x >= clientWidth - kWheelEdge;
    if (nearBottom && !nearRight) {
        // (a panel narrower than one and a half cells does not scroll backwards)
        const int step = std::max(static_cast<int>(clientWidth - 1.5 * kCellSize), 0);
        return horizontal.scrollTo(horizontal.position + (delta > 0 ? -step : step));
    }
    // The vertical step is the same as in wheel.
    return vertical.scrollTo(vertical.position - delta / 10);
}

} // namespace plaquet
