// Hide detection against synthetic photographs whose truth is known: the
// outline's overlap and distance, every hole found, no false hole.
#include "leather/core/HideDetector.h"
#include "leather/core/SyntheticHide.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace plaquet;
using namespace plaquet::leather;

namespace {

std::vector<cv::Point2f> toPx(const RingMm& ring, const ImageRectMm& r, int cols, int rows) {
    std::vector<cv::Point2f> out;
    for (const PointMm& p : ring)
        out.emplace_back(float((p.x - r.minX) * cols / r.width), float((p.y - r.minY) * rows / r.height));
    return out;
}

cv::Mat rasterise(const Hide& hide, const ImageRectMm& r, int cols, int rows) {
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8U);
    auto fill = [&](const RingMm& ring, int v) {
        std::vector<cv::Point> pts;
        for (const cv::Point2f& p : toPx(ring, r, cols, rows))
            pts.emplace_back(int(std::lround(p.x * 16)), int(std::lround(p.y * 16)));
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{pts}, cv::Scalar(v), cv::LINE_8, 4);
    };
    fill(hide.outline, 255);
    for (const RingMm& h : hide.holes)
        fill(h, 0);
    return m;
}

// Distance in mm from every sample of `a` to the outline `b`.
std::vector<double> distances(const RingMm& a, const RingMm& b) {
    std::vector<cv::Point2f> poly;
    for (const PointMm& p : b)
        poly.emplace_back(float(p.x), float(p.y));
    std::vector<double> d;
    for (size_t i = 0; i < a.size(); ++i) {
        const PointMm& p = a[i];
        const PointMm& q = a[(i + 1) % a.size()];
        for (int k = 0; k < 4; ++k) { // also between vertices
            const double t = k / 4.0;
            const cv::Point2f s(float(p.x + t * (q.x - p.x)), float(p.y + t * (q.y - p.y)));
            d.push_back(std::abs(cv::pointPolygonTest(poly, s, true)));
        }
    }
    return d;
}

struct Accuracy {
    double overlap = 0;      // intersection over union of the hide areas
    double within3mm = 0;    // share of the true outline within 3 mm of the found one
    double worstMm = 0;      // the largest distance either way
    int holesFound = 0, holesMissed = 0, falseHoles = 0;
};

PointMm centroid(const RingMm& r) {
    PointMm c;
    for (const PointMm& p : r) {
        c.x += p.x / double(r.size());
        c.y += p.y / double(r.size());
    }
    return c;
}

Accuracy measure(const SyntheticHidePhoto& photo, const SyntheticHideSpec& spec, const HideDetection& det) {
    Accuracy a;
    const cv::Mat found = rasterise(det.hide, spec.rect, spec.width, spec.height);
    cv::Mat both, either;
    cv::bitwise_and(found, photo.truthMask, both);
    cv::bitwise_or(found, photo.truthMask, either);
    a.overlap = double(cv::countNonZero(both)) / std::max(1, cv::countNonZero(either));
    const auto truthToFound = distances(photo.truth.outline, det.hide.outline);
    const auto foundToTruth = distances(det.hide.outline, photo.truth.outline);
    size_t near = 0;
    for (double d : truthToFound)
        near += d <= 3.0;
    a.within3mm = double(near) / double(truthToFound.size());
    for (double d : truthToFound)
        a.worstMm = std::max(a.worstMm, d);
    for (double d : foundToTruth)
        a.worstMm = std::max(a.worstMm, d);
    std::vector<bool> used(det.hide.holes.size());
    for (const RingMm& t : photo.truth.holes) {
        bool hit = false;
        for (size_t i = 0; i < det.hide.holes.size(); ++i)
            if (!used[i] && ringContains(det.hide.holes[i], centroid(t))) {
                used[i] = hit = true;
                break;
            }
        (hit ? a.holesFound : a.holesMissed)++;
    }
    for (bool u : used)
        a.falseHoles += !u;
    return a;
}

struct Case {
    const char* name;
    TableKind table;
    uint32_t seed;
};

class HideAccuracy : public ::testing::TestWithParam<Case> {};

} // namespace

// Every table, each with two hides: the outline follows the true edge, every
// hole is found and no scar or stain becomes one.
TEST_P(HideAccuracy, OutlineAndHolesMatchTheTruth) {
    SyntheticHideSpec spec;
    spec.table = GetParam().table;
    spec.seed = GetParam().seed;
    spec.holes = 3;
    spec.scars = 4;
    spec.stains = 3;
    const SyntheticHidePhoto photo = makeHidePhoto(spec);
    ASSERT_EQ(photo.truth.holes.size(), 3u);
    const HideDetection det = detectHide(photo.bgr, spec.rect);
    ASSERT_TRUE(det.found) << det.reason;
    const Accuracy a = measure(photo, spec, det);
    RecordProperty("overlap", std::to_string(a.overlap));
    std::printf("%s: overlap %.4f, within 3 mm %.4f, worst %.1f mm, holes %d/%d, false %d, %zu points\n",
                GetParam().name, a.overlap, a.within3mm, a.worstMm, a.holesFound,
                a.holesFound + a.holesMissed, a.falseHoles, det.hide.outline.size());
    EXPECT_GE(a.overlap, 0.985);
    EXPECT_GE(a.within3mm, 0.95);
    EXPECT_LE(a.worstMm, 15.0);
    EXPECT_EQ(a.holesMissed, 0);
    EXPECT_EQ(a.falseHoles, 0);
    EXPECT_NEAR(det.areaMm2, ringArea(photo.truth.outline), 0.02 * ringArea(photo.truth.outline));
}

