// The projector's piece library on the offscreen platform, with a real
// canvas engine behind it: picking pieces and feet by clicks, painting on
// black, its own scroll-bar and wheel steps, and the middle-button move.
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "settings/AppState.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

struct Panel {
    Project project = sample::project();
    AppState state;
    CITSViewDlg canvas{state};
    CPrjGraphicLibDlg panel{state};
    std::vector<QString> labels; // what the canvas overlay was told, in order

    Panel() {
        canvas.setProject(&project);
        panel.attach(&project, canvas.workspace());
        panel.currentPieceChanged = [this](const QString& label) { labels.push_back(label); };
        panel.setGeometry(100, 40, 1000, 250);
        panel.show();
        QApplication::processEvents();
    }
    QWidget* vp() { return panel.viewport(); }
    /// A point `dx`, `dy` from the top-left of the cell of (row, column).
    QPoint cell(int row, int column, int dx = 80, int dy = 40) const {
        const CellRect r = panel.layout().cellRect(row, column);
        return {r.left + dx, r.top + dy};
    }
    void press(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(vp(), b, {}, at);
    }
    void release(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(vp(), b, {}, at);
    }
    void click(QPoint at) {
        press(at);
        release(at);
    }
    /// A mouse event with a screen position of the test's choosing.
    void sendAtScreen(QEvent::Type type, QPoint at, QPoint screen, Qt::MouseButton b,
                      Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(screen), b, held, Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }
    void wheel(QPoint at, int delta) {
        QWheelEvent e(at, vp()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp(), &e);
    }
};

TEST(CPrjGraphicLibDlg, ClicksPickPiecesAndFeetAndClearOutsideTheCells) {
    Panel p;
    p.click(p.cell(1, 2, 80, 15)); // the second row shows its top only
    EXPECT_EQ(p.project.selection, (Selection{1, 2}));
    EXPECT_TRUE(p.canvas.workspace()->hasCurrentPiece()) << "the engine holds the piece in hand";
    ASSERT_EQ(p.labels.size(), 1u);
    EXPECT_EQ(p.labels.back(), "Sock#39");

    // A release away from the press point picks nothing.
    p.press(p.cell(0, 1));
    p.release(p.cell(0, 1) + QPoint(3, 0));
    EXPECT_EQ(p.project.selection, (Selection{1, 2}));
    EXPECT_EQ(p.labels.size(), 1u);

    // The foot circles in the bottom corners switch the foot of the piece taken.
    PieceCount& vamp = p.project.drawings[0].counts[0];
    ASSERT_EQ(vamp.footMode(), 1);
    p.click(p.cell(0, 0, 170, 170));
    EXPECT_EQ(p.project.selection, (Selection{0, 0}));
    EXPECT_EQ(vamp.footMode(), 2);
    p.click(p.cell(0, 0, 5, 170));
    EXPECT_EQ(vamp.footMode(), 1);

    // Outside every cell: nothing is current, in the panel and in the engine.
    p.click({5, 5});
    EXPECT_TRUE(p.project.selection.none());
    EXPECT_FALSE(p.canvas.workspace()->hasCurrentPiece());
    EXPECT_EQ(p.labels.back(), QString());
}

TEST(CPrjGraphicLibDlg, PaintsCellsOnBlackDonePiecesGreen) {
    Panel p;
    PieceCount& quarter = p.project.drawings[0].counts[1];
    quarter.setLeftCompleted(quarter.leftPlanned());
    quarter.setRightCompleted(quarter.rightPlanned());
    p.click(p.cell(0, 2)); // the Tongue is current
    const QImage image = p.vp()->grab().toImage();
    // Cell corners lie clear of the thumbnails, the labels and the foot circles.
    auto at = [&](int row, int column) { return image.pixelColor(p.cell(row, column, 3, 3)); };
    EXPECT_EQ(at(0, 1), QColor(0, 255, 0)) << "done";
    EXPECT_EQ(at(0, 0), QColor(Qt::white)) << "still to cut";
    EXPECT_EQ(at(0, 2), QColor(200, 200, 255)) << "current";
    const CellRect first = p.panel.layout().cellRect(0, 0);
    EXPECT_EQ(image.pixelColor(first.left - 5, first.top + 20), QColor(Qt::black))
        << "between cells";
    // The counts are drawn in black over the bottom of a done cell.
    bool countsDrawn = false;
    const CellRect done = p.panel.layout().cellRect(0, 1);
    for (int x = done.left + 30; x < done.right - 30 && !countsDrawn; ++x)
        for (int y = done.bottom - 12; y < done.bottom && !countsDrawn; ++y)
            countsDrawn = image.pixelColor(x, y).green() < 128;
    EXPECT_TRUE(countsDrawn);
}

