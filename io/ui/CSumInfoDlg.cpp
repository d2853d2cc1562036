// Layout summary window: the list control and its column widths.
#include "CSumInfoDlg.h"
#include "settings/MessageTexts.h"

#include "DialogTexts.h"
#include "platform/qt/TextIds.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace plaquet {

namespace {
// Header text ids in column order: piece, left, right and total.
constexpr int kHeaderTexts[4] = {textid::kSummaryPiece, textid::kSummaryLeft,
                                textid::kSummaryRight, textid::kSummaryTotal};
}

// The summary is built once, here; later changes to the project do not appear in the list.
CSumInfoDlg::CSumInfoDlg(const Project& project, const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mEntries(buildSummary(project)) {
    resize(640, 420);
    mList = new QTableWidget(0, 4);
    mList->setObjectName("1012");
    mList->setShowGrid(true);
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mList->verticalHeader()->hide();
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont bold = mList->font();
    bold.setPixelSize(20);
    bold.setWeight(QFont::DemiBold);
    mList->setFont(bold);
    QStringList headers;
    for (int id : kHeaderTexts)
        headers << QString::fromStdString(texts.text(id));
    mList->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < 4; ++c)
        mList->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The entry formed last comes first.
    for (const SummaryEntry& e : mEntries) {
        // Each entry is inserted at row 0, which reverses the order: entries A, B, C show as C, B,
        // A.
        mList->insertRow(0);
        // summaryRow gives one string per column, indexed 0 to 3.
        const auto row = summaryRow(e);
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(row[c]));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            mList->setItem(0, c, item);
        }
    }

    auto* box = new QVBoxLayout(this);
    box->addWidget(mList);
    mButtons = new QDialogButtonBox;
    setTextId(mButtons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(mButtons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    box->addWidget(mButtons);
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The OK/Cancel box is shown only when there are no entries.
    mButtons->setVisible(mEntries.empty());
    applyTexts(this, 154, languageText(texts));
    // The viewport gets its final width only after layout, so its resize events trigger a refit.
    mList->viewport()->installEventFilter(this);
    fitColumns();
}

// Each column takes the larger of two widths: one from summaryColumnWidths, measured in a fixed
// font against the viewport width, and one that the table's own font needs.
void CSumInfoDlg::fitColumns() {
    // The measuring font is independent of the list's 20-pixel demibold font, which is why the
    // content widths below are also applied.
    QFont measureFont(QStringLiteral("Microsoft Sans Serif"));
    measureFont.setPointSizeF(13.5);
    const QFontMetrics fm(measureFont);
    std::array<std::string, 4> headers;
    for (int c = 0; c < 4; ++c)
        headers[c] = mList->horizontalHeaderItem(c)->text().toStdString();
    const auto widths = summaryColumnWidths(
        mEntries, headers,
        [&](const std::string& s) { return fm.horizontalAdvance(QString::fromStdString(s)); },
        mList->viewport()->width());
    // What the texts need in the list's own font, padding included: a name
    // is never cut short by a width measured in another font (the counts
    // columns keep one width among them).
    mList->resizeColumnsToContents();
    // The three count columns share the widest of their content widths: 60, 75 and 70 give 75 for
    // each.
    const int counts =
        std::max({mList->columnWidth(1), mList->columnWidth(2), mList->columnWidth(3)});
    const std::array<int, 4> needed{mList->columnWidth(0), counts, counts, counts};
    for (int c = 0; c < 4; ++c)
        mList->setColumnWidth(c, std::max(widths[c], needed[c]));
}

bool CSumInfoDlg::eventFilter(QObject* watched, QEvent* event) {
    // The client width is known once the list has been laid out.
    if (watched == mList->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The filter never consumes an event; every event continues to the base handler.
    return QDialog::eventFilter(watched, event);
}

void CSumInfoDlg::keyReleaseEvent(QKeyEvent* event) {
    // F5 closes the window when the key is released; other keys get the default handling.
    if (event->key() == Qt::Key_F5) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

} // namespace plaquet
