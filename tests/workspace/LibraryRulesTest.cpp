// The library panel's rules: cell geometry and hit tests, foot zones,
// scrolling, the visibility table, labels and their shortening, foot
// switching by click and the 800 ms double click.
#include "workspace/core/DoubleClickRule.h"
#include "workspace/core/FootStatus.h"
#include "workspace/core/LibraryLabel.h"
#include "workspace/core/LibraryLayout.h"
#include "workspace/core/VisibilityTable.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

TEST(LibraryLayout, CellsAndTheirHits) {
    // A cell at the origin starts at the 10-px margin and is 175 px square; right and bottom lie
    // one past the last pixel, as the hit cases below confirm.
    EXPECT_EQ(LibraryLayout::cellRect(0, 0, 0, 0), (CellRect{10, 10, 185, 185}));
    // Cells repeat every 185 px across and 195 px down, where the extra 20 px hold the label, and
    // the last two arguments are the scroll positions: row 1, column 2 scrolled by 100 and 30
    // gives left 10 + 2 * 185 - 100 = 280 and top 10 + 195 - 30 = 175.
    EXPECT_EQ(LibraryLayout::cellRect(1, 2, 100, 30), (CellRect{280, 175, 455, 350}));

    LibraryLayout lib;
    lib.setClientSize(800, 600);
    lib.setContent(2, 3);
    std::vector<int> visible{3, 1};
    struct Case {
        int x, y;
        CellHit hit;
    };
    // Only the left and top edges are inclusive: x 185 misses and x 195 starts column 1. The label
    // gap under row 0 (y 185..204) hits nothing, and (200, 205) misses because visible[1] = 1
    // leaves row 1 with a single cell.
    for (const Case& c :
         {Case{10, 10, {0, 0}}, Case{184, 184, {0, 0}}, Case{185, 100, {}}, Case{195, 10, {0, 1}},
          Case{5, 100, {}}, Case{100, 190, {}}, Case{100, 205, {1, 0}}, Case{200, 205, {}},
          Case{-3, -3, {}}, Case{400, 900, {}}})
        EXPECT_EQ(lib.cellAt(c.x, c.y, visible), c.hit) << c.x << "," << c.y;

    lib.horizontal.position = 185; // one cell scrolled away to the left
    // With position 185, client x 10 maps to content x 195, the start of column 1.
    EXPECT_EQ(lib.cellAt(10, 10, visible), (CellHit{0, 1}));
}

