// Finds the hide on a rectified photograph of the table: its outer outline
// and its holes (table seen through the hide), in machine millimetres through
// the photograph's millimetre rectangle.
#pragma once

#include "model/LeatherHide.h"

#include <opencv2/core.hpp>

#include <string>

namespace plaquet::leather {

/// The machine rectangle a rectified photograph covers: pixel column 0
/// starts at minX, the last column ends at minX + width (rows likewise).
struct ImageRectMm {
    double minX = 0, minY = 0, width = 0, height = 0;
};

struct HideDetectOptions {
    /// Holes with a smaller enclosed area are ignored (table specks, dust).
    double minHoleAreaMm2 = 150.0;
    /// Regions smaller than this are not a hide.
    double minHideAreaMm2 = 40000.0;
    /// The table's working area (machine mm), when the photograph shows more
    /// than the table: only that part is searched, and the table is learnt
    /// along its edges. Empty (width 0): the whole photograph.
    ImageRectMm tableMm;
};

struct HideDetection {
    bool found = false;
    std::string reason; ///< why nothing was found
    Hide hide;          ///< millimetres
    double areaMm2 = 0;      ///< enclosed by the outline
    double holesAreaMm2 = 0; ///< sum of the holes
};

/// Detects the hide on `bgr` (8-bit, 3 channels, top row first). The table
/// is learnt from a band along the photograph's edge (or the working area's,
/// when given), so the hide must leave most of that band free. Thread-safe;
/// nothing is kept between calls.
HideDetection detectHide(const cv::Mat& bgr, const ImageRectMm& rect,
                         const HideDetectOptions& options = {});

} // namespace plaquet::leather
