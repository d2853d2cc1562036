// Rigid moves of pieces in millimetres: translation, rotation and mirroring
// of every segment end point, with the contour boxes kept true.
#pragma once

#include "model/OutlineRecords.h"
#include "model/RingOperations.h"

namespace plaquet {

void translatePiece(PieceNode& piece, double dxMm, double dyMm);
/// Turns by `radians` about (cx, cy) (x' = cx + cos a (x - cx) - sin a (y - cy)).
void rotatePiece(PieceNode& piece, double radians, double cx, double cy);
/// Left to right about x = axisX (x' = 2 axisX - x).
void mirrorPieceX(PieceNode& piece, double axisX);
/// Top to bottom about y = axisY.
void mirrorPieceY(PieceNode& piece, double axisY);
/// The box over every segment end point (contour boxes are refreshed too).
Bounds boundsOf(const PieceNode& piece);

} // namespace plaquet
