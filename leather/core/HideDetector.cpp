// Hide detection: the table is learnt from the photograph's edge band (its
// colour as a smooth surface over the photograph, so uneven light is
// followed, and its fine texture), every pixel is scored by how far it lies
// from that table, and the scored mask is cleaned, reduced to its largest
// region and traced.
#include "leather/core/HideDetector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace plaquet::leather {

namespace {

// Work on a reduced photograph whose pixel is no coarser than this; the
// table's grid lines and the noise disappear in its median, the hide's edge
// does not.
constexpr int kMaxWorkWidth = 1300;

// Quadratic surface c0 + c1 x + c2 y + c3 x² + c4 xy + c5 y² over
// coordinates scaled to [-1, 1].
using Surface = std::array<double, 6>;

struct Sample {
    float x, y;
    std::array<float, 4> f; // L, a, b, texture
};

double evalSurface(const Surface& s, double x, double y) {
    return s[0] + s[1] * x + s[2] * y + s[3] * x * x + s[4] * x * y + s[5] * y * y;
}

Surface fitSurface(const std::vector<const Sample*>& samples, int channel) {
    Surface out{};
    if (samples.size() < 12) {
        double sum = 0;
        for (const Sample* s : samples)
            sum += s->f[size_t(channel)];
        out[0] = samples.empty() ? 0 : sum / double(samples.size());
        return out;
    }
    cv::Mat a(int(samples.size()), 6, CV_64F), b(int(samples.size()), 1, CV_64F);
    for (int i = 0; i < int(samples.size()); ++i) {
        const Sample& s = *samples[size_t(i)];
        double* r = a.ptr<double>(i);
        r[0] = 1;
        r[1] = s.x;
        r[2] = s.y;
        r[3] = double(s.x) * s.x;
        r[4] = double(s.x) * s.y;
        r[5] = double(s.y) * s.y;
        b.at<double>(i) = s.f[size_t(channel)];
    }
    cv::Mat c;
    if (!cv::solve(a, b, c, cv::DECOMP_NORMAL | cv::DECOMP_CHOLESKY))
        cv::solve(a, b, c, cv::DECOMP_SVD);
    for (int k = 0; k < 6; ++k)
        out[size_t(k)] = c.at<double>(k);
    return out;
}

double median(std::vector<double>& v) {
    if (v.empty())
        return 0;
    auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// The table's model: a surface per colour channel, a level for texture, and
// the robust spread of each feature around it.
struct TableModel {
    std::array<Surface, 3> colour{};
    double texture = 0;
    std::array<double, 4> sigma{1, 1, 1, 1};
};

TableModel fitTable(const std::vector<const Sample*>& samples) {
    TableModel m;
    for (int c = 0; c < 3; ++c)
        m.colour[size_t(c)] = fitSurface(samples, c);
    std::vector<double> t;
    t.reserve(samples.size());
    for (const Sample* s : samples)
        t.push_back(s->f[3]);
    m.texture = median(t);
    // Spreads from the median absolute residual; floors keep a flat,
    // noiseless table from making every faint shade a hide.
    static constexpr std::array<double, 4> kFloor{2.5, 1.2, 1.2, 1.0};
    for (int c = 0; c < 4; ++c) {
        std::vector<double> r;
        r.reserve(samples.size());
        for (const Sample* s : samples) {
            const double model = c < 3 ? evalSurface(m.colour[size_t(c)], s->x, s->y) : m.texture;
            r.push_back(std::abs(s->f[size_t(c)] - model));
        }
        m.sigma[size_t(c)] = std::max(kFloor[size_t(c)], 1.4826 * median(r));
    }
    return m;
}

double scoreOf(const TableModel& m, const std::array<float, 4>& f, double x, double y) {
    double d2 = 0;
    for (int c = 0; c < 3; ++c) {
        const double r = (f[size_t(c)] - evalSurface(m.colour[size_t(c)], x, y)) / m.sigma[size_t(c)];
        d2 += r * r;
    }
    const double rt = (f[3] - m.texture) / m.sigma[3];
    return std::sqrt(d2 + rt * rt);
}

cv::Mat disc(int radius) {
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
}

// A traced contour of the work image as a ring in full-photograph pixels:
// pixel centres, the staircase smoothed, then simplified to one pixel.
std::vector<cv::Point2f> toPhotoPixels(const std::vector<cv::Point>& contour, int factor) {
    const size_t n = contour.size();
    std::vector<cv::Point2f> smooth(n);
    for (size_t i = 0; i < n; ++i) {
        const cv::Point& a = contour[(i + n - 1) % n];
        const cv::Point& b = contour[i];
        const cv::Point& c = contour[(i + 1) % n];
        smooth[i] = cv::Point2f((float(a.x + 2 * b.x + c.x) * 0.25f + 0.5f) * float(factor),
                                (float(a.y + 2 * b.y + c.y) * 0.25f + 0.5f) * float(factor));
    }
    std::vector<cv::Point2f> out;
    cv::approxPolyDP(smooth, out, 1.0, true);
    return out;
}

RingMm toMm(const std::vector<cv::Point2f>& px, const ImageRectMm& rect, int cols, int rows) {
    RingMm ring;
    ring.reserve(px.size());
    const double sx = rect.width / cols, sy = rect.height / rows;
    for (const cv::Point2f& p : px)
        ring.push_back({rect.minX + p.x * sx, rect.minY + p.y * sy});
    return ring;
}

} // namespace

HideDetection detectHide(const cv::Mat& bgr, const ImageRectMm& rect,
                         const HideDetectOptions& options) {
    HideDetection out;
    if (bgr.empty() || bgr.type() != CV_8UC3 || bgr.cols < 16 || bgr.rows < 16) {
        out.reason = "the photograph is not an 8-bit colour image of at least 16 x 16 pixels";
        return out;
    }
    if (!(rect.width > 0) || !(rect.height > 0) || !std::isfinite(rect.minX) ||
        !std::isfinite(rect.minY) || !std::isfinite(rect.width) || !std::isfinite(rect.height)) {
        out.reason = "the photograph's millimetre rectangle is empty";
        return out;
    }
    if (options.tableMm.width > 0 && options.tableMm.height > 0) {
        // The part of the photograph over the working area, with its own
        // millimetre rectangle (whole pixels, so the scale is unchanged).
        const double sx = bgr.cols / rect.width, sy = bgr.rows / rect.height;
        const auto clampCol = [&](double v) { return std::clamp(int(std::lround(v)), 0, bgr.cols); };
        const auto clampRow = [&](double v) { return std::clamp(int(std::lround(v)), 0, bgr.rows); };
        const int c0 = clampCol((options.tableMm.minX - rect.minX) * sx);
        const int c1 = clampCol((options.tableMm.minX + options.tableMm.width - rect.minX) * sx);
        const int r0 = clampRow((options.tableMm.minY - rect.minY) * sy);
        const int r1 = clampRow((options.tableMm.minY + options.tableMm.height - rect.minY) * sy);
        if (c1 - c0 < 16 || r1 - r0 < 16) {
            out.reason = "the working area lies outside the photograph";
            return out;
        }
        HideDetectOptions whole = options;
        whole.tableMm = {};
        const ImageRectMm part{rect.minX + c0 / sx, rect.minY + r0 / sy, (c1 - c0) / sx, (r1 - r0) / sy};
        return detectHide(bgr(cv::Rect(c0, r0, c1 - c0, r1 - r0)), part, whole);
    }
    const int factor = std::max(1, (bgr.cols + kMaxWorkWidth - 1) / kMaxWorkWidth);
    cv::Mat work;
    if (factor > 1)
        cv::resize(bgr, work, cv::Size(bgr.cols / factor, bgr.rows / factor), 0, 0, cv::INTER_AREA);
    else
        work = bgr;
    const int cols = work.cols, rows = work.rows;
    const double pxMm = rect.width / bgr.cols * factor; // work pixel, mm (x)
    const double pxMmY = rect.height / bgr.rows * factor;

    cv::Mat med, lab, grey, greyMed, texture;
    cv::medianBlur(work, med, 5);
    cv::cvtColor(med, lab, cv::COLOR_BGR2Lab);
    cv::cvtColor(work, grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(med, greyMed, cv::COLOR_BGR2GRAY);
    cv::absdiff(grey, greyMed, texture);
    cv::blur(texture, texture, cv::Size(7, 7));

    // Samples on a sparse grid, with coordinates scaled to [-1, 1].
    const int step = std::max(2, std::min(cols, rows) / 160);
    std::vector<Sample> samples;
    std::vector<char> inBand;
    const int band = std::max(3, std::min(cols, rows) / 25);
    for (int y = step / 2; y < rows; y += step) {
        const cv::Vec3b* l = lab.ptr<cv::Vec3b>(y);
        const uchar* t = texture.ptr<uchar>(y);
        for (int x = step / 2; x < cols; x += step) {
            Sample s;
            s.x = float(2.0 * x / (cols - 1) - 1.0);
            s.y = float(2.0 * y / (rows - 1) - 1.0);
            s.f = {float(l[x][0]), float(l[x][1]), float(l[x][2]), float(t[x])};
            samples.push_back(s);
            inBand.push_back(x < band || y < band || x >= cols - band || y >= rows - band);
        }
    }

    // The edge band is mostly table; two refits on what the last model
    // calls table drop the hide where it reaches into the band and follow
    // the light over the whole photograph.
    std::vector<const Sample*> table;
    for (size_t i = 0; i < samples.size(); ++i)
        if (inBand[i])
            table.push_back(&samples[i]);
    TableModel model = fitTable(table);
    for (int round = 0; round < 3; ++round) {
        std::vector<const Sample*> next;
        const double keep = round == 0 ? 4.0 : 3.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            if ((round == 0 && !inBand[i]))
                continue;
            if (scoreOf(model, s.f, s.x, s.y) < keep)
                next.push_back(&s);
        }
        if (next.size() < 50)
            break;
        model = fitTable(next);
        if (round == 0) {
            // Now the whole photograph: samples the band's model calls table.
            next.clear();
            for (const Sample& s : samples)
                if (scoreOf(model, s.f, s.x, s.y) < 3.0)
                    next.push_back(&s);
            if (next.size() >= 50)
                model = fitTable(next);
        }
    }

    // The score of every work pixel. The threshold sits halfway between the
    // table and the typical hide pixel, so the edge lands where the mix of
    // the two is even.
    cv::Mat score(rows, cols, CV_32F);
    {
        std::array<std::vector<double>, 3> colX;
        for (int c = 0; c < 3; ++c)
            colX[size_t(c)].resize(size_t(cols));
        for (int y = 0; y < rows; ++y) {
            const double ny = 2.0 * y / (rows - 1) - 1.0;
            // Per row the surfaces are quadratics in x.
            std::array<std::array<double, 3>, 3> q;
            for (int c = 0; c < 3; ++c) {
                const Surface& s = model.colour[size_t(c)];
                q[size_t(c)] = {s[0] + s[2] * ny + s[5] * ny * ny, s[1] + s[4] * ny, s[3]};
            }
            const cv::Vec3b* l = lab.ptr<cv::Vec3b>(y);
            const uchar* t = texture.ptr<uchar>(y);
            float* out = score.ptr<float>(y);
            for (int x = 0; x < cols; ++x) {
                const double nx = 2.0 * x / (cols - 1) - 1.0;
                double d2 = 0;
                for (int c = 0; c < 3; ++c) {
                    const auto& k = q[size_t(c)];
                    const double r = (l[x][c] - (k[0] + nx * (k[1] + nx * k[2]))) / model.sigma[size_t(c)];
                    d2 += r * r;
                }
                const double rt = (t[x] - model.texture) / model.sigma[3];
                out[x] = float(std::sqrt(d2 + rt * rt));
            }
        }
    }
    std::vector<double> far;
    for (int y = step / 2; y < rows; y += step) {
        const float* s = score.ptr<float>(y);
        for (int x = step / 2; x < cols; x += step)
            if (s[x] > 8.0f)
                far.push_back(s[x]);
    }
    if (far.size() < 20) {
        out.reason = "nothing on the photograph stands out from the table";
        return out;
    }
    const double threshold = std::max(5.0, 0.5 * median(far));
    cv::Mat mask;
    cv::threshold(score, mask, threshold, 255, cv::THRESH_BINARY);
    mask.convertTo(mask, CV_8U);

    // Scars and stains narrower than about 12 mm close up; thin runs along
    // the table's lines and specks of noise open away.
    const double px = std::max(1e-9, std::min(pxMm, pxMmY));
    const int closeR = std::max(1, int(std::lround(6.0 / px)));
    const int openR = std::max(1, int(std::lround(4.0 / px)));
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, disc(closeR), cv::Point(-1, -1), 1,
                     cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, disc(openR));

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> tree;
    cv::findContours(mask, contours, tree, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    int best = -1;
    double bestArea = 0;
    for (int i = 0; i < int(contours.size()); ++i) {
        if (tree[size_t(i)][3] >= 0)
            continue;
        const double a = cv::contourArea(contours[size_t(i)]);
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    if (best < 0 || bestArea * pxMm * pxMmY < options.minHideAreaMm2) {
        out.reason = "no region on the photograph is large enough to be a hide";
        return out;
    }
    out.hide.outline = toMm(toPhotoPixels(contours[size_t(best)], factor), rect, bgr.cols, bgr.rows);
    for (int h = tree[size_t(best)][2]; h >= 0; h = tree[size_t(h)][0]) {
        const double a = cv::contourArea(contours[size_t(h)]) * pxMm * pxMmY;
        if (a < options.minHoleAreaMm2)
            continue;
        RingMm ring = toMm(toPhotoPixels(contours[size_t(h)], factor), rect, bgr.cols, bgr.rows);
        if (ring.size() >= 3)
            out.hide.holes.push_back(std::move(ring));
    }
    out.areaMm2 = ringArea(out.hide.outline);
    for (const RingMm& h : out.hide.holes)
        out.holesAreaMm2 += ringArea(h);
    out.found = true;
    return out;
}

} // namespace plaquet::leather
