// Display selection dialog: the family list, clicks in the preview, the
// buttons, OK refused without a visible piece, Cancel, and the quantity mode.
#include "workspace/ui/CModifyCntDlg.h"
#include "settings/LanguageTable.h"
#include "workspace/ui/CModifyOneCntDlg.h"
#include "workspace/ui/CSelPartShowDlg.h"
#include "workspace/ui/CSelPartShowViewDlg.h"

#include "../../WidgetFind.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
const LanguageTable kTexts; // empty: ids stand for the texts
}
using test::byControlId;

namespace {

DrawingRecord sampleDrawing() {
    DrawingRecord d;
    for (const char* name : {"Vamp36", "Vamp37", "Lining36"}) {
        d.counts.push_back(PieceCount::withDefaults(name, "36"));
        PieceNode piece;
        LayerNode layer;
        ContourNode square;
        square.segments = {SegmentNode::line(0, 0, 40, 0), SegmentNode::line(40, 0, 40, 30),
                           SegmentNode::line(40, 30, 0, 30), SegmentNode::line(0, 30, 0, 0)};
        layer.contours.push_back(square);
        piece.layers.push_back(layer);
        d.pieces.push_back(piece);
    }
    d.counts[2].setHidden(1);
    d.rebuildWorkingPieces();
    return d;
}

QPoint centreOf(CSelPartShowDlg& dlg, int slot) {
    return dlg.preview()->cellRect(slot).center();
}

} // namespace

TEST(CSelPartShowDlg, ListPreviewAndButtonsDecideWhatIsShown) {
    DrawingRecord d = sampleDrawing();
    d.counts[1].setHidden(1);
    const auto before = d.counts;
    CSelPartShowDlg dlg(d, kTexts, CSelPartShowDlg::Mode::Selection);
    dlg.show();
    QListWidget* list = dlg.families();
    // Opening and focusing the list shows nothing by itself.
    list->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(d.counts, before);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Vamp");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(byControlId<QPushButton>(&dlg, 1060)->isVisible());
    EXPECT_TRUE(dlg.windowState() & Qt::WindowMaximized);

    // A click on the second cell shows Vamp37; checking Lining shows it.
    QTest::mouseClick(dlg.preview(), Qt::LeftButton, {}, centreOf(dlg, 1));
    EXPECT_EQ(d.counts[1].hidden(), 0);
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(d.counts[2].hidden(), 0);
    EXPECT_EQ(dlg.selection().listed().size(), 3u);

    // Nothing shown: OK does nothing; Cancel puts every record back.
    byControlId<QPushButton>(&dlg, 1014)->click();
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    byControlId<QPushButton>(&dlg, 1)->click();
    EXPECT_TRUE(dlg.isVisible());
    byControlId<QPushButton>(&dlg, 1013)->click();
    byControlId<QPushButton>(&dlg, 1043)->click(); // every listed piece shown again
    EXPECT_EQ(dlg.selection().visibleCount(), 3u);
    byControlId<QPushButton>(&dlg, 2)->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(d.counts, before);
}

TEST(CSelPartShowDlg, MovingThroughTheListWithTheKeysRefillsAsAClickDoes) {
    DrawingRecord d = sampleDrawing();
    d.counts[1].setHidden(1); // Vamp37, of the checked family Vamp
    CSelPartShowDlg dlg(d, kTexts, CSelPartShowDlg::Mode::Selection);
    dlg.show();
    QListWidget* list = dlg.families();
    list->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(d.counts[1].hidden(), 1) << "focus alone chooses nothing";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(d.counts[1].hidden(), 0) << "the checked family's pieces are shown";
}

TEST(CSelPartShowDlg, QuantityModeEditsOneOrAllShownPieces) {
    DrawingRecord d = sampleDrawing();
    CSelPartShowDlg dlg(d, kTexts, CSelPartShowDlg::Mode::Quantity);
    dlg.show();
    QPushButton* batch = byControlId<QPushButton>(&dlg, 1060);
    ASSERT_TRUE(batch->isVisible());

    // Right click: the single piece editor over that cell.
    QTest::mouseClick(dlg.preview(), Qt::RightButton, {}, centreOf(dlg, 1));
    EXPECT_TRUE(dlg.quantityEditor()->isVisible());
    EXPECT_EQ(dlg.quantityEditor()->geometry().top(), dlg.preview()->cellRect(1).top());
    QTest::mouseClick(dlg.preview(), Qt::LeftButton, {}, centreOf(dlg, 0));
    EXPECT_FALSE(dlg.quantityEditor()->isVisible());
    EXPECT_EQ(d.counts[0].hidden(), 1);

    // The batch dialog gets the number of shown pieces; its values reach them.
    int offered = -1;
    CSelPartShowDlg::runDialog = [&](QDialog& batchDlg) {
        offered = byControlId<QLineEdit>(&batchDlg, 1002)->text().toInt();
        byControlId<QLineEdit>(&batchDlg, 1003)->setText("24");
        batchDlg.accept();
        return batchDlg.result();
    };
    batch->click();
    CSelPartShowDlg::runDialog = [](QDialog& x) { return x.exec(); };
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(d.counts[1].leftPlanned(), 24);
    EXPECT_EQ(d.counts[0].leftPlanned(), 10);
    byControlId<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(d.counts[1].leftPlanned(), 24);
}

TEST(CSelPartShowDlg, OpensOverTheScreenWithAWholePageAndTheClickHintInView) {
    DrawingRecord d = sampleDrawing();
    CSelPartShowDlg dlg(d, kTexts, CSelPartShowDlg::Mode::Selection);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // No window manager maximises it here: the dialog sizes itself.
    EXPECT_EQ(dlg.frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
    CSelPartShowViewDlg* preview = dlg.preview();
    EXPECT_GT(preview->width(), dlg.width() / 2);
    // All 8 columns and 3 rows of a page, their labels included.
    const QRect last = preview->cellRect(23);
    EXPECT_LE(last.right() + CSelPartShowViewDlg::kGapX, preview->width());
    EXPECT_LE(last.bottom() + CSelPartShowViewDlg::kGapY, preview->height());
    EXPECT_GE(preview->cellSize(), CSelPartShowViewDlg::kMinCell);

    // With room the cells keep their full size.
    preview->resize(2000, 1000);
    EXPECT_EQ(preview->cellSize(), CSelPartShowViewDlg::kCell);

    QLabel* hint = dlg.hint();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "100340");
    EXPECT_GE(hint->geometry().top(), dlg.families()->geometry().bottom());
}
