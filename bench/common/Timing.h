// The clock the benchmarks time their own samples with, and the median they
// report.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

namespace plaquet::bench {

/// Processor time of this thread: steadier than wall time on a machine that
/// other jobs share.
inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/// The upper middle sample (0 for none).
inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace plaquet::bench
