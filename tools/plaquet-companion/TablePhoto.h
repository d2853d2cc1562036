// A synthetic photograph of the cutting table, as the camera above it would
// take it: the table seen through a fixed, known perspective, with crosses cut
// at given machine positions. The companion simulator writes it as
// "Image_Read.jpg" when it is asked to cut the calibration crosses, so the
// whole calibration runs without a machine or a camera.
#pragma once

#include "model/LeatherHide.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace plaquet::companion {

struct TableView {
    int widthPx = 2448;   ///< the camera's full frame
    int heightPx = 2048;
    double tableWidthMm = 0, tableHeightMm = 0;
    /// Machine (x, y) in mm to photograph (column, row from the top).
    cv::Matx33d mmToPixel;

    cv::Point2d pixel(double xMm, double yMm) const;
};

/// The known perspective: the table's corners (0, 0), (W, 0), (W, H), (0, H)
/// appear at (8 %, 10 %), (93 %, 6 %), (96 %, 92 %), (5 %, 95 %) of the
/// frame's width and height, machine x to the right and y downwards.
TableView tableView(double tableWidthMm, double tableHeightMm, int widthPx = 2448,
                    int heightPx = 2048);

/// The table implied by nine crosses cut with the same margin on every side:
/// width = smallest + largest x, height = smallest + largest y.
TableView tableViewForCrosses(const std::vector<cv::Point2d>& crossesMm);

/// The photograph (BGR): dark floor, the table's material with a faint
/// 100 mm pattern, a hide lying on it when `hide` has an outline (machine
/// mm), and a black cross of 60 mm arms at each position.
cv::Mat tablePhoto(const TableView& view, const std::vector<cv::Point2d>& crossesMm,
                   const Hide& hide = {});

/// Writes the photograph of `crossesMm` as a JPEG at `path` (through a
/// temporary file renamed over it); an error text, empty on success.
std::string writeTablePhoto(const std::string& path, const std::vector<cv::Point2d>& crossesMm,
                            const Hide& hide = {});

/// A hide with one hole for a table of the given size, clear of its edges.
Hide demoHide(double tableWidthMm, double tableHeightMm);

}  // namespace plaquet::companion
