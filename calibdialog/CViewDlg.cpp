// Painting, marks and zoom of the calibration image view.
#include "calibdialog/CViewDlg.h"

#include "calibdialog/CSetIndexDlg.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>

// The default asks modally and passes the view's current marks, whose newest entry still has
// number -1.
std::function<std::optional<int>(CViewDlg&)> CViewDlg::askNumber = [](CViewDlg& view) {
    CSetIndexDlg dlg(view.marks(), &view);
    if (dlg.exec() != QDialog::Accepted)
        return std::optional<int>();
    return std::optional<int>(dlg.number());
};

CViewDlg::CViewDlg(QWidget* parent) : QWidget(parent) {
    setObjectName("129");
    setAttribute(Qt::WA_OpaquePaintEvent);  // the whole client is painted
}

// An empty path unloads the picture but keeps mPath, while a missing file also clears it.
void CViewDlg::loadPicture(const std::string& path) {
    mMarks.clear();
    mNumberPending = false;
    mLoaded = false;
    mImage = QImage();
    if (path.empty()) {
        update();
        return;
    }
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) {
        mPath.clear();
        update();
        return;
    }
    mPath = path;
    // The format is forced to BMP whatever the file's extension.
    QImageReader reader(file, "bmp");
    mImage = reader.read();
    if (!mImage.isNull()) {
        mLoaded = true;
        mMap.imageWidth = mImage.width();
        mMap.imageHeight = mImage.height();
        // The fit waits for the paint, where the client size is known.
        mFitPending = true;
    }
    update();
}

void CViewDlg::paintEvent(QPaintEvent*) {
    // Clamping to 1 keeps the mapping's client size from being zero for a collapsed widget.
    mMap.clientWidth = std::max(1, width());
    mMap.clientHeight = std::max(1, height());
    if (mFitPending) {
        mMap.fit();
        mFitPending = false;
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QPoint origin(mMap.screenX(0), mMap.screenY(0));
    const QPoint corner(mMap.screenX(mMap.imageWidth), mMap.screenY(mMap.imageHeight));
    // Image y counts upward, so the screen top comes from the image height and the bottom from row
    // 0.
    const QRect picture = QRect(QPoint(origin.x(), corner.y()), QPoint(corner.x(), origin.y()));
    if (mLoaded) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(picture, mImage);
    }
    p.setPen(QPen(QColor(207, 111, 232), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(picture);
    p.drawText(origin.x() - 30, origin.y() - 15, QStringLiteral("(0,0)"));
    if (!mMarks.empty()) {
        const int arm = mMap.markHalfArm();
        p.setPen(QPen(Qt::red, 2));
        for (const Mark& m : mMarks) {
            p.drawLine(mMap.screenX(m.x - arm), mMap.screenY(m.y), mMap.screenX(m.x + arm),
                       mMap.screenY(m.y));
            p.drawLine(mMap.screenX(m.x), mMap.screenY(m.y - arm), mMap.screenX(m.x),
                       mMap.screenY(m.y + arm));
            if (m.number > 0)
                p.drawText(mMap.screenX(m.x) + 2, mMap.screenY(m.y) + 2 + p.fontMetrics().ascent(),
                           QString::number(m.number));
        }
        // Numbering is queued rather than run here, so the new cross is painted first and the
        // modal dialog never runs inside paintEvent.
        if (mNumberPending) {
            mNumberPending = false;
            QMetaObject::invokeMethod(this, &CViewDlg::numberNewMark, Qt::QueuedConnection);
        }
    }
}

// A click within one arm length of a mark removes the first such mark. Otherwise it adds an
// unnumbered mark, up to nine.
void CViewDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint at = e->position().toPoint();
    const double x = mMap.imageX(at.x());
    const double y = mMap.imageY(at.y());
    const int radius = mMap.markHalfArm();
    for (auto it = mMarks.begin(); it != mMarks.end(); ++it)
        if (std::hypot(it->x - x, it->y - y) < radius) {
            mMarks.erase(it);
            return;
        }
    if (static_cast<int>(mMarks.size()) < kMaxMarks) {
        mMarks.push_back({-1, x, y});
        mNumberPending = true;
    }
}

// The repaint on release shows the change and, for a new mark, starts its numbering.
void CViewDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        update();
}

// A positive vertical wheel delta zooms one way and any other the other way, around the cursor.
void CViewDlg::wheelEvent(QWheelEvent* e) {
    const QPoint at = e->position().toPoint();
    mMap.zoom(at.x(), at.y(), e->angleDelta().y() > 0);
    update();
}

// The QPointer catches a view deleted during the modal question, and the second empty check
// catches marks cleared meanwhile. Cancel removes the newest mark; otherwise it takes the chosen
// number.
void CViewDlg::numberNewMark() {
    if (mMarks.empty())
        return;
    QPointer<CViewDlg> self(this);
    const std::optional<int> n = askNumber(*this);
    if (!self || mMarks.empty())
        return;
    if (n)
        mMarks.back().number = *n;
    else
        mMarks.pop_back();
    update();
}
