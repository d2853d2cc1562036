// Layout summary window: rows newest first, the "/" column, buttons and F5.
#include "io/ui/CSumInfoDlg.h"
#include "settings/LanguageTable.h"

#include "platform/TextCodec.h"

#include "../../WidgetFind.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
const LanguageTable kTexts; // empty: ids stand for the texts
}

namespace {
// One drawing with counts "A" 38 and "vamp" 40. Each pair adds a placed piece with that count
// index and foot value.
Project layout(std::vector<std::pair<int, int>> placements) {
    Project p;
    DrawingRecord d;
    d.counts.push_back(PieceCount::withDefaults("A", "38"));
    d.counts.push_back(PieceCount::withDefaults("vamp", "40"));
    p.drawings.push_back(d);
    for (auto [piece, foot] : placements) {
        PlacedPiece placed;
        placed.record.setPieceIndex(piece);
        placed.record.setFoot(foot);
        p.placed.add(placed);
    }
    return p;
}

// The texts of all four columns of row r; a missing item would crash here.
QStringList row(QTableWidget* t, int r) {
    QStringList out;
    for (int c = 0; c < 4; ++c)
        out << t->item(r, c)->text();
    return out;
}
} // namespace

// Piece 0 is placed once with foot 0, and piece 1 twice with feet 1 and 2. The newest piece leads.
// Foot 0 shows "/" in the two side columns, and the last column holds the total.
TEST(CSumInfoDlg, RowsNewestFirstWithSlashForPiecesWithoutFoot) {
    Project p = layout({{0, 0}, {1, 1}, {1, 2}});
    CSumInfoDlg dlg(p, kTexts);
    dlg.show();
    auto* table = test::byControlId<QTableWidget>(&dlg, 1012);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(row(table, 0), (QStringList{"vamp#40", "1", "1", "2"}));
    EXPECT_EQ(row(table, 1), (QStringList{"A38", "/", "/", "1"}));
    // The button box stays hidden while there are rows.
    EXPECT_FALSE(dlg.findChild<QDialogButtonBox*>()->isVisible());
    // The three count columns share one width.
    EXPECT_EQ(table->columnWidth(1), table->columnWidth(3));
}

// A wide dialog and a long name: the columns must widen to fit every text.
TEST(CSumInfoDlg, NamesGetTheWidthTheyNeedWhenThereIsRoom) {
    Project p = layout({{0, 1}, {1, 1}});
    p.drawings[0].counts[1].setName("Counter lining with a long name");
    CSumInfoDlg dlg(p, kTexts);
    dlg.resize(900, 420);
    dlg.show();
    // Lets the pending layout run, so that column widths are final before they are measured.
    QApplication::processEvents();
    auto* table = test::byControlId<QTableWidget>(&dlg, 1012);
    // Every text fits its column in the list's own font.
    const QFontMetrics fm(table->font());
    // Each cell's text, measured in the table's own font, must be narrower than its column.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_GT(table->columnWidth(c), fm.horizontalAdvance(table->item(r, c)->text()))
                << table->item(r, c)->text().toStdString();
    EXPECT_EQ(table->columnWidth(1), table->columnWidth(3));
}

// With no placements the table still has its four columns, the buttons show, and releasing F5 on
// the table closes the dialog.
TEST(CSumInfoDlg, EmptyLayoutShowsHeadersAndButtonsAndF5Closes) {
    Project p = layout({});
    CSumInfoDlg dlg(p, kTexts);
    dlg.show();
    auto* table = test::byControlId<QTableWidget>(&dlg, 1012);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_TRUE(dlg.findChild<QDialogButtonBox*>()->isVisible());
    QTest::keyRelease(table, Qt::Key_F5);
    EXPECT_FALSE(dlg.isVisible());
}
