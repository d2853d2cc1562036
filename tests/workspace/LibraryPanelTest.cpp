// The library panel and the canvas on the offscreen platform, driven by
// synthetic mouse events: picking pieces, foot zones, the double click,
// Ctrl multi-selection, deleting with refusal, wheel scrolling and zoom.
#include "settings/AppState.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

// A sample project shown in the library and the canvas, with the library's clock reading now, and
// its quantity-dialog and message signals counted. The final processEvents lets the show and
// resize take effect before tests read the layout.
struct Panels {
    Project project = sample::project();
    AppState state;
    CITSViewDlg canvas{state};
    CGraphicLibDlg library{state.language};
    int64_t now = 10000;
    int quantityDialogs = 0;
    std::vector<int> messages;

    Panels() {
        // The library's click timing reads now, so tests advance it by hand; gaps of 1000 ms keep
        // successive clicks from pairing as a double click.
        library.setClock([this] { return now; });
        library.setCanvas(&canvas);
        library.setProject(&project);
        canvas.setProject(&project);
        library.resize(1000, 480);
        canvas.resize(600, 600);
        library.show();
        canvas.show();
        QObject::connect(&library, &CGraphicLibDlg::quantityDialogRequested,
                         [this] { ++quantityDialogs; });
        QObject::connect(&library, &CGraphicLibDlg::messageRequested,
                         [this](int id) { messages.push_back(id); });
        QApplication::processEvents();
    }
    QWidget* vp() { return library.viewport(); }
    // A point inside the cell of (row, column), `dx`, `dy` from its top-left.
    QPoint cell(int row, int column, int dx = 80, int dy = 60) {
        CellRect r = library.layout().cellRect(row, column);
        return {r.left + dx, r.top + dy};
    }
    void click(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(vp(), b, m, at);
    }
    Selection current() const { return project.selection; }
};

// Hiding piece 1 of drawing 0 closes the gap, so the next piece shows in column 1 after the
// refresh.
TEST(LibraryPanel, ClicksPickPiecesAndHiddenPiecesCloseUp) {
    Panels p;
    p.project.drawings[0].counts[1].setHidden(1);
    p.library.refresh();
    p.click(p.cell(0, 1)); // column 1 now shows the third piece
    EXPECT_EQ(p.current(), (Selection{0, 2}));
    EXPECT_TRUE(p.canvas.hasHover());
    EXPECT_EQ(p.canvas.overlayMessage(), "Tongue#38");
    p.click(p.cell(1, 2));
    EXPECT_EQ(p.current(), (Selection{1, 2}));
    p.click({995, 470}); // outside every cell
    EXPECT_TRUE(p.current().none());
    EXPECT_FALSE(p.canvas.hasHover());
    EXPECT_TRUE(p.library.multiSelection().empty());
}

// The offsets 170, 170 and 5, 170 land near the cell's bottom corners; the clock moves between
// clicks so none pairs into a double click.
TEST(LibraryPanel, FootZoneClickSwitchesToTheRightFoot) {
    Panels p;
    PieceCount& c = p.project.drawings[0].counts[0];
    ASSERT_EQ(c.footMode(), 1);
    p.click(p.cell(0, 0, 170, 170)); // the bottom-right circle
    EXPECT_EQ(c.footMode(), 2);
    p.now += 1000;
    p.click(p.cell(0, 0, 5, 170)); // and back with the bottom-left one
    EXPECT_EQ(c.footMode(), 1);
    c.setLeftCompleted(10); // left done: a plain click corrects to the right foot
    p.now += 1000;
    p.click(p.cell(0, 0));
    EXPECT_EQ(c.footMode(), 2);
}

// Two clicks on one cell 500 ms apart open one quantity dialog, 900 ms apart none; the piece stays
// selected either way.
TEST(LibraryPanel, DoubleClickOnlyWithin800Ms) {
    struct Case {
        int gapMs;
        int dialogs;
    };
    for (Case c : {Case{500, 1}, Case{900, 0}}) {
        Panels p;
        QPoint at = p.cell(0, 3);
        p.click(at);
        p.now += c.gapMs;
        p.click(at);
        EXPECT_EQ(p.quantityDialogs, c.dialogs) << c.gapMs << " ms";
        EXPECT_EQ(p.current(), (Selection{0, 3}));
    }
}