INSTANTIATE_TEST_SUITE_P(Tables, HideAccuracy,
                         ::testing::Values(Case{"DarkFelt1", TableKind::DarkFelt, 1},
                                           Case{"DarkFelt2", TableKind::DarkFelt, 2},
                                           Case{"WhiteTable1", TableKind::WhiteTable, 3},
                                           Case{"WhiteTable2", TableKind::WhiteTable, 4},
                                           Case{"GridLines1", TableKind::GridLines, 5},
                                           Case{"GridLines2", TableKind::GridLines, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The millimetre rectangle places the outline: the same photograph under a
// shifted rectangle gives the same outline shifted.
TEST(HideDetector, OutlineFollowsTheImageRectangle) {
    SyntheticHideSpec spec;
    spec.table = TableKind::WhiteTable;
    spec.width = 612;
    spec.height = 512;
    spec.holes = 1;
    const SyntheticHidePhoto photo = makeHidePhoto(spec);
    const HideDetection a = detectHide(photo.bgr, spec.rect);
    ImageRectMm moved = spec.rect;
    moved.minX += 150;
    moved.minY -= 40;
    const HideDetection b = detectHide(photo.bgr, moved);
    ASSERT_TRUE(a.found && b.found);
    ASSERT_EQ(a.hide.outline.size(), b.hide.outline.size());
    for (size_t i = 0; i < a.hide.outline.size(); ++i) {
        EXPECT_NEAR(b.hide.outline[i].x - a.hide.outline[i].x, 150, 1e-6);
        EXPECT_NEAR(b.hide.outline[i].y - a.hide.outline[i].y, -40, 1e-6);
    }
    EXPECT_EQ(a.hide.holes.size(), 1u);
}

// An empty table, a blank image and unusable input find no hide and say why.
TEST(HideDetector, NothingFoundIsReported) {
    SyntheticHideSpec spec;
    spec.width = 612;
    spec.height = 512;
    spec.sizeFraction = 0; // no hide drawn
    spec.holes = spec.scars = spec.stains = 0;
    struct Input {
        const char* what;
        cv::Mat image;
        ImageRectMm rect;
    };
    const Input inputs[] = {
        {"empty felt", makeHidePhoto(spec).bgr, spec.rect},
        {"flat grey", cv::Mat(400, 500, CV_8UC3, cv::Scalar(120, 120, 120)), spec.rect},
        {"no pixels", cv::Mat(), spec.rect},
        {"grey scale", cv::Mat(400, 500, CV_8UC1, cv::Scalar(10)), spec.rect},
        {"empty rectangle", cv::Mat(400, 500, CV_8UC3, cv::Scalar(120, 120, 120)), ImageRectMm{0, 0, 0, 100}},
    };
    for (const Input& in : inputs) {
        const HideDetection det = detectHide(in.image, in.rect);
        EXPECT_FALSE(det.found) << in.what;
        EXPECT_FALSE(det.reason.empty()) << in.what;
    }
}

// A rectified photograph shows the floor around the table: given the
// working area, only the table is searched and the hide is still found
// where it lies; without it the floor is taken for table and the whole
// table for a hide.
TEST(HideDetector, WorkingAreaLeavesTheFloorOut) {
    SyntheticHideSpec spec;
    spec.table = TableKind::WhiteTable;
    spec.width = 1224;
    spec.height = 1024;
    spec.holes = 1;
    const SyntheticHidePhoto photo = makeHidePhoto(spec);
    const int pad = 120;
    cv::Mat framed;
    cv::copyMakeBorder(photo.bgr, framed, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(40, 40, 44));
    const double mmPerPx = spec.rect.width / spec.width;
    const ImageRectMm wide{spec.rect.minX - pad * mmPerPx, spec.rect.minY - pad * mmPerPx,
                           spec.rect.width + 2 * pad * mmPerPx, spec.rect.height + 2 * pad * mmPerPx};
    HideDetectOptions options;
    options.tableMm = spec.rect;
    const HideDetection inArea = detectHide(framed, wide, options);
    const HideDetection plain = detectHide(photo.bgr, spec.rect);
    ASSERT_TRUE(inArea.found && plain.found) << inArea.reason << plain.reason;
    // The filters near the area's edge see the floor beyond it: a trace.
    EXPECT_NEAR(inArea.areaMm2, plain.areaMm2, 1e-3 * plain.areaMm2);
    EXPECT_EQ(inArea.hide.holes.size(), 1u);
    const HideDetection whole = detectHide(framed, wide);
    EXPECT_TRUE(!whole.found || whole.areaMm2 > 1.3 * plain.areaMm2);
}
