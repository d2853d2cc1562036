// Picture button painting, images and mouse states.
#include "CPicButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace plaquet {

// Draws a tool button from two PNGs chosen by id: the normal image while enabled, the second while
// disabled, centred at 18 or 24 pixels square. Hover, pressed and the owner-set selected state
// only add a highlight behind the image. Each setter either repaints or reapplies the tool tip.
// notify fires when the left button goes down, not on release.
QString CPicButton::imageFolder = QStringLiteral(":/png");

QImage CPicButton::loadPremultiplied(const QString& path) {
    QImage image(path);
    if (image.isNull())
        return {};
    // Blending expects colour already scaled by coverage.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

CPicButton::CPicButton(QWidget* parent) : QAbstractButton(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    applyToolTip();
}

void CPicButton::setImageIds(int normalId, int secondId) {
    mNormalId = normalId;
    mSecondId = secondId;
    // A negative id gives a null image without reading a file; for example, id 7 loads imageFolder
    // + "/7.png".
    auto load = [](int id) {
        return id < 0 ? QImage()
                      : loadPremultiplied(imageFolder + "/" + QString::number(id) + ".png");
    };
    mNormal = load(normalId);
    mSecond = load(secondId);
    // Readiness depends only on the normal image; a missing second image just means nothing is
    // drawn while disabled.
    mImagesReady = !mNormal.isNull();
    update();
}

void CPicButton::setSmall(bool small) {
    mSmall = small;
    update();
}

void CPicButton::setToolTipOn(bool on) {
    mToolTipOn = on;
    applyToolTip();
}

void CPicButton::setToolTipText(const QString& text) {
    mToolTipText = text;
    applyToolTip();
}

void CPicButton::applyToolTip() {
    setToolTip(mToolTipOn ? mToolTipText : QString());
    // Turning the tool tip off also clears the style sheet, not just the text.
    setStyleSheet(mToolTipOn ? QStringLiteral("QToolTip { background-color: rgb(255, 255, 225); "
                                              "color: black; }")
                             : QString());
}

void CPicButton::setSelected(bool selected) {
    mSelected = selected;
    update();
}

void CPicButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    // A disabled button draws the second image and no highlight, whatever its hover or selected
    // state.
    const QImage* image = &mSecond;
    if (isEnabled()) {
        if (mHovered || mSelected) {
            p.fillRect(QRect(1, 1, w - 2, h - 2),
                       mPressed ? QColor(125, 178, 186) : QColor(178, 216, 244));
            p.setPen(QPen(QColor(34, 140, 202), 1));
            // The outline is inset by one pixel at the sides and two at the top and bottom.
            const QPoint corners[] = {{1, 2}, {w - 1, 2}, {w - 1, h - 3}, {1, h - 3}};
            p.drawPolygon(corners, 4);
        }
        image = &mNormal;
    }
    if (image->isNull())
        return;
    const int side = mSmall ? 18 : 24;
    // For example, a 32x32 button at full size draws the image at (4,4), 24 pixels square, since
    // (32-24)/2 = 4.
    QRect target((w - side) / 2, (h - side) / 2, side, side);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, *image);
}

void CPicButton::enterEvent(QEnterEvent*) {
    mHovered = true;
    update();
}

void CPicButton::leaveEvent(QEvent*) {
    mHovered = false;
    update();
}

void CPicButton::mousePressEvent(QMouseEvent* event) {
    // Only a left press on an enabled button shows the pressed look and notifies.
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    mPressed = true;
    update();
    emit notify(this);
}

void CPicButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button's release clears the pressed look.
    if (event->button() != Qt::LeftButton)
        return;
    mPressed = false;
    update();
}

} // namespace plaquet