// Ctrl-clicks add an unselected cell or remove a selected one, keeping click order; the clock
// moves before each click of the loop.
TEST(LibraryPanel, CtrlClicksBuildTheMultiSelection) {
    Panels p;
    using Pairs = std::vector<CGraphicLibDlg::Pair>;
    for (int col : {0, 1, 2}) {
        p.now += 1000;
        p.click(p.cell(0, col), Qt::LeftButton, Qt::ControlModifier);
    }
    EXPECT_EQ(p.library.multiSelection(), (Pairs{{0, 0}, {0, 1}, {0, 2}}));
    p.click(p.cell(0, 1), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(p.library.multiSelection(), (Pairs{{0, 0}, {0, 2}}));
    p.click(p.cell(0, 0), Qt::LeftButton, Qt::ControlModifier);
    p.click(p.cell(0, 2), Qt::LeftButton, Qt::ControlModifier); // the last one stays
    EXPECT_EQ(p.library.multiSelection(), (Pairs{{0, 2}}));
    p.library.selectAll();
    EXPECT_EQ(p.library.multiSelection().size(), 5u);
    p.click(p.cell(1, 0)); // a plain click starts over
    EXPECT_EQ(p.library.multiSelection(), (Pairs{{1, 0}}));
}

// A placed copy of drawing 0's piece 1; the right click then makes that piece current and opens
// the menu.
TEST(LibraryPanel, DeletingIsRefusedWhilePlaced) {
    Panels p;
    p.project.placed.add(PlacedPiece::make(p.project.drawings[0].pieces[1], 0, 1, 1));
    Project before = p.project;
    p.click(p.cell(0, 1), Qt::RightButton);
    EXPECT_TRUE(p.library.contextMenu()->isVisible());
    p.library.contextMenu()->hide();
    p.library.runCommand(CGraphicLibDlg::kDeletePiece);
    EXPECT_EQ(p.messages, std::vector<int>{100014});
    p.library.runCommand(CGraphicLibDlg::kDeleteDrawing);
    EXPECT_EQ(p.messages, (std::vector<int>{100014, 100014}));
    // The right click changed the selection, so only that is carried over before comparing.
    before.selection = p.project.selection;
    EXPECT_EQ(p.project, before);

    // The piece in column 4 is not placed, so its deletion goes through: drawing 0 drops to four
    // counts and the visible counts become 4 and 3.
    p.click(p.cell(0, 4), Qt::RightButton);
    p.library.contextMenu()->hide();
    p.library.runCommand(CGraphicLibDlg::kDeletePiece);
    EXPECT_EQ(p.project.drawings[0].counts.size(), 4u);
    EXPECT_TRUE(p.current().none());
    EXPECT_EQ(p.library.visibility().visibleCounts(), (std::vector<int>{4, 3}));
    // Every command of the menu can be chosen, the shape editor's too.
    std::vector<int> ids;
    for (QAction* a : p.library.contextMenu()->actions()) {
        ids.push_back(a->data().toInt());
        EXPECT_TRUE(a->isEnabled()) << ids.back();
    }
    // The ids of the menu actions, in menu order.
    EXPECT_EQ(ids, (std::vector<int>{32780, 32782, 32784, 32786, 32788, 32790}));
}

TEST(LibraryPanel, WheelScrollsAndNeverPastTheRange) {
    Panels p;
    p.library.resize(600, 300);
    QApplication::processEvents();
    // Five cells of 175 with six gaps of 10: 875 + 60 = 935.
    ASSERT_EQ(p.library.layout().horizontal.range, 5 * 175 + 6 * 10);
    int h = p.vp()->height();
    // A wheel near the bottom edge scrolls sideways, one near the top scrolls vertically; a step
    // of -120 moves one cell of 175, and -1200 stops at the maximum, with the scroll bar
    // following.
    QPoint nearBottom(100, h - 5);
    auto wheel = [&](QPoint at, int delta) {
        QWheelEvent e(at, p.vp()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(p.vp(), &e);
    };
    wheel(nearBottom, -120);
    EXPECT_EQ(p.library.layout().horizontal.position, 175);
    wheel(nearBottom, -1200);
    EXPECT_EQ(p.library.layout().horizontal.position, p.library.layout().horizontal.maxPosition());
    EXPECT_EQ(p.library.horizontalScrollBar()->value(), p.library.layout().horizontal.position);
    wheel({100, 20}, -120);
    EXPECT_EQ(p.library.layout().vertical.position, 12);
}

TEST(LibraryPanel, ScrollArrowsMoveOneCellOrOneRow) {
    Panels p;
    p.library.resize(600, 300);
    QApplication::processEvents();
    p.library.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    p.library.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One arrow step sideways moves a cell plus its gap, 175 + 10 = 185; vertically one row plus
    // 20, capped at the maximum.
    EXPECT_EQ(p.library.layout().horizontal.position, 175 + 10);
    EXPECT_EQ(p.library.layout().vertical.position,
              std::min(175 + 20, p.library.layout().vertical.maxPosition()));
}

// Merging acts on the current drawing only, here drawing 1 after the click; it reports message
// 100015 once and emits modified once.
TEST(LibraryPanel, MergingTheDrawingsLinesGivesEveryPieceAMergedCopy) {
    Panels p;
    p.click(p.cell(1, 1));
    ASSERT_EQ(p.current(), (Selection{1, 1}));
    int modified = 0;
    QObject::connect(&p.library, &CGraphicLibDlg::modified, [&] { ++modified; });
    p.library.runCommand(CGraphicLibDlg::kMergeLines);
    const DrawingRecord& lining = p.project.drawings[1];
    EXPECT_EQ(lining.mergedCopies.size(), lining.pieces.size());
    EXPECT_TRUE(p.project.drawings[0].mergedCopies.empty()) << "only the current drawing";
    EXPECT_EQ(p.messages, std::vector<int>{100015});
    EXPECT_EQ(modified, 1);
    ASSERT_TRUE(p.canvas.workspace()->hoverMerged()) << "the hover copies now show the merge";
}

// Builds a mouse move carrying the held buttons, so a drag can be sent between QTest's press and
// release.
void moveTo(QWidget* w, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The canvas shows the sample layout at 2 mm per pixel; each placement raises the piece's left
// completed count and the right-button removal lowers it.
TEST(Canvas, PiecesFromTheLibraryArePlacedByClickAndDragAndRemoved) {
    Panels p;
    p.canvas.repaint(); // fits 1200 x 900 mm at 2 mm per pixel
    const PieceCount& vamp = p.project.drawings[0].counts[0];
    p.click(p.cell(0, 0));
    ASSERT_EQ(p.current(), (Selection{0, 0}));

    // A click on free space places the piece centred on the click.
    moveTo(&p.canvas, {150, 300});
    QTest::mouseClick(&p.canvas, Qt::LeftButton, {}, {150, 300});
    ASSERT_EQ(p.project.placed.size(), 1u);
    const PlacementRecord first = p.project.placed[0].record; // a copy: placing more moves it
    EXPECT_NEAR((first.minX() + first.maxX()) / 2, 300, 1.0);
    EXPECT_NEAR((first.minY() + first.maxY()) / 2, 450, 1.0); // 300 px * 2 - 150
    EXPECT_EQ(vamp.leftCompleted(), 1);

    // A drag toward it stops at the spacing from it.
    QTest::mousePress(&p.canvas, Qt::LeftButton, {}, {500, 300});
    moveTo(&p.canvas, {420, 300}, Qt::LeftButton);
    QTest::mouseRelease(&p.canvas, Qt::LeftButton, {}, {420, 300});
    ASSERT_EQ(p.project.placed.size(), 2u);
    const PlacementRecord& second = p.project.placed[1].record;
    EXPECT_GT(second.minX(), first.minX());
    EXPECT_LT(second.minX() - first.maxX(), 2.0);
    EXPECT_GT(second.minX() - first.maxX(), -5.0); // outlines touch only near the boxes' edges
    Project firstOnly;
    firstOnly.placed.add(p.project.placed[0]);
    // A separate workspace holding only the first piece checks the second against it.
    LayoutWorkspace check(firstOnly, p.canvas.view());
    EXPECT_FALSE(check.overlapsLayout(p.project.placed[1].working))
        << "placed pieces never overlap";
    EXPECT_EQ(vamp.leftCompleted(), 2);

    // Without a current piece the right button removes the piece under it.
    p.click({995, 470});
    ASSERT_TRUE(p.current().none());
    QTest::mouseClick(&p.canvas, Qt::RightButton, {}, {150, 300});
    ASSERT_EQ(p.project.placed.size(), 1u);
    EXPECT_EQ(vamp.leftCompleted(), 1);
}

// A Shift wheel step of +120 halves mm per pixel from 2 to 1, keeping the millimetre point under
// the cursor; a Shift right click fits the table again at 2.
TEST(Canvas, WheelZoomKeepsThePointUnderTheCursorAndShiftRightClickFits) {
    Panels p;
    p.canvas.repaint();
    CanvasView& v = p.canvas.view();
    ASSERT_DOUBLE_EQ(v.mmPerPixel, 2.0); // 1200 x 900 mm in 600 x 600
    QPoint at(150, 420);
    PointMm before = v.toMm({at.x(), at.y()});
    QWheelEvent e(at, p.canvas.mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::ShiftModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p.canvas, &e);
    EXPECT_DOUBLE_EQ(v.mmPerPixel, 1.0);
    PointMm after = v.toMm({at.x(), at.y()});
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    QTest::mouseClick(&p.canvas, Qt::RightButton, Qt::ShiftModifier, {10, 10});
    p.canvas.repaint();
    EXPECT_DOUBLE_EQ(v.mmPerPixel, 2.0);
}

// The static layer starts clean after a paint; photo states are read before and after repaints to
// see each change and its settling.
TEST(Canvas, StaticLayerPhotoStatesOverlayAndRepaintPolicy) {
    Panels p;
    p.canvas.repaint();
    EXPECT_EQ(p.canvas.layerDirty(), 0);

    // A missing photograph changes nothing; a file that is no bitmap ends at 0.
    p.canvas.SetPhoto("/nonexistent/photo.bmp", 0, 0, 1200, 900);
    EXPECT_EQ(p.canvas.photoState(), 0);
    EXPECT_EQ(p.canvas.layerDirty(), 0);
    QString notBmp = QDir::temp().filePath("plaquet-not-a-bitmap.bmp");
    {
        QFile f(notBmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image");
    }
    p.canvas.SetPhoto(notBmp, 0, 0, 1200, 900);
    EXPECT_EQ(p.canvas.photoState(), 3);
    EXPECT_EQ(p.canvas.layerDirty(), 1);
    p.canvas.repaint();
    EXPECT_EQ(p.canvas.photoState(), 0);

    QString bmp = QDir::temp().filePath("plaquet-photo.bmp");
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(120, 90, 60));
    ASSERT_TRUE(img.save(bmp, "BMP"));
    // A real bitmap shows state 1 after a paint; moving its rectangle gives 2 until the next paint
    // returns it to 1.
    p.canvas.SetPhoto(bmp, 0, 0, 1200, 900);
    p.canvas.repaint();
    EXPECT_EQ(p.canvas.photoState(), 1);
    p.canvas.SetPhoto(bmp, 100, 0, 1000, 900);
    EXPECT_EQ(p.canvas.photoState(), 2);
    p.canvas.repaint();
    EXPECT_EQ(p.canvas.photoState(), 1);
    // Pixel 300, 300 at 2 mm per pixel lies inside the photo's 1200 x 900 mm rectangle, so it
    // carries the fill colour.
    QImage shot = p.canvas.grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 300), QColor(120, 90, 60));
    QFile::remove(notBmp);
    QFile::remove(bmp);

    p.canvas.setOverlayMessage("Vamp#38");
    p.canvas.repaint();
    EXPECT_TRUE(p.canvas.overlayMessage().isEmpty()); // gone after the paint

    // Mouse moves only mark; the tick repaints once, and not again while still.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), p.canvas.mapToGlobal(QPointF(200, 200)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&p.canvas, &move);
    EXPECT_EQ(p.canvas.redrawTarget(), CITSViewDlg::kRedrawBoth);
    p.canvas.repaintTick();
    EXPECT_EQ(p.canvas.redrawTarget(), CITSViewDlg::kRedrawNone);
    QApplication::processEvents();
    int paints = p.canvas.paintCount();
    p.canvas.repaintTick();
    QApplication::processEvents();
    EXPECT_EQ(p.canvas.paintCount(), paints);
}

} // namespace
} // namespace plaquet
