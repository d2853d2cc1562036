// Fill runs: collection, seam joining and thinning.
#include "projection/core/FillBatch.h"

#include <cstdlib>

namespace plaquet {

namespace {
int manhattan(ProjectorPx a, ProjectorPx b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}
} // namespace

void FillRunCollector::endContour() {
    const size_t n = mStarts.size();
    mEnds.resize(n);
    for (size_t i = 0; i < n; ++i)
        mEnds[i] = i + 1 < n ? mStarts[i + 1] : mCount;
    // The seam is where the contour began: the last run ends on the first
    // run's first point. That point is the contour's start, not a stray, so
    // it is judged before stray points go; a first run whose start went
    // first left two runs closed by chords, and a piece crossing a tile
    // boundary was filled with a wedge cut out of it.
    const bool seam = n >= 2 && mPoints[mStarts[0]] == mPoints[mEnds[n - 1] - 1];
    for (size_t i = seam ? 1 : 0; i < n; ++i)
        if (mEnds[i] - mStarts[i] >= 4 &&
            manhattan(mPoints[mStarts[i]], mPoints[mStarts[i] + 1]) > 6)
            ++mStarts[i];
    for (size_t i = seam ? 1 : 0; i < n; ++i) {
        PixelRun run(mPoints.begin() + mStarts[i], mPoints.begin() + mEnds[i]);
        if (seam && i == n - 1)
            run.insert(run.end(), mPoints.begin() + mStarts[0] + 1, mPoints.begin() + mEnds[0]);
        runs.push_back(std::move(run));
    }
    mStarts.clear();
    mCount = 0;
}

void thinForFill(const PixelRun& run, std::vector<ProjectorPx>& out) {
    out.clear();
    if (run.size() < 30) {
        out.assign(run.begin(), run.end());
        return;
    }
    out.push_back(run.front());
    for (size_t i = 1; i + 1 < run.size(); ++i)
        if (manhattan(run[i], out.back()) > 1)
            out.push_back(run[i]);
    out.push_back(run.back());
}

} // namespace plaquet
