// Synthetic hide photographs: table, hide, flaws, light and noise drawn in
// floating point, then rounded to 8 bits.
#include "leather/core/SyntheticHide.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace plaquet::leather {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Outlines are handed to fillPoly as integers scaled by 2^4 = 16, so vertices keep a sixteenth of
// a pixel. toPixels multiplies by this factor, and fillPoly's shift argument divides it back out.
constexpr int kShift = 4; // sub-pixel bits of the drawn outlines

// The grain pair gives the table noise's spread in intensity levels and its blur sigma in pixels,
// as passed to noiseField.
struct Palette {
    cv::Vec3f table, hide, line;
    double tableGrain, tableGrainBlur;
};

Palette paletteOf(TableKind kind) {
    switch (kind) {
    case TableKind::DarkFelt: return {{50, 48, 47}, {34, 47, 68}, {}, 9.0, 0.7};
    case TableKind::WhiteTable: return {{236, 238, 237}, {178, 204, 226}, {}, 1.5, 3.0};
    case TableKind::GridLines: return {{198, 204, 200}, {84, 128, 172}, {92, 98, 94}, 2.5, 1.5};
    }
    // This is reached only for a value outside the enumeration, and every field is then zero.
    return {};
}

// Returns the shortest distance from p to the closed ring. j trails i and starts at the last
// vertex, so the closing edge from the last vertex to the first is included. Each edge's
// projection parameter is clamped to [0, 1] so the nearest point lies on the segment. Squared
// distances are compared, with one square root at the end. Example: for edge (0,0)–(10,0) and p =
// (13,4), t = 1.3 is clamped to 1, the nearest point is (10,0), and the distance is 5.
double distanceToRing(const RingMm& ring, PointMm p) {
    double best = 1e300;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ax = ring[j].x, ay = ring[j].y, bx = ring[i].x, by = ring[i].y;
        const double vx = bx - ax, vy = by - ay;
        const double len2 = vx * vx + vy * vy;
        // A zero-length edge gives t = 0, so its distance is measured to the vertex.
        double t = len2 > 0 ? ((p.x - ax) * vx + (p.y - ay) * vy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = ax + t * vx - p.x, dy = ay + t * vy - p.y;
        best = std::min(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
}

// Inside the hide, at least `margin` mm from its outline and holes.
bool wellInside(const Hide& hide, PointMm p, double margin) {
    if (!ringContains(hide.outline, p) || distanceToRing(hide.outline, p) < margin)
        return false;
    for (const RingMm& h : hide.holes)
        if (ringContains(h, p) || distanceToRing(h, p) < margin)
            return false;
    return true;
}

// Produces pixel coordinates in fillPoly's fixed point. With a 3000 mm rectangle over 2448
// columns, x = 1000.3 mm is 816.24 px, stored as lround(13059.9) = 13060, which is 816.25 px.
std::vector<cv::Point> toPixels(const RingMm& ring, const ImageRectMm& rect, int cols, int rows) {
    std::vector<cv::Point> out;
    out.reserve(ring.size());
    const double sx = cols / rect.width, sy = rows / rect.height;
    for (const PointMm& p : ring)
        out.emplace_back(int(std::lround((p.x - rect.minX) * sx * (1 << kShift))),
                         int(std::lround((p.y - rect.minY) * sy * (1 << kShift))));
    return out;
}

// Makes Gaussian noise of deviation sigma, optionally blurred by `blur` pixels into coarser grain.
// The blurred field is then rescaled so its deviation is sigma again. A field with zero deviation
// is left unscaled.
cv::Mat noiseField(int rows, int cols, double sigma, double blur, cv::RNG& rng) {
    cv::Mat n(rows, cols, CV_32F);
    rng.fill(n, cv::RNG::NORMAL, 0.0, sigma);
    if (blur > 0) {
        cv::GaussianBlur(n, n, cv::Size(0, 0), blur);
        // Blurring lowers the spread; bring it back.
        cv::Scalar mean, dev;
        cv::meanStdDev(n, mean, dev);
        if (dev[0] > 0)
            n *= sigma / dev[0];
    }
    return n;
}

} // namespace

// The same arguments always give the same hide, because every random value comes from gen in a
// fixed order. Reordering the draws changes the hide drawn for a seed.
Hide randomHide(const ImageRectMm& area, double sizeFraction, int holes, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Hide hide;
    // The centre lies between 47 % and 53 % of the area along each axis.
    const double cx = area.minX + area.width * (0.47 + 0.06 * u(gen));
    const double cy = area.minY + area.height * (0.47 + 0.06 * u(gen));
    const double rx = area.width * sizeFraction * 0.5, ry = area.height * sizeFraction * 0.5;
    // A lobed ellipse: the legs and neck of a hide as low harmonics.
    std::array<double, 8> amp{}, phase{};
    // Only harmonics 2 to 7 are used, each with amplitude at most 0.12/sqrt(k). The radius factor
    // therefore stays within 0.86 ± 0.36, about 0.50 to 1.22, and never reaches zero. As a result
    // the outline is star-shaped around the centre and never crosses itself.
    for (int k = 2; k < 8; ++k) {
        amp[size_t(k)] = (0.03 + 0.09 * u(gen)) / std::sqrt(double(k));
        phase[size_t(k)] = 2 * kPi * u(gen);
    }
    // The outline has 900 vertices, one every 0.4°.
    const int n = 900;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        double r = 0.86;
        for (int k = 2; k < 8; ++k)
            r += amp[size_t(k)] * std::cos(k * t + phase[size_t(k)]);
        hide.outline.push_back({cx + rx * r * std::cos(t), cy + ry * r * std::sin(t)});
    }
    // At most 500 candidate centres are tried in all, so fewer than `holes` holes can come back.
    for (int h = 0, tries = 0; h < holes && tries < 500; ++tries) {
        const PointMm c{cx + rx * (1.4 * u(gen) - 0.7), cy + ry * (1.4 * u(gen) - 0.7)};
        // Semi-axis a lies in 12.5–35 mm (25–70 mm across), and b is 60–100 % of a.
        const double a = 12.5 + 22.5 * u(gen), b = a * (0.6 + 0.4 * u(gen));
        // The wobble makes a hole's radius at most 1.1·a. Requiring its centre to lie a + 60 mm
        // inside the hide therefore keeps the hole at least about 56 mm clear of the outline and
        // of holes placed earlier.
        if (!wellInside(hide, c, a + 60))
            continue;
        RingMm ring;
        // Each hole is rotated by up to half a turn and given a three-lobed wobble of up to 10 %
        // of its radius.
        const double turn = kPi * u(gen);
        const double wob = 0.1 * u(gen), wp = 2 * kPi * u(gen);
        for (int i = 0; i < 120; ++i) {
            const double t = 2 * kPi * i / 120;
            const double r = 1 + wob * std::cos(3 * t + wp);
            const double x = a * r * std::cos(t), y = b * r * std::sin(t);
            ring.push_back({c.x + x * std::cos(turn) - y * std::sin(turn),
                            c.y + x * std::sin(turn) + y * std::cos(turn)});
        }
        hide.holes.push_back(std::move(ring));
        ++h;
    }
    return hide;
}

