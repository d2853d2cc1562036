// The fixed part of a nesting problem; see FreeSpace.h.
#include "nesting/core/FreeSpace.h"

#include "libs/linefunc/ContoursOverlap.h"

#include <algorithm>
#include <cmath>

namespace plaquet::nesting {

namespace {

// The grid cell side is sqrt(w * h / kTargetCells), so the grid over the box holds about this many
// cells; a 3000 by 2000 box gives a side of sqrt(40), about 6.32, and 475 by 317 cells.
constexpr double kTargetCells = 150000;
// Inscribed circles asked of each variant; their centres join the variant's sample points.
constexpr int kCircles = 6;
// Points taken evenly by index along each grown outline and added to its samples.
constexpr int kBoundarySamples = 20;

// Edges count as meeting, so boxes that only touch still pass this filter to the exact contour
// test.
bool boxesMeet(const Box& a, const Box& b) {
    return a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY;
}

Box shifted(const Box& b, double x, double y) {
    return {b.minX + x, b.minY + y, b.maxX + x, b.maxY + y};
}

} // namespace

// Gives one variant per type, foot and distinct rotation; a foot with no quantity or with fewer
// than three outline points gets none, and repeated rotations are kept once.
std::vector<Variant> makeVariants(const NestProblem& problem, double halfGap) {
    std::vector<Variant> out;
    for (int t = 0; t < static_cast<int>(problem.types.size()); ++t) {
        const PieceType& type = problem.types[t];
        for (int f = 0; f < 2; ++f) {
            if (type.quantity[f] <= 0 || type.outline[f].size() < 3)
                continue;
            std::vector<double> turns;
            for (double r : type.rotations)
                if (std::find(turns.begin(), turns.end(), r) == turns.end())
                    turns.push_back(r);
            for (double r : turns) {
                Variant v;
                v.type = t;
                v.foot = static_cast<Foot>(f);
                v.rotation = r;
                v.minQuality = type.minQuality;
                v.outline = rotated(type.outline[f], r);
                v.area = std::fabs(signedArea(v.outline));
                v.outlineBox = boxOf(v.outline);
                if (halfGap > 0) {
                    std::vector<Ring> grown = offsetRing(v.outline, halfGap);
                    // An empty offset drops this rotation of the piece altogether.
                    if (grown.empty())
                        continue;
                    // A grown outline stays one ring; should rounding split
                    // it, the largest part carries the piece.
                    std::sort(grown.begin(), grown.end(), [](const Ring& a, const Ring& b) {
                        return std::fabs(signedArea(a)) > std::fabs(signedArea(b));
                    });
                    v.grown = std::move(grown.front());
                } else {
                    v.grown = v.outline;
                }
                // The box, contour and samples come from the grown outline, while area and
                // outlineBox come from the outline as given.
                v.box = boxOf(v.grown);
                v.contour = PreparedContour(segmentsOf(v.grown));
                v.circles = inscribedCircles(v.grown, kCircles);
                for (const Circle& c : v.circles)
                    v.samples.push_back({c.x, c.y});
                const size_t n = v.grown.size();
                // The index k * n / 20 repeats points on short rings: with n = 8, k = 2 and k = 3
                // both pick point 1.
                for (int k = 0; k < kBoundarySamples && n > 0; ++k)
                    v.samples.push_back(v.grown[(k * n) / kBoundarySamples]);
                out.push_back(std::move(v));
            }
        }
    }
    return out;
}

// A strip is a plain rectangle with no boundary to test; otherwise the region is shrunk and
// obstacles are grown by half the gap, while mFreeArea is measured on the outlines as given.
FreeSpace::FreeSpace(const NestProblem& problem, double stripLength) : mHalf(problem.gap / 2) {
    std::vector<Ring> region, obstacles;
    if (problem.strip) {
        mRect = true;
        mBox = {0, 0, stripLength, problem.stripHeight};
        mFreeArea = stripLength * problem.stripHeight;
    } else {
        region = mHalf > 0 ? offsetRing(problem.region, -mHalf) : std::vector<Ring>{problem.region};
        // mBox becomes the union of the boxes of every ring the shrunk region yields.
        mBox = region.empty() ? Box{0, 0, 0, 0} : boxOf(region.front());
        for (const Ring& r : region) {
            const Box b = boxOf(r);
            mBox = {std::min(mBox.minX, b.minX), std::min(mBox.minY, b.minY),
                    std::max(mBox.maxX, b.maxX), std::max(mBox.maxY, b.maxY)};
            mRegion.emplace_back(segmentsOf(r));
        }
        mFreeArea = uncoveredArea(problem.region, problem.obstacles);
        for (const Ring& o : problem.obstacles) {
            for (Ring& g : mHalf > 0 ? offsetRing(o, mHalf) : std::vector<Ring>{o}) {
                mObstacleBoxes.push_back(boxOf(g));
                mObstacles.emplace_back(segmentsOf(g));
                obstacles.push_back(std::move(g));
            }
        }
    }
    // Zones are grown by half the gap in strip problems too.
    for (const QualityZone& z : problem.zones)
        for (Ring& g : mHalf > 0 ? offsetRing(z.outline, mHalf) : std::vector<Ring>{z.outline})
            mZones.push_back({z.quality, PreparedContour(segmentsOf(g)), boxOf(g)});

    const double w = std::max(mBox.maxX - mBox.minX, 1e-6);
    const double h = std::max(mBox.maxY - mBox.minY, 1e-6);
    mCell = std::max(std::sqrt(w * h / kTargetCells), 1e-3);
    mInvCell = 1 / mCell;
    mCols = std::max(1, static_cast<int>(std::ceil(w * mInvCell)));
    mRows = std::max(1, static_cast<int>(std::ceil(h * mInvCell)));
    // Every cell starts inside; a strip's grid is never reclassified.
    mState.assign(static_cast<size_t>(mCols) * mRows, kInside);
    if (!mRect) {
        // Cells a boundary segment may pass through are edge cells; the rest
        // lie wholly on one side, told by their centre.
        auto markEdges = [&](const Ring& r) {
            for (size_t i = 0, n = r.size(); i < n; ++i) {
                const Pt& a = r[i];
                const Pt& b = r[(i + 1) % n];
                // The column is the remainder and the row the quotient of cellOf's flat index;
                // every cell in the segment's bounding range is marked, so a diagonal segment
                // marks a whole rectangle of cells.
                const int c0 = cellOf(std::min(a.x, b.x), 0) % mCols;
                const int c1 = cellOf(std::max(a.x, b.x), 0) % mCols;
                const int r0 = cellOf(mBox.minX, std::min(a.y, b.y)) / mCols;
                const int r1 = cellOf(mBox.minX, std::max(a.y, b.y)) / mCols;
                for (int rr = r0; rr <= r1; ++rr)
                    for (int cc = c0; cc <= c1; ++cc)
                        mState[static_cast<size_t>(rr) * mCols + cc] = kEdge;
            }
        };
        for (const Ring& r : region)
            markEdges(r);
        for (const Ring& r : obstacles)
            markEdges(r);
        for (int rr = 0; rr < mRows; ++rr)
            for (int cc = 0; cc < mCols; ++cc) {
                uint8_t& s = mState[static_cast<size_t>(rr) * mCols + cc];
                if (s == kEdge)
                    continue;
                const double x = mBox.minX + (cc + 0.5) * mCell, y = mBox.minY + (rr + 0.5) * mCell;
                bool in = false;
                // Toggling over all region rings gives an even-odd rule, so a centre inside a hole
                // ring counts as outside.
                for (const PreparedContour& c : mRegion)
                    in ^= c.containsPoint(x, y);
                // A centre inside any grown obstacle makes the cell outside.
                for (size_t k = 0; in && k < mObstacles.size(); ++k)
                    in = !mObstacles[k].containsPoint(x, y);
                // Cells reaching past the region's box are never wholly inside.
                if (x + mCell / 2 > mBox.maxX || y + mCell / 2 > mBox.maxY)
                    s = in ? kEdge : kOutside;
                else
                    s = in ? kInside : kOutside;
            }
    }
    // A summed-area table of cells that are not inside, with a leading row and column of zeros, so
    // any block of cells is counted with four lookups.
    const size_t stride = static_cast<size_t>(mCols) + 1;
    mNotInside.assign(stride * (mRows + 1), 0);
    for (int r = 0; r < mRows; ++r)
        for (int c = 0; c < mCols; ++c)
            mNotInside[(r + 1) * stride + c + 1] =
                (mState[static_cast<size_t>(r) * mCols + c] != kInside ? 1 : 0) +
                mNotInside[r * stride + c + 1] + mNotInside[(r + 1) * stride + c] -
                mNotInside[r * stride + c];
}

// Both corners must lie inside mBox before their cells are looked up; the block from the first to
// the last cell holds no cell that is not inside exactly when the four corner sums balance.
bool FreeSpace::boxAllInside(const Box& b) const {
    if (b.minX < mBox.minX || b.minY < mBox.minY || b.maxX > mBox.maxX || b.maxY > mBox.maxY)
        return false;
    const int first = cellOf(b.minX, b.minY), last = cellOf(b.maxX, b.maxY);
    const size_t c0 = first % mCols, r0 = first / mCols, c1 = last % mCols + 1,
                 r1 = last / mCols + 1;
    const size_t stride = static_cast<size_t>(mCols) + 1;
    return mNotInside[r1 * stride + c1] + mNotInside[r0 * stride + c0] ==
           mNotInside[r0 * stride + c1] + mNotInside[r1 * stride + c0];
}

// Checks the piece against region, obstacles and zones only, never against other pieces; a box
// lying wholly in inside cells skips the region and obstacle contour tests.
bool FreeSpace::staticFree(const Variant& v, double x, double y) const {
    const Box b = shifted(v.box, x, y);
    if (b.minX < mBox.minX || b.minY < mBox.minY || b.maxX > mBox.maxX || b.maxY > mBox.maxY)
        return false;
    if (!mRect && !boxAllInside(b)) {
        for (const PreparedContour& c : mRegion)
            if (BoundariesTouch(c, v.contour, x, y))
                return false;
        // No contact with the edge: one point tells whether all is inside.
        const Pt& p = v.grown.front();
        bool in = false;
        for (const PreparedContour& c : mRegion)
            in ^= c.containsPoint(p.x + x, p.y + y);
        if (!in)
            return false;
        // Obstacles are tested only where their box meets the piece's box.
        for (size_t k = 0; k < mObstacles.size(); ++k)
            if (boxesMeet(mObstacleBoxes[k], b) && ContoursOverlap(mObstacles[k], v.contour, x, y))
                return false;
    }
    // A zone whose quality is below the variant's minimum must not overlap it; in strip problems
    // this is the only test past the box.
    for (const Zone& z : mZones)
        if (z.quality < v.minQuality && boxesMeet(z.box, b) &&
            ContoursOverlap(z.contour, v.contour, x, y))
            return false;
    return true;
}

} // namespace plaquet::nesting
