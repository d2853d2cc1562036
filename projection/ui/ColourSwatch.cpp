// Colour swatch painting and the colour dialog behind it.
#include "ColourSwatch.h"

#include "ColorRef.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace plaquet {

// The chooser is static, so replacing it changes every swatch at once; the default maps the
// invalid colour that QColorDialog::getColor returns on cancel to an empty result.
std::function<std::optional<QColor>(const QColor&, QWidget*)> ColourSwatch::chooser =
    [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
    QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
};

ColourSwatch::ColourSwatch(QWidget* parent) : QWidget(parent) {
    setMinimumSize(40, 20);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setColour(uint32_t ref) {
    // Only the low 24 bits are kept, so colour() never carries a top byte: 0xFF123456 is stored as
    // 0x123456.
    mColour = ref & 0xFFFFFF;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colorFromRef(mColour));
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the widget, after the press was dragged off it, opens no dialog.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (std::optional<QColor> c = chooser(colorFromRef(mColour), this)) {
        setColour(refFromColor(*c));
        // Emitted only for a colour chosen in the dialog, never by setColour, and with the already
        // masked value.
        emit colourChanged(mColour);
    }
}

} // namespace plaquet
