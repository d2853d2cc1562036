// Area, size ordering and the minimum-area filter of the import.
#include "ImportSorting.h"

#include "settings/CIni.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plaquet {

namespace {

// Shoelace area of the polygon through the segments' end points: the first segment's start, then
// each segment's end, with the last point joined back to the first by the modulo below. A 10 by 10
// square of four segments gives the points (0,0), (10,0), (10,10), (0,10), (0,0), a sum of 200 and
// an area of 100; the repeated closing point only adds a zero term.
double contourArea(const ContourNode& c) {
    if (c.segments.empty())
        return 0;
    std::vector<std::pair<double, double>> pts;
    pts.reserve(c.segments.size() + 1);
    pts.emplace_back(c.segments.front().x0(), c.segments.front().y0());
    for (const auto& s : c.segments)
        pts.emplace_back(s.x1(), s.y1());
    // A single segment gives two points, which enclose nothing.
    if (pts.size() < 3)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        sum += a.first * b.second - b.first * a.second;
    }
    // fabs makes the result the same whichever way the contour winds.
    return std::fabs(sum) / 2;
}

}  // namespace

double pieceArea(const PieceNode& piece) {
    const ContourNode* best = nullptr;
    double bestExtent = -1;
    // The contour with the largest bounding-box width plus height stands in for the whole piece;
    // strict > keeps the first on a tie, and contours without segments are skipped.
    for (const auto& layer : piece.layers) {
        for (const auto& c : layer.contours) {
            if (c.segments.empty())
                continue;
            double minX = c.segments.front().x0(), maxX = minX;
            double minY = c.segments.front().y0(), maxY = minY;
            for (const auto& s : c.segments) {
                for (auto [x, y] : {std::pair{s.x0(), s.y0()}, std::pair{s.x1(), s.y1()}}) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
            double extent = (maxX - minX) + (maxY - minY);
            if (extent > bestExtent) {
                bestExtent = extent;
                best = &c;
            }
        }
    }
    return best ? contourArea(*best) : 0;
}

void sortAndFilterImport(DrawingRecord& record, const ImportSortOptions& options) {
    // With no option on, the record keeps its order and every piece.
    if (!options.sortArea && !options.sortSize && !options.checkArea)
        return;
    // workingPieces and counts are indexed by the same i, so each must hold at least as many
    // entries as pieces.
    const size_t n = record.pieces.size();
    std::vector<double> area(n, 0), size(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (options.sortArea || options.checkArea)
            area[i] = pieceArea(record.workingPieces[i]);
        // A size text that does not parse counts as 0 and so sorts first.
        if (options.sortSize)
            size[i] = CIni::ParseReal(narrowToUtf8(record.counts[i].sizeText()), 0);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Stable sorting keeps import order among equal keys: sizes "38", "36" and an unparsable one
    // give the order 2, 1, 0.
    if (options.sortSize)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return size[a] < size[b]; });
    else if (options.sortArea)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area[a] < area[b]; });

    // The filter applies only if some piece reaches minArea: with minArea 10, areas 5 and 12 drop
    // the first piece, while areas 5 and 8 keep both, so the import is never emptied.
    bool filter = options.checkArea &&
                  std::any_of(area.begin(), area.end(), [&](double a) { return a >= options.minArea; });
    DrawingRecord out;
    out.sourcePath = record.sourcePath;
    for (size_t i : order) {
        if (filter && area[i] < options.minArea)
            continue;
        out.pieces.push_back(std::move(record.pieces[i]));
        out.workingPieces.push_back(std::move(record.workingPieces[i]));
        // Counts are copied while pieces move; the three vectors are then replaced together so
        // they stay index-aligned.
        out.counts.push_back(record.counts[i]);
    }
    record.pieces = std::move(out.pieces);
    record.workingPieces = std::move(out.workingPieces);
    record.counts = std::move(out.counts);
}

}  // namespace plaquet
