// Drawing of outline pieces with QPainter through a canvas view: each layer
// with a pen of its colour, Bezier pairs as curves, the rest as lines.
#pragma once

#include "model/OutlineRecords.h"
#include "model/PieceCount.h"
#include "workspace/core/CanvasView.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace plaquet {

/// A Windows RGB value (red in the low byte) as a colour.
inline QColor colorFromRgb(uint32_t rgb) {
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

/// Box of a piece over all segment end points (nothing is stored).
struct PieceBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};
PieceBox pieceBox(const PieceNode& piece);

/// Draws `piece` moved by (dxMm, dyMm) through `view`. With `penWidth` > 0
/// and a valid `override` colour every layer uses that pen instead of its own.
void drawPiece(QPainter& painter, const PieceNode& piece, const CanvasView& view, double dxMm = 0,
               double dyMm = 0, int penWidth = 1, QColor override = QColor());

/// "completed/planned" of the left foot, and with left/right `gap` and the
/// right foot's.
QString countsText(const PieceCount& count, const QString& gap);

/// Draws `piece` scaled into `cell`, centred along its shorter side and
/// clipped to the cell (the thumbnails of the library and its dialogs).
void drawThumbnail(QPainter& painter, const PieceNode& piece, const QRect& cell);

} // namespace plaquet
