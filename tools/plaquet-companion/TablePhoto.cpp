// Rendering of the synthetic table photograph.
#include "TablePhoto.h"

#include "leather/core/SyntheticHide.h"
#include "platform/AtomicFile.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace plaquet::companion {

cv::Point2d TableView::pixel(double xMm, double yMm) const {
    // The homography works in homogeneous coordinates, so the result is divided by the third
    // component.
    const cv::Vec3d v = mmToPixel * cv::Vec3d(xMm, yMm, 1);
    return {v[0] / v[2], v[1] / v[2]};
}

TableView tableView(double W, double H, int w, int h) {
    TableView v;
    v.widthPx = w;
    v.heightPx = h;
    v.tableWidthMm = W;
    v.tableHeightMm = H;
    // getPerspectiveTransform maps the four table corners in mm to fixed fractions of the frame.
    // With the default 2448 by 2048 frame, corner (0, 0) lands at (195.84, 204.8).
    const cv::Point2f mm[4] = {{0, 0}, {float(W), 0}, {float(W), float(H)}, {0, float(H)}};
    const cv::Point2f px[4] = {{0.08f * w, 0.10f * h},
                               {0.93f * w, 0.06f * h},
                               {0.96f * w, 0.92f * h},
                               {0.05f * w, 0.95f * h}};
    v.mmToPixel = cv::Matx33d(cv::getPerspectiveTransform(mm, px));
    return v;
}

TableView tableViewForCrosses(const std::vector<cv::Point2d>& crosses) {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const auto& c : crosses) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Crosses at x 50, 600 and 1150 give a width of 1200. With no crosses the sums are 0, so the
    // 10 mm floor keeps the table and its transform non-degenerate.
    return tableView(std::max(minX + maxX, 10.0), std::max(minY + maxY, 10.0));
}

Hide demoHide(double W, double H) {
    // The hide area is the central 76 % of the table, leaving 12 % on each side.
    const leather::ImageRectMm area{W * 0.12, H * 0.12, W * 0.76, H * 0.76};
    return leather::randomHide(area, 0.92, 1, 7);
}

cv::Mat tablePhoto(const TableView& view, const std::vector<cv::Point2d>& crosses, const Hide& hide) {
    // The material at 0.5 mm per pixel, then seen through the perspective.
    constexpr double kPxPerMm = 0.5;
    // At 0.5 pixels per millimetre a 1200 mm table is 600 pixels wide. std::max keeps the image at
    // least one pixel.
    const int tw = std::max(1, static_cast<int>(std::lround(view.tableWidthMm * kPxPerMm)));
    const int th = std::max(1, static_cast<int>(std::lround(view.tableHeightMm * kPxPerMm)));
    cv::Mat table(th, tw, CV_8UC3, cv::Scalar(168, 186, 196));
    // Pattern lines are drawn every 100 mm, skipping the table edges.
    for (double x = 100; x < view.tableWidthMm; x += 100)
        cv::line(table, {int(x * kPxPerMm), 0}, {int(x * kPxPerMm), th - 1}, cv::Scalar(150, 168, 180));
    for (double y = 100; y < view.tableHeightMm; y += 100)
        cv::line(table, {0, int(y * kPxPerMm)}, {tw - 1, int(y * kPxPerMm)}, cv::Scalar(150, 168, 180));
    if (!hide.empty())
        leather::drawHide(table, {0, 0, tw / kPxPerMm, th / kPxPerMm}, hide, leather::TableKind::GridLines, 7);
    // scale turns raster pixels back into mm, so mmToPixel * scale maps raster pixels straight
    // into the photograph. BORDER_TRANSPARENT leaves the floor colour wherever the table does not
    // reach.
    const cv::Matx33d scale(1 / kPxPerMm, 0, 0, 0, 1 / kPxPerMm, 0, 0, 0, 1);
    cv::Mat photo(view.heightPx, view.widthPx, CV_8UC3, cv::Scalar(40, 40, 44));
    cv::warpPerspective(table, photo, view.mmToPixel * scale, photo.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    // Crosses drawn in the photograph itself, so their centres are exact.
    constexpr double kArmMm = 30;
    constexpr int kShift = 4;  // sub-pixel end points
    // With kShift 4, coordinates are in sixteenths of a pixel, e.g. 100.3 becomes 1605.
    auto fixed = [](cv::Point2d p) {
        return cv::Point(int(std::lround(p.x * (1 << kShift))), int(std::lround(p.y * (1 << kShift))));
    };
    for (const auto& c : crosses) {
        // Each arm end is projected separately. A homography maps lines to lines, so the projected
        // arms still cross at the projected centre.
        cv::line(photo, fixed(view.pixel(c.x - kArmMm, c.y)), fixed(view.pixel(c.x + kArmMm, c.y)),
                 cv::Scalar(20, 20, 20), 5, cv::LINE_AA, kShift);
        cv::line(photo, fixed(view.pixel(c.x, c.y - kArmMm)), fixed(view.pixel(c.x, c.y + kArmMm)),
                 cv::Scalar(20, 20, 20), 5, cv::LINE_AA, kShift);
    }
    return photo;
}

std::string writeTablePhoto(const std::string& path, const std::vector<cv::Point2d>& crosses,
                            const Hide& hide) {
    std::vector<unsigned char> jpeg;
    try {
        // A failed encode and an OpenCV exception both become error text. On success, the result
        // of the atomic write is returned as it is.
        if (!cv::imencode(".jpg", tablePhoto(tableViewForCrosses(crosses), crosses, hide), jpeg,
                          {cv::IMWRITE_JPEG_QUALITY, 95}))
            return "the photograph could not be encoded";
    } catch (const cv::Exception& e) {
        return e.what();
    }
    return writeFileAtomically(path, std::string(jpeg.begin(), jpeg.end()));
}

}  // namespace plaquet::companion