TEST(CPrjGraphicLibDlg, ScrollBarsAndWheelKeepTheirOwnSteps) {
    Panel p;
    p.panel.resize(400, 250);
    QApplication::processEvents();
    const LibraryLayout& layout = p.panel.layout();
    QScrollBar* h = p.panel.horizontalScrollBar();
    QScrollBar* v = p.panel.verticalScrollBar();
    ASSERT_GT(layout.vertical.maxPosition(), 10) << "two rows do not fit the panel";
    ASSERT_EQ(h->maximum(), layout.horizontal.maxPosition());
    ASSERT_GT(layout.horizontal.maxPosition(), 15 + p.vp()->width()) << "room for a whole page";

    struct Step {
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
        int horizontal, vertical;
    } steps[] = {
        {h, QAbstractSlider::SliderSingleStepAdd, 15, 0},
        {h, QAbstractSlider::SliderPageStepAdd, 15 + p.vp()->width(), 0},
        {h, QAbstractSlider::SliderPageStepAdd, layout.horizontal.maxPosition(), 0}, // clamped
        {h, QAbstractSlider::SliderToMinimum, 0, 0},
        {v, QAbstractSlider::SliderSingleStepAdd, 0, 1},
        {v, QAbstractSlider::SliderPageStepAdd, 0, 6},
        {v, QAbstractSlider::SliderSingleStepSub, 0, 5},
        {v, QAbstractSlider::SliderToMaximum, 0, layout.vertical.maxPosition()},
    };
    for (const Step& s : steps) {
        s.bar->triggerAction(s.action);
        EXPECT_EQ(layout.horizontal.position, s.horizontal) << s.action;
        EXPECT_EQ(layout.vertical.position, s.vertical) << s.action;
    }
    // The cells follow: a click on the top visible row picks the second drawing.
    p.click(p.cell(1, 0));
    EXPECT_EQ(p.project.selection.drawing, 1);

    // The wheel near the bottom edge moves a page less one and a half cells.
    const int clientWidth = p.vp()->width();
    p.wheel({100, p.vp()->height() - 5}, -120);
    EXPECT_EQ(layout.horizontal.position, clientWidth - 263); // less 262.5, cut
    EXPECT_EQ(h->value(), layout.horizontal.position);
}

TEST(CPrjGraphicLibDlg, MiddleButtonDragsThePanel) {
    Panel p;
    const QPoint start = p.panel.pos();
    const QPoint at(300, 20);
    const QPoint screen(700, 500);
    p.sendAtScreen(QEvent::MouseButtonPress, at, screen, Qt::MiddleButton, Qt::MiddleButton);
    p.sendAtScreen(QEvent::MouseMove, at, screen + QPoint(40, 10), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(p.panel.pos(), start + QPoint(40, 10));
    p.sendAtScreen(QEvent::MouseButtonRelease, at, screen + QPoint(-60, 25), Qt::MiddleButton,
                   Qt::NoButton);
    EXPECT_EQ(p.panel.pos(), start + QPoint(-60, 25));
    EXPECT_EQ(p.panel.size(), QSize(1000, 250));
    p.sendAtScreen(QEvent::MouseMove, at, screen, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(p.panel.pos(), start + QPoint(-60, 25)) << "released: it stays";
    EXPECT_TRUE(p.project.selection.none()) << "the middle button picks nothing";
}

} // namespace
} // namespace plaquet
