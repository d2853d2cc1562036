// The polygon runs of one layer of a filled piece in projector pixels:
// collected from the traced contours, with the stray first point of a run
// dropped, the seam of each contour joined, and long runs thinned for filling.
#pragma once

#include "projection/core/ProjectorMap.h"

#include <cstdint>
#include <vector>

namespace plaquet {

using PixelRun = std::vector<ProjectorPx>;

struct FillBatch {
    std::vector<PixelRun> runs;
    uint32_t penColor = 0; ///< Windows RGB
    int penWidth = 1;
    uint32_t fillColor = 0;
};

/// A trace sink that builds the runs of one contour at a time: a sample that
/// starts a stroke begins a run, a joined sample is appended unless it repeats
/// the last pixel. `endContour` tidies the contour's runs and moves them into
/// `runs`.
class FillRunCollector {
public:
    void point(ProjectorPx p, bool newStroke) {
        if (mCount + 1 >= mPoints.size())
            mPoints.resize(2 * mPoints.size() + 256);
        if (newStroke || mStarts.empty()) {
            mStarts.push_back(mCount);
            mPoints[mCount++] = p;
            return;
        }
        // Written, then counted only when it moves on: whether it repeats the
        // pixel is known late, and a wrong guess at it in a branch would
        // stall the mapping of the samples after it.
        const ProjectorPx last = mPoints[mCount - 1];
        mPoints[mCount] = p;
        mCount += ((last.x ^ p.x) | (last.y ^ p.y)) != 0;
    }
    void gap() {}
    /// When the contour's first run starts where its last run ends, the first
    /// run is appended to the last and removed (the seam). Other runs of four
    /// or more points lose their first point when it lies more than 6 px
    /// (x plus y distance) from the second.
    void endContour();

    std::vector<PixelRun> runs;

private:
    // The contour's samples one run after the other, and where each run
    // begins and ends.
    std::vector<ProjectorPx> mPoints;
    size_t mCount = 0;
    std::vector<size_t> mStarts, mEnds;
};

/// The points a run is filled with: runs of 30 or more points keep a point
/// only when it lies more than 1 px (x plus y distance) from the last kept
/// one, and always keep the final point; shorter runs are kept whole.
void thinForFill(const PixelRun& run, std::vector<ProjectorPx>& out);

} // namespace plaquet