// Only pixels covered by the antialiased alpha are changed; everywhere else `bgr` keeps its own
// content. Blending is done in floating point and saturated back to 8 bits.
void drawHide(cv::Mat& bgr, const ImageRectMm& rect, const Hide& truth, TableKind table,
              uint32_t seed) {
    const int rows = bgr.rows, cols = bgr.cols;
    const Palette pal = paletteOf(table);
    // This seed uses a different multiplier from makeHidePhoto's, in 32-bit unsigned arithmetic
    // that wraps.
    cv::RNG rng(seed * 7919u + 17u);
    cv::Mat alpha8 = cv::Mat::zeros(rows, cols, CV_8U);
    std::vector<std::vector<cv::Point>> outer{toPixels(truth.outline, rect, cols, rows)};
    cv::fillPoly(alpha8, outer, cv::Scalar(255), cv::LINE_AA, kShift);
    // Holes are cleared after the outline is filled; in the reverse order the outline would paint
    // over them.
    for (const RingMm& h : truth.holes) {
        std::vector<std::vector<cv::Point>> hole{toPixels(h, rect, cols, rows)};
        cv::fillPoly(alpha8, hole, cv::Scalar(0), cv::LINE_AA, kShift);
    }
    cv::Mat grain = noiseField(rows, cols, 0.045, 2.5, rng);
    cv::Mat img;
    bgr.convertTo(img, CV_32FC3);
    for (int y = 0; y < rows; ++y) {
        const uchar* a = alpha8.ptr<uchar>(y);
        const float* g = grain.ptr<float>(y);
        cv::Vec3f* p = img.ptr<cv::Vec3f>(y);
        for (int x = 0; x < cols; ++x) {
            if (!a[x])
                continue;
            const float w = a[x] / 255.0f;
            // Partly covered edge pixels mix the photograph with the hide colour in proportion to
            // coverage. The grain scales the hide colour by a deviation of 4.5 %.
            p[x] = p[x] * (1 - w) + pal.hide * (1 + g[x]) * w;
        }
    }
    img.convertTo(bgr, CV_8UC3);
}

