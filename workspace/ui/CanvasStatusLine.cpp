// The canvas's status line: one line of text in a band along its bottom
// edge, below the working area (a fit leaves the band free of it).
#include "workspace/ui/CITSViewDlg.h"

#include <QFontMetrics>
#include <QPainter>

namespace plaquet {

namespace {
constexpr int kPad = 4;

QFont statusFont(QFont font) {
    font.setPixelSize(14);
    return font;
}
} // namespace

int CITSViewDlg::statusBandHeight() {
    return QFontMetrics(statusFont(QFont())).height() + 2 * kPad;
}

void CITSViewDlg::drawStatusLine(QPainter& painter) {
    if (mStatusText.isEmpty())
        return;
    painter.save();
    const QFont font = statusFont(painter.font());
    painter.setFont(font);
    const QFontMetrics fm(font);
    const int bandHeight = fm.height() + 2 * kPad;
    const QRect band(0, height() - bandHeight, width(), bandHeight);
    painter.fillRect(band, QColor(255, 255, 255, 210));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(band.adjusted(2 * kPad, 0, -2 * kPad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     mStatusText);
    painter.restore();
}

} // namespace plaquet
