// Synthetic photographs of a hide on the cutting table, with the truth they
// were drawn from: for the detection tests, the benchmark, the companion
// simulator's photograph and the demo. The hide is a smooth random outline
// with holes, scars and stains, on one of three tables, under uneven light
// and camera noise.
#pragma once

#include "leather/core/HideDetector.h"

#include <cstdint>

namespace plaquet::leather {

enum class TableKind {
    DarkFelt,   ///< a dark hide on dark grey felt with a fibrous texture
    WhiteTable, ///< a pale hide on a plain white table
    GridLines,  ///< a tan hide on a light table printed with a 50 mm grid
};

struct SyntheticHideSpec {
    TableKind table = TableKind::DarkFelt;
    int width = 2448, height = 2048;
    ImageRectMm rect{0, 0, 3000, 2510};
    uint32_t seed = 1;
    int holes = 2;  ///< each between 25 and 70 mm across
    int scars = 3;  ///< dark streaks 2 to 5 mm wide inside the hide
    int stains = 2; ///< darker patches inside the hide
    double noiseSigma = 5.0;
    bool unevenLight = true;
    /// The hide's size as a fraction of the rectangle (width, height).
    double sizeFraction = 0.62;
};

struct SyntheticHidePhoto {
    cv::Mat bgr;       ///< 8-bit, 3 channels, top row first
    Hide truth;        ///< millimetres
    cv::Mat truthMask; ///< 8-bit, 255 on hide (holes excluded), photograph pixels
};

SyntheticHidePhoto makeHidePhoto(const SyntheticHideSpec& spec);

/// Draws the hide of `truth` with holes, grain and a shadow-free edge onto
/// `bgr` (a photograph of `rect`), in the colour of `table`'s hide. Used by
/// the companion simulator to lay a hide on its table photograph.
void drawHide(cv::Mat& bgr, const ImageRectMm& rect, const Hide& truth, TableKind table,
              uint32_t seed);

/// A random hide outline with `holes` holes inside, within `area`.
Hide randomHide(const ImageRectMm& area, double sizeFraction, int holes, uint32_t seed);

} // namespace plaquet::leather
