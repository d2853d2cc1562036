// Normalised DLT and small matrix helpers for the calibration core.
#include "calibcore/Homography.h"

#include <opencv2/core.hpp>

#include <cmath>

namespace tarnel {

namespace {

// Singular-value ratios below this count as zero.
constexpr double kRankTolerance = 1e-12;

// Similarity moving the points' centroid to the origin with mean distance
// sqrt(2); empty when all points coincide.
std::optional<Mat3> normaliser(const std::vector<cv::Point2d>& pts) {
    cv::Point2d c(0, 0);
    for (const auto& p : pts)
        c += p;
    c *= 1.0 / static_cast<double>(pts.size());
    double mean = 0;
    for (const auto& p : pts)
        mean += std::hypot(p.x - c.x, p.y - c.y);
    mean /= static_cast<double>(pts.size());
    if (!(mean > 0) || !std::isfinite(mean))
        return std::nullopt;
    const double s = std::sqrt(2.0) / mean;
    return Mat3{s, 0, -s * c.x, 0, s, -s * c.y, 0, 0, 1};
}

}  // namespace

Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}

std::optional<Mat3> invert(const Mat3& m) {
    cv::Matx33d a(m.data());
    cv::Matx33d inv;
    // The ratio of the smallest to the largest singular value.
    const double rcond = cv::invert(a, inv, cv::DECOMP_SVD);
    if (!(rcond > kRankTolerance))
        return std::nullopt;
    Mat3 r;
    for (int i = 0; i < 9; ++i) {
        r[static_cast<size_t>(i)] = inv.val[i];
        if (!std::isfinite(r[static_cast<size_t>(i)]))
            return std::nullopt;
    }
    return r;
}

std::optional<Mat3> estimateProjectiveRowCol(const std::vector<PixelPoint>& from,
                                             const std::vector<PixelPoint>& to) {
    const size_t n = from.size();
    if (n < 4 || to.size() != n)
        return std::nullopt;
    // (row, column) pairs, as the record keeps them.
    std::vector<cv::Point2d> p(n), q(n);
    for (size_t i = 0; i < n; ++i) {
        p[i] = {from[i].row, from[i].col};
        q[i] = {to[i].row, to[i].col};
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(q[i].x) ||
            !std::isfinite(q[i].y))
            return std::nullopt;
    }
    auto tp = normaliser(p);
    auto tq = normaliser(q);
    if (!tp || !tq)
        return std::nullopt;
    auto norm = [](const Mat3& t, const cv::Point2d& v) {
        return cv::Point2d(t[0] * v.x + t[2], t[4] * v.y + t[5]);
    };
    cv::Mat a(static_cast<int>(2 * n), 9, CV_64F, cv::Scalar(0));
    for (size_t i = 0; i < n; ++i) {
        const cv::Point2d s = norm(*tp, p[i]);
        const cv::Point2d d = norm(*tq, q[i]);
        double* r0 = a.ptr<double>(static_cast<int>(2 * i));
        double* r1 = a.ptr<double>(static_cast<int>(2 * i + 1));
        // d x (H s) = 0, two independent rows.
        r0[0] = s.x; r0[1] = s.y; r0[2] = 1;
        r0[6] = -d.x * s.x; r0[7] = -d.x * s.y; r0[8] = -d.x;
        r1[3] = s.x; r1[4] = s.y; r1[5] = 1;
        r1[6] = -d.y * s.x; r1[7] = -d.y * s.y; r1[8] = -d.y;
    }
    cv::Mat w, u, vt;
    cv::SVD::compute(a, w, u, vt, cv::SVD::FULL_UV);
    // A second (near) null vector means the points do not fix the transform.
    if (w.rows < 8 || !(w.at<double>(7) > kRankTolerance * w.at<double>(0)))
        return std::nullopt;
    Mat3 hn;
    for (int i = 0; i < 9; ++i)
        hn[static_cast<size_t>(i)] = vt.at<double>(8, i);
    auto tqInv = invert(*tq);
    if (!tqInv)
        return std::nullopt;
    Mat3 h = multiply(multiply(*tqInv, hn), *tp);
    double scale = h[8];
    if (std::abs(scale) < 1e-12) {
        scale = 0;
        for (double v : h)
            scale += v * v;
        scale = std::sqrt(scale);
    }
    if (!(std::abs(scale) > 0))
        return std::nullopt;
    for (double& v : h) {
        v /= scale;
        if (!std::isfinite(v))
            return std::nullopt;
    }
    return h;
}

Mat3 rowColToXY(const Mat3& h) {
    // P h P with P swapping the first two coordinates.
    return Mat3{h[4], h[3], h[5], h[1], h[0], h[2], h[7], h[6], h[8]};
}

bool apply(const Mat3& m, double x, double y, double& outX, double& outY) {
    const double w = m[6] * x + m[7] * y + m[8];
    if (w == 0 || !std::isfinite(w))
        return false;
    outX = (m[0] * x + m[1] * y + m[2]) / w;
    outY = (m[3] * x + m[4] * y + m[5]) / w;
    return true;
}

}  // namespace tarnel
