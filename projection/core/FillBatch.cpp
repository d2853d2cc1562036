// Fill runs: collection, seam joining and thinning.
#include "projection/core/FillBatch.h"

#include <cstdlib>

namespace plaquet {

namespace {
int manhattan(ProjectorPx a, ProjectorPx b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}
} // namespace

void FillRunCollector::point(ProjectorPx p, bool newStroke) {
    if (newStroke || mContour.empty()) {
        mContour.push_back({p});
        return;
    }
    PixelRun& run = mContour.back();
    if (run.back() != p)
        run.push_back(p);
}

void FillRunCollector::endContour() {
    for (PixelRun& run : mContour)
        if (run.size() >= 4 && manhattan(run[0], run[1]) > 6)
            run.erase(run.begin());
    if (mContour.size() >= 2 && mContour.front().front() == mContour.back().back()) {
        PixelRun& last = mContour.back();
        const PixelRun& first = mContour.front();
        last.insert(last.end(), first.begin() + 1, first.end());
        mContour.erase(mContour.begin());
    }
    for (PixelRun& run : mContour)
        runs.push_back(std::move(run));
    mContour.clear();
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