TEST(LibraryLayout, FootZonesAreTheBottomCornerCircles) {
    CellRect cell = LibraryLayout::cellRect(0, 0, 0, 0); // 10..185
    struct Case {
        int x, y;
        FootZone zone;
    };
    // Points near the bottom-left or bottom-right corner match; the bottom middle at x 97 and a
    // point higher up at y 150 match neither.
    for (const Case& c : {Case{20, 175, FootZone::Left}, Case{175, 175, FootZone::Right},
                          Case{11, 183, FootZone::None}, // the square's corner, outside the circle
                          Case{97, 175, FootZone::None}, Case{20, 150, FootZone::None},
                          Case{29, 175, FootZone::Left}, Case{166, 175, FootZone::Right}})
        EXPECT_EQ(LibraryLayout::footZoneAt(cell, c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST(LibraryLayout, ScrollRangesPagesAndWheel) {
    LibraryLayout lib;
    lib.setClientSize(600, 300);
    lib.setContent(1, 5);
    // The horizontal range is columns * 185 + 10 and the vertical one rows * 195 + 20, so 5
    // columns give 935 and 1 row gives 215.
    EXPECT_EQ(lib.horizontal.range, 935);
    EXPECT_EQ(lib.horizontal.page, 600);
    EXPECT_EQ(lib.vertical.range, 215);
    EXPECT_EQ(lib.vertical.page, 215); // never more than the range
    EXPECT_FALSE(lib.wheel(300, 100, -120)) << "the page covers the whole range";

    // Near the bottom edge the wheel moves a cell sideways, clamped.
    EXPECT_FALSE(lib.wheel(300, 290, 120));
    // A notch of -120 moves 175 px to the right; the +120 before it was clamped at 0 and so
    // reported no move.
    EXPECT_TRUE(lib.wheel(300, 290, -120));
    EXPECT_EQ(lib.horizontal.position, 175);
    // Two notches would reach 350 but stop at the maximum, 935 - 600 = 335.
    EXPECT_TRUE(lib.wheel(300, 290, -240));
    EXPECT_EQ(lib.horizontal.position, 335);
    // ... but not in the bottom-right corner.
    EXPECT_FALSE(lib.wheel(580, 290, 120));
    EXPECT_EQ(lib.horizontal.position, 335);

    lib.setContent(4, 5); // a refresh resets both positions
    EXPECT_EQ(lib.horizontal.position, 0);
    // Away from the bottom strip the wheel scrolls vertically, 12 px per -120 notch.
    EXPECT_TRUE(lib.wheel(300, 100, -120));
    EXPECT_EQ(lib.vertical.position, 12);
    EXPECT_TRUE(lib.wheel(300, 100, -12000));
    EXPECT_EQ(lib.vertical.position, 4 * 175 + 5 * 20 - 300);

    EXPECT_FALSE(lib.setClientSize(9, 500)); // too small: ignored
    EXPECT_EQ(lib.clientWidth, 600);
    EXPECT_EQ(lib.vertical.position, 500);
    // An accepted resize puts the vertical position back to 0 rather than clamping it to the new
    // maximum 800 - 500 = 300.
    EXPECT_TRUE(lib.setClientSize(700, 500));
    EXPECT_EQ(lib.vertical.position, 0);
}

TEST(LibraryLayout, ARowIsScrolledIntoViewWithItsLabels) {
    LibraryLayout lib;
    lib.setClientSize(600, 300); // a row and a half
    lib.setContent(5, 3);        // range 5 * 175 + 6 * 20 = 995
    EXPECT_FALSE(lib.scrollRowIntoView(0)) << "already in view";
    EXPECT_FALSE(lib.scrollRowIntoView(5));
    EXPECT_FALSE(lib.scrollRowIntoView(-1));
    // The last row: its cells and the label gap below them end the page.
    EXPECT_TRUE(lib.scrollRowIntoView(4));
    const CellRect last = lib.cellRect(4, 0);
    EXPECT_EQ(last.bottom + LibraryLayout::kGapY, lib.clientHeight);
    EXPECT_LE(lib.vertical.position, lib.vertical.maxPosition());
    // Back up: the row's top is the page's top.
    EXPECT_TRUE(lib.scrollRowIntoView(1));
    EXPECT_EQ(lib.cellRect(1, 0).top, 0);
    EXPECT_FALSE(lib.scrollRowIntoView(1));
}

TEST(LibraryLayout, ScrollBarActionsStepAndClamp) {
    LibraryLayout lib;
    lib.setClientSize(600, 300);
    lib.setContent(4, 5); // 935 x 800 pixels of cells under a 600 x 300 page
    struct Case {
        const char* what;
        int from;
        ScrollAction action;
        int vertical, horizontal; // the new position on each axis
    } cases[] = {
        {"line forward", 100, ScrollAction::LineForward, 101, 115},
        {"line back", 100, ScrollAction::LineBack, 99, 85},
        {"page forward: 5 px down, a page sideways", 100, ScrollAction::PageForward, 105, 335},
        {"page back", 100, ScrollAction::PageBack, 95, 0},
        {"line back at the start stays", 0, ScrollAction::LineBack, 0, 0},
        {"line forward at the end stays", 1000, ScrollAction::LineForward, 500, 335},
        {"to the start", 100, ScrollAction::ToStart, 0, 0},
        {"to the end", 100, ScrollAction::ToEnd, 500, 335},
    };
    // Vertical steps are 1 px per line and 5 per page; horizontal steps are 15 per line and the
    // 600-px page per page. Every result is clamped to 0..maximum.
    for (const Case& c : cases) {
        // Clamping the start by hand makes the 1000 case begin at each axis's end: 500 vertically
        // (800 - 300) and 335 horizontally (935 - 600).
        lib.vertical.position = std::min(c.from, lib.vertical.maxPosition());
        lib.horizontal.position = std::min(c.from, lib.horizontal.maxPosition());
        EXPECT_EQ(lib.vertical.positionAfter(c.action, LibraryLayout::kVerticalSteps), c.vertical)
            << c.what;
        EXPECT_EQ(lib.horizontal.positionAfter(c.action, LibraryLayout::kHorizontalSteps),
                  c.horizontal)
            << c.what;
    }
    // Ranges of 380 by 215 fit inside the 600 x 300 page, so every action yields 0.
    lib.setContent(1, 2); // the page covers the range: nothing moves
    EXPECT_EQ(
        lib.horizontal.positionAfter(ScrollAction::PageForward, LibraryLayout::kHorizontalSteps),
        0);
    EXPECT_EQ(lib.vertical.positionAfter(ScrollAction::ToEnd, LibraryLayout::kVerticalSteps), 0);
}

TEST(LibraryLayout, ProjectorWheelMovesSidewaysByAPageLessOneAndAHalfCells) {
    LibraryLayout lib;
    lib.setClientSize(1000, 230);
    lib.setContent(3, 20); // 3710 px wide
    const int step = 737;  // 1000 - 262.5, cut to an integer
    // In the bottom strip a negative delta pages right by 737.
    EXPECT_TRUE(lib.wheelByPage(100, 220, -120));
    EXPECT_EQ(lib.horizontal.position, step);
    EXPECT_TRUE(lib.wheelByPage(100, 220, 0)) << "no delta goes right as well";
    EXPECT_EQ(lib.horizontal.position, 2 * step);
    EXPECT_TRUE(lib.wheelByPage(100, 220, 240)) << "one page per event, whatever the delta";
    EXPECT_EQ(lib.horizontal.position, step);
    // From 737 the steps reach 1474 and 2211, then clamp at 3710 - 1000 = 2710.
    for (int i = 0; i < 5; ++i)
        lib.wheelByPage(100, 220, -120);
    EXPECT_EQ(lib.horizontal.position, lib.horizontal.maxPosition());
    EXPECT_FALSE(lib.wheelByPage(100, 220, -120));
    EXPECT_FALSE(lib.wheelByPage(980, 220, 120)) << "not in the bottom-right corner";
    // Higher up the call falls back to the 12-px vertical wheel step.
    EXPECT_TRUE(lib.wheelByPage(100, 20, -120));
    EXPECT_EQ(lib.vertical.position, 12);

    lib.setClientSize(200, 230); // narrower than one and a half cells
    lib.horizontal.position = 100;
    // Here the step 200 - 262.5 is negative, so the wheel does not move and reports false.
    EXPECT_FALSE(lib.wheelByPage(100, 220, 120));
    EXPECT_EQ(lib.horizontal.position, 100) << "never backwards";
}

TEST(VisibilityTable, HiddenPiecesGetNoColumn) {
    VisibilityTable t;
    // Each inner vector is a row of pieces, with true meaning hidden. Visible pieces get columns
    // numbered from 0 in order, so piece 2 of row 0 lands in column 1.
    t.rebuild({{false, true, false}, {true}, {false, false, false, false}});
    EXPECT_EQ(t.columnOf(0, 0), 0);
    EXPECT_EQ(t.columnOf(0, 1), -1);
    EXPECT_EQ(t.columnOf(0, 2), 1);
    // pieceAt inverts columnOf. Columns past a row's visible count, empty rows and out-of-range
    // rows all give -1.
    EXPECT_EQ(t.pieceAt(0, 1), 2);
    EXPECT_EQ(t.pieceAt(0, 2), -1);
    EXPECT_EQ(t.pieceAt(1, 0), -1);
    EXPECT_EQ(t.visibleCounts(), (std::vector<int>{2, 0, 4}));
    EXPECT_EQ(t.maxColumns(), 4);
    EXPECT_EQ(t.columnOf(3, 0), -1);
    EXPECT_EQ(t.pieceAt(-1, 0), -1);
}

TEST(LibraryLabel, NameHashAndSize) {
    struct Case {
        std::u32string name, size, library, hover;
    };
    // A name already ending in '#' gets no second one, and an empty size still leaves the '#'. An
    // empty name and size show "Unnamed" in the library but nothing before the count in the hover
    // label, which appends two spaces and "(3/10)".
    for (const Case& c : {Case{U"A", U"38", U"A38", U"A38  (3/10)"},
                          Case{U"Vamp", U"38", U"Vamp#38", U"Vamp#38  (3/10)"},
                          Case{U"Vamp#", U"38", U"Vamp#38", U"Vamp#38  (3/10)"},
                          Case{U"鞋面", U"", U"鞋面#", U"鞋面#  (3/10)"},
                          Case{U"", U"", U"Unnamed", U"  (3/10)"}}) {
        EXPECT_EQ(libraryLabel(c.name, c.size), c.library);
        EXPECT_EQ(hoverLabel(c.name, c.size, 3, 10), c.hover);
    }
}

TEST(LibraryLabel, ShorteningKeepsTheSizeDigits) {
    // Every character counts as 10 px, so a 100-px cell holds 10 characters.
    TextWidth tenEach = [](const std::u32string& s) { return static_cast<int>(s.size()) * 10; };
    struct Case {
        const char* what;
        std::u32string label;
        int cell;
        std::u32string shown;
    };
    // An over-long label loses characters from the front so the size digits stay, but text after
    // the digits is cut from the end first: "Ab#38 left side" keeps its first 8. If even the
    // digits cannot fit, the result starts at the first digit. With no digits the label is cut
    // from the front, or kept whole when no character fits.
    for (const Case& c : {
             Case{"fits", U"Vamp#38", 175, U"Vamp#38"},
             Case{"long name, digits last", U"Verylongname#38", 100, U"ongname#38"},
             Case{"text after the digits while it fits", U"Ab#38 left side", 80, U"Ab#38 le"},
             Case{"prefix exactly the cell", U"Abcd#38xyz", 70, U"Abcd#38"},
             Case{"no digit: leading characters go", U"Abcdefghijkl", 50, U"hijkl"},
             Case{"no digit, never fits", U"Abc", 5, U"Abc"},
             Case{"digits, never fits: from the first digit", U"Name#38", 5, U"38"},
         })
        EXPECT_EQ(shortenLabel(c.label, c.cell, tenEach), c.shown) << c.what;
}

TEST(FootStatus, StatusAndTheFootAfterACellClick) {
    // The cases read as left planned, left completed, right planned, right completed and foot
    // mode. A foot counts as finished once its completed count reaches its planned one, so {2, 3,
    // 2, 2, 2} is Done. Mode 0 yields only Open or Done.
    EXPECT_EQ(footStatus({10, 3, 10, 10, 0}), FootStatus::Open);
    EXPECT_EQ(footStatus({10, 10, 0, 0, 0}), FootStatus::Done);
    EXPECT_EQ(footStatus({2, 0, 2, 0, 1}), FootStatus::BothOpen);
    EXPECT_EQ(footStatus({2, 2, 2, 0, 1}), FootStatus::RightOnly);
    EXPECT_EQ(footStatus({2, 1, 2, 5, 2}), FootStatus::LeftOnly);
    EXPECT_EQ(footStatus({2, 3, 2, 2, 2}), FootStatus::Done);
    // Extreme values must not wrap around into a finished state.
    EXPECT_EQ(footStatus({INT32_MAX, INT32_MIN, 0, 0, 0}), FootStatus::Open);
    EXPECT_TRUE(pieceDone({2, 2, 2, 2, 1}));
    EXPECT_FALSE(pieceDone({2, 2, 2, 1, 1}));

    using Z = FootZone;
    using S = FootStatus;
    struct Case {
        int mode;
        S status;
        Z zone;
        int after;
    };
    // A click in a foot zone switches only to a foot that is still open. Outside a zone the foot
    // stays as it is, unless that foot is finished, in which case the open one is taken. Done
    // leaves mode 2 unchanged, and mode 0 stays 0.
    for (const Case& c : {Case{1, S::BothOpen, Z::Right, 2}, Case{1, S::RightOnly, Z::Right, 2},
                          Case{1, S::LeftOnly, Z::Right, 1}, Case{1, S::BothOpen, Z::None, 1},
                          Case{1, S::RightOnly, Z::None, 2}, Case{1, S::RightOnly, Z::Left, 2},
                          Case{2, S::BothOpen, Z::Left, 1}, Case{2, S::LeftOnly, Z::None, 1},
                          Case{2, S::RightOnly, Z::Left, 2}, Case{2, S::Done, Z::Left, 2},
                          Case{0, S::Open, Z::Right, 0}})
        EXPECT_EQ(footAfterCellClick(c.mode, c.status, c.zone), c.after)
            << c.mode << " " << static_cast<int>(c.status) << " " << static_cast<int>(c.zone);
}

TEST(DoubleClickRule, SecondClickWithin800MsAtTheSamePixel) {
    DoubleClickRule rule;
    // Before any accept there is no first click to pair with.
    EXPECT_FALSE(rule.isSecond(0, 5, 5));
    rule.accept(1000, 40, 60);
    EXPECT_TRUE(rule.isSecond(1500, 40, 60));
    // 900 ms after the first click is past the 800-ms window, while 500 ms was within it.
    EXPECT_FALSE(rule.isSecond(1900, 40, 60));
    // A position even one pixel away is refused.
    EXPECT_FALSE(rule.isSecond(1500, 41, 60));
    EXPECT_FALSE(rule.isSecond(900, 40, 60)); // the clock went back
    rule.reset();
    EXPECT_FALSE(rule.isSecond(1500, 40, 60));
}

} // namespace
} // namespace plaquet
