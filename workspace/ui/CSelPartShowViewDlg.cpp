// Painting and mouse handling of the display selection preview.
#include "workspace/ui/CSelPartShowViewDlg.h"
#include "settings/MessageTexts.h"

#include "settings/LanguageTable.h"
#include "platform/qt/NarrowText.h"
#include "workspace/core/DisplaySelection.h"
#include "workspace/core/LibraryLabel.h"
#include "workspace/ui/PieceDrawing.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace plaquet {

namespace {

// Grey background; visible pieces' cells are tinted, the others white.
const QColor kBack(200, 200, 200);
const QColor kVisibleFill(230, 230, 255);

QFont previewFont() {
    return QFont(QStringLiteral("Microsoft Sans Serif"), 10);
}

} // namespace

CSelPartShowViewDlg::CSelPartShowViewDlg(DisplaySelection& selection, const LanguageTable& texts,
                                         QWidget* parent)
    : QWidget(parent), mSelection(selection), mTexts(texts) {
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The caption band at the top: font height plus 8 pixels.
int CSelPartShowViewDlg::captionHeight() const {
    return QFontMetrics(previewFont()).height() + 8;
}

int CSelPartShowViewDlg::cellSize() const {
    constexpr int columns = static_cast<int>(DisplaySelection::kColumns);
    constexpr int rows = static_cast<int>(DisplaySelection::kRows);
    // With 8 columns and 3 rows: width 1500 gives (1500 - 90) / 8 = 176 across. Height 700 with a
    // 24-pixel caption gives (700 - 24 - 60) / 3 = 205 down. The smaller, 176, is clamped to 175.
    // Each row's kGapY is the strip that holds the label under the cell.
    const int across = (width() - (columns + 1) * kGapX) / columns;
    const int down = (height() - captionHeight() - rows * kGapY) / rows;
    return std::clamp(std::min(across, down), kMinCell, kCell);
}

QRect CSelPartShowViewDlg::cellRect(int slot) const {
    const int cell = cellSize();
    // Slot 10 with 8 columns is column 2, row 1; with 175-pixel cells x = 10 + 2 * 185 = 380 and y
    // = caption + 195.
    int col = slot % DisplaySelection::kColumns;
    int row = slot / DisplaySelection::kColumns;
    return QRect(kGapX + col * (cell + kGapX), captionHeight() + row * (cell + kGapY), cell, cell);
}

int CSelPartShowViewDlg::listedAt(QPoint at) const {
    // Scans only the current page and stops where the listed pieces end. The result is a listed
    // index, not a drawing piece index.
    for (size_t slot = 0; slot < DisplaySelection::kPerPage; ++slot) {
        size_t index = mSelection.pageStart() + slot;
        if (index >= mSelection.listed().size())
            break;
        if (cellRect(static_cast<int>(slot)).contains(at))
            return static_cast<int>(index);
    }
    return -1;
}

void CSelPartShowViewDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBack);
    QFont font = previewFont();
    painter.setFont(font);
    QFontMetrics fm(font);
    painter.setPen(Qt::black);
    // The page number is shown 1-based, for example "3/5" for page index 2.
    QString caption = QStringLiteral("%1 %2/%3")
                          .arg(QString::fromStdString(mTexts.text(textid::kPage)))
                          .arg(mSelection.page() + 1)
                          .arg(mSelection.pageCount());
    painter.drawText(QRect(kGapX, 4, width() - 2 * kGapX, fm.height()), Qt::AlignLeft, caption);

    const DrawingRecord& drawing = mSelection.drawing();
    for (size_t slot = 0; slot < DisplaySelection::kPerPage; ++slot) {
        size_t index = mSelection.pageStart() + slot;
        if (index >= mSelection.listed().size())
            break;
        size_t p = mSelection.listed()[index];
        const PieceCount& c = drawing.counts[p];
        QRect cell = cellRect(static_cast<int>(slot));
        // visible() takes the drawing piece index p, while toggle in mousePressEvent takes the
        // listed index.
        painter.fillRect(cell, mSelection.visible(p) ? kVisibleFill : QColor(Qt::white));
        const MergedCopy* merged = drawing.mergedCopyOf(p);
        // Inside a margin, below the counts.
        const QRect picture = cell.adjusted(6, fm.height() + 4, -6, -6);
        // A merged copy is drawn in preference to the working piece. A piece with neither gets no
        // thumbnail, only counts and label.
        if (merged)
            drawThumbnail(painter, merged->copy, picture);
        else if (p < drawing.workingPieces.size())
            drawThumbnail(painter, drawing.workingPieces[p], picture);
        painter.setPen(Qt::black);
        QString counts = countsText(c, QStringLiteral("  "));
        painter.drawText(cell.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, counts);
        // The label from name and size is shortened to the cell width, measured with the font in
        // use. It is drawn in the kGapY strip below the cell.
        QString label = QString::fromStdU32String(libraryLabel(
            fromNarrow(c.name()).toStdU32String(), fromNarrow(c.sizeText()).toStdU32String()));
        painter.drawText(QRect(cell.left(), cell.bottom() + 1, cell.width(), kGapY),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdU32String(shortenLabel(
                             label.toStdU32String(), cell.width(), [&fm](const std::u32string& s) {
                                 return fm.horizontalAdvance(QString::fromStdU32String(s));
                             })));
    }
}

void CSelPartShowViewDlg::mousePressEvent(QMouseEvent* event) {
    int index = listedAt(event->position().toPoint());
    if (index < 0)
        return;
    if (event->button() == Qt::LeftButton) {
        mSelection.toggle(static_cast<size_t>(index));
        update();
        emit toggled();
    } else if (event->button() == Qt::RightButton) {
        // The slot is the listed index minus the page start, giving the cell rectangle to place
        // the editor over.
        int slot = index - static_cast<int>(mSelection.pageStart());
        emit quantityEditRequested(index, cellRect(slot));
    }
}

void CSelPartShowViewDlg::wheelEvent(QWheelEvent* event) {
    // The wheel is always accepted so it does not scroll a parent. Up turns back a page, down
    // turns forward; a zero vertical delta turns nothing but still repaints.
    event->accept();
    if (mSelection.pageCount() <= 1)
        return;
    if (event->angleDelta().y() > 0)
        mSelection.previousPage();
    else if (event->angleDelta().y() < 0)
        mSelection.nextPage();
    update();
}

} // namespace plaquet
