// The canvas's status line: one line of text along its bottom edge over a
// light band, so it reads over the photograph and the pieces alike.
#include "workspace/ui/CITSViewDlg.h"

#include <QFontMetrics>
#include <QPainter>

namespace plaquet {

void CITSViewDlg::drawStatusLine(QPainter& painter) {
    if (mStatusText.isEmpty())
        return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    const QFontMetrics fm(font);
    const int pad = 4;
    const QRect band(0, height() - fm.height() - 2 * pad, width(), fm.height() + 2 * pad);
    painter.fillRect(band, QColor(255, 255, 255, 210));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(band.adjusted(2 * pad, 0, -2 * pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     mStatusText);
    painter.restore();
}

} // namespace plaquet
