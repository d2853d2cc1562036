// A rectangle filled with one colour; releasing the left button inside it
// opens the colour dialog, and a chosen colour replaces the shown one.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

namespace plaquet {

class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    /// Windows RGB value (red in the low byte).
    uint32_t colour() const { return mColour; }
    void setColour(uint32_t ref);

    /// Asks the operator for a colour starting from `initial`; empty when the
    /// colour dialog was cancelled. The system colour dialog unless replaced
    /// (tests replace it).
    static std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooser;

signals:
    void colourChanged(uint32_t ref);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint32_t mColour = 0;
};

} // namespace plaquet
