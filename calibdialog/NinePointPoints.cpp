// Cross positions and the check of the numbered marks.
#include "calibdialog/NinePointPoints.h"

#include <cmath>

namespace garrow {

// For example, W = 100, H = 60, m = 5 gives (5,55) (50,55) (95,55), (95,30) (50,30) (5,30), (5,5)
// (50,5) (95,5), with both origins 5, step x 45 and step y 25. The negated comparisons also turn
// away NaN.
std::optional<CrossGrid> crossGrid(double W, double H, double m) {
    if (!(W >= 10) || !(H >= 10))
        return std::nullopt;
    CrossGrid g;
    const double xy[9][2] = {{m, H - m},     {W / 2, H - m}, {W - m, H - m},
                             {W - m, H / 2}, {W / 2, H / 2}, {m, H / 2},
                             {m, m},         {W / 2, m},     {W - m, m}};
    for (size_t i = 0; i < 9; ++i) {
        g.points[2 * i] = xy[i][0];
        g.points[2 * i + 1] = xy[i][1];
    }
    g.stepXMm = (W - 2 * m) / 2;
    g.stepYMm = (H - 2 * m) / 2;
    g.originXMm = m;
    g.originYMm = m;
    return g;
}

int validateMarks(std::vector<CalibPoint>& points, int w, int h) {
    std::vector<CalibPoint> out;
    // The marks are gathered number by number, so out[i] holds mark i; two marks sharing a number
    // both land here and push the count past nine.
    for (int i = 0; i < 9; ++i)
        for (const auto& p : points)
            if (p.number == i && p.x > 0 && p.x < w && p.y > 0 && p.y < h)
                out.push_back({i, std::trunc(p.x), std::trunc(h - p.y)});
    if (out.size() != 9)
        return -1;
    // out[3r] to out[3r+2] is row r. The y values now count from the top, so each column's y must
    // grow downwards. On any failure `points` is left as it was.
    for (int r = 0; r < 3; ++r) {
        const auto* row = &out[static_cast<size_t>(3 * r)];
        if (!(row[0].x < row[1].x && row[1].x < row[2].x))
            return -2;
    }
    for (int c = 0; c < 3; ++c) {
        const size_t k = static_cast<size_t>(c);
        if (!(out[k].y < out[k + 3].y && out[k + 3].y < out[k + 6].y))
            return -2;
    }
    points = std::move(out);
    return 1;
}

}  // namespace garrow