// Two generators are used: rng draws the noise fields and gen draws the flaws and light.
// randomHide uses its own generator seeded with spec.seed, so the hide's shape does not depend on
// the flaw, noise or light settings.
SyntheticHidePhoto makeHidePhoto(const SyntheticHideSpec& spec) {
    SyntheticHidePhoto out;
    const int rows = spec.height, cols = spec.width;
    const ImageRectMm& rect = spec.rect;
    const Palette pal = paletteOf(spec.table);
    cv::RNG rng(spec.seed * 2654435761u + 1u);
    std::mt19937 gen(spec.seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // The millimetre scale comes from the width; the horizontal grid lines below use rows /
    // rect.height instead.
    const double pxPerMm = cols / rect.width;

    out.truth = randomHide(rect, spec.sizeFraction, spec.holes, spec.seed);

    // The table.
    cv::Mat tableGrain = noiseField(rows, cols, pal.tableGrain, pal.tableGrainBlur, rng);
    cv::Mat img(rows, cols, CV_32FC3);
    for (int y = 0; y < rows; ++y) {
        const float* g = tableGrain.ptr<float>(y);
        cv::Vec3f* p = img.ptr<cv::Vec3f>(y);
        for (int x = 0; x < cols; ++x)
            p[x] = pal.table + cv::Vec3f(g[x], g[x], g[x]);
    }
    if (spec.table == TableKind::GridLines) {
        const double stepMm = 50.0;
        const int thick = std::max(1, int(std::lround(1.5 * pxPerMm)));
        const cv::Scalar line(pal.line[0], pal.line[1], pal.line[2]);
        // Grid lines sit on machine coordinates that are multiples of 50 mm, the first at
        // ceil(minX / 50)·50. With minX = 0 and width 3000 they fall at 0, 50, …, 2950. At the
        // default 0.816 px/mm, the 1.5 mm thickness rounds to 1 px.
        for (double x = std::ceil(rect.minX / stepMm) * stepMm; x < rect.minX + rect.width; x += stepMm) {
            const int px = int(std::lround((x - rect.minX) * pxPerMm));
            cv::line(img, {px, 0}, {px, rows - 1}, line, thick, cv::LINE_AA);
        }
        for (double y = std::ceil(rect.minY / stepMm) * stepMm; y < rect.minY + rect.height; y += stepMm) {
            const int py = int(std::lround((y - rect.minY) * rows / rect.height));
            cv::line(img, {0, py}, {cols - 1, py}, line, thick, cv::LINE_AA);
        }
    }

    // The hide with its grain, then scars and stains inside it.
    cv::Mat alpha8 = cv::Mat::zeros(rows, cols, CV_8U);
    std::vector<std::vector<cv::Point>> outer{toPixels(out.truth.outline, rect, cols, rows)};
    cv::fillPoly(alpha8, outer, cv::Scalar(255), cv::LINE_AA, kShift);
    // The truth mask is filled without antialiasing, so it holds only 0 and 255, unlike alpha8.
    out.truthMask = cv::Mat::zeros(rows, cols, CV_8U);
    cv::fillPoly(out.truthMask, outer, cv::Scalar(255), cv::LINE_8, kShift);
    for (const RingMm& h : out.truth.holes) {
        std::vector<std::vector<cv::Point>> hole{toPixels(h, rect, cols, rows)};
        cv::fillPoly(alpha8, hole, cv::Scalar(0), cv::LINE_AA, kShift);
        cv::fillPoly(out.truthMask, hole, cv::Scalar(0), cv::LINE_8, kShift);
    }
    // Scars are drawn into this field at 0.5, and the blurred stains are added on top. The sum is
    // capped at 0.7 when it is applied.
    cv::Mat flaw = cv::Mat::zeros(rows, cols, CV_32F); // darkening, 0..1
    const double sx = cols / rect.width, sy = rows / rect.height;
    auto toPx = [&](PointMm p) {
        return cv::Point(int(std::lround((p.x - rect.minX) * sx)), int(std::lround((p.y - rect.minY) * sy)));
    };
    // Makes up to 400 uniform draws over the rectangle. A false result makes the caller skip that
    // flaw.
    auto randomInside = [&](double margin, PointMm& p) {
        for (int tries = 0; tries < 400; ++tries) {
            p = {rect.minX + rect.width * u(gen), rect.minY + rect.height * u(gen)};
            if (wellInside(out.truth, p, margin))
                return true;
        }
        return false;
    };
    // A scar starts at least 80 mm inside the hide and walks up to eight 25 mm steps, turning by
    // at most ±0.25 rad each time. It stops before any step that would come within 20 mm of the
    // outline or a hole.
    for (int s = 0; s < spec.scars; ++s) {
        PointMm p;
        if (!randomInside(80, p))
            continue;
        const double widthMm = 2 + 3 * u(gen);
        double heading = 2 * kPi * u(gen);
        std::vector<cv::Point> path{toPx(p)};
        for (int k = 0; k < 8; ++k) {
            heading += 0.5 * (u(gen) - 0.5);
            const PointMm q{p.x + 25 * std::cos(heading), p.y + 25 * std::sin(heading)};
            if (!wellInside(out.truth, q, 20))
                break;
            p = q;
            path.push_back(toPx(p));
        }
        cv::polylines(flaw, path, false, cv::Scalar(0.5), std::max(1, int(std::lround(widthMm * sx))),
                      cv::LINE_AA);
    }
    cv::Mat stains = cv::Mat::zeros(rows, cols, CV_32F);
    for (int s = 0; s < spec.stains; ++s) {
        PointMm p;
        if (!randomInside(90, p))
            continue;
        const double a = 30 + 40 * u(gen), b = a * (0.5 + 0.5 * u(gen));
        // Semi-axes are 30–70 mm, with the second 50–100 % of the first, converted with sx and sy.
        // The angle is in degrees, from 0 to 180.
        cv::ellipse(stains, toPx(p), cv::Size(int(a * sx), int(b * sy)), 180 * u(gen), 0, 360,
                    cv::Scalar(0.3), cv::FILLED, cv::LINE_AA);
    }
    // The blur softens stain edges with a sigma of 6 mm expressed in pixels.
    cv::GaussianBlur(stains, stains, cv::Size(0, 0), 6.0 * sx);
    flaw += stains;
    cv::Mat grain = noiseField(rows, cols, 0.045, 2.5, rng);

    // Light: brighter towards one side and falling off towards the corners.
    const double gx = spec.unevenLight ? 0.18 * (u(gen) - 0.5) * 2 : 0;
    const double gy = spec.unevenLight ? 0.12 * (u(gen) - 0.5) * 2 : 0;
    const double fall = spec.unevenLight ? 0.22 : 0;
    for (int y = 0; y < rows; ++y) {
        const uchar* a = alpha8.ptr<uchar>(y);
        const float* g = grain.ptr<float>(y);
        const float* f = flaw.ptr<float>(y);
        cv::Vec3f* p = img.ptr<cv::Vec3f>(y);
        const double ny = 2.0 * y / (rows - 1) - 1.0;
        for (int x = 0; x < cols; ++x) {
            if (a[x]) {
                const float w = a[x] / 255.0f;
                // Darkening is capped at 0.7, so a flawed spot keeps at least 30 % of its
                // brightness.
                const float dark = 1.0f - std::min(0.7f, f[x]);
                p[x] = p[x] * (1 - w) + pal.hide * ((1 + g[x]) * dark * w);
            }
            const double nx = 2.0 * x / (cols - 1) - 1.0;
            const double light = 1.0 + gx * nx + gy * ny - fall * 0.5 * (nx * nx + ny * ny);
            p[x] *= float(light);
        }
    }
    // Camera noise is added after the light, so its spread is the same across the whole
    // photograph.
    if (spec.noiseSigma > 0) {
        cv::Mat noise(rows, cols, CV_32FC3);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, spec.noiseSigma);
        img += noise;
    }
    // convertTo rounds each value and saturates it to 0–255.
    img.convertTo(out.bgr, CV_8UC3);
    return out;
}

} // namespace plaquet::leather
