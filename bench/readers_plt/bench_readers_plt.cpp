// PLT reading throughput on a generated ~20 MB plot, with hp2xx reading the
// same file in the same run as the reference; prints MB/s and the ratio.
// `bench_readers_plt --generate FILE` only writes the plot (for
// bench/compare_readers.sh).
#include "PltGenerator.h"
#include "libs/vecreader/VecReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The generated plot text, the temporary file it is written to, and whether hp2xx was found on the
// shell path; main sets all three before any benchmark runs.
std::string gPlot;
fs::path gFile;
bool gHaveHp2xx = false;

// Sums the contour counts over every layer of every piece.
size_t countContours(const plaquet::PieceRing& ring) {
    size_t n = 0;
    for (const auto& p : ring)
        for (const auto& l : p.layers)
            n += l.contours.size();
    return n;
}

// Both sides are timed in CPU seconds (ours: this process; hp2xx: its child
// process), so a busy shared machine skews the ratio less than wall time.
double processCpu() {
    timespec t{};
    // The process CPU clock counts all threads of this process.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double childrenCpu() {
    rusage u{};
    // RUSAGE_CHILDREN covers only children that have been waited for; std::system waits for its
    // child, so each hp2xx run is included once it returns, along with its shell.
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_VecReader(benchmark::State& state) {
    for (auto _ : state) {
        double t0 = processCpu();
        {
            // The inner block destroys the result before the clock is read, so freeing it is
            // counted too.
            auto r = plaquet::vec::readVectorFile(gFile, 0, 1016);
            if (!r.ok())
                state.SkipWithError(r.error.c_str());
            benchmark::DoNotOptimize(r.pieces.data());
        }
        state.SetIterationTime(processCpu() - t0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gPlot.size()));
}

void BM_Hp2xx(benchmark::State& state) {
    if (!gHaveHp2xx) {
        state.SkipWithError("hp2xx not installed");
        return;
    }
    // The file name is single-quoted for the shell, and hp2xx output goes to /dev/null.
    std::string cmd = "hp2xx -q -m gpt -f /dev/null '" + gFile.string() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        double t0 = childrenCpu();
        // A failed run marks the benchmark as errored, but its time is still recorded.
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("hp2xx failed");
        state.SetIterationTime(childrenCpu() - t0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gPlot.size()));
}

// Agreement before timing, on a smaller plot of the same kind: the extent of
// everything drawn must match hp2xx's (true size, fixed window) within 0.05 mm.
bool sameExtentAsHp2xx() {
    // The process id in the name keeps concurrent runs from sharing a file.
    fs::path small = fs::temp_directory_path() / ("plaquet-bench-small-" + std::to_string(getpid()) + ".plt");
    std::ofstream(small, std::ios::binary) << plaquet::bench::generatePlt(400u << 10);
    auto r = plaquet::vec::readVectorFile(small, 0, 1016);
    // The boxes start inverted, so the first point added sets every edge.
    double ours[4] = {1e300, 1e300, -1e300, -1e300}, peer[4] = {1e300, 1e300, -1e300, -1e300};
    auto add = [](double* b, double x, double y) {
        b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
    };
    for (const auto& p : r.pieces)
        for (const auto& l : p.layers)
            for (const auto& c : l.contours)
                add(ours, c.minX(), c.minY()), add(ours, c.maxX(), c.maxY());
    std::string cmd = "hp2xx -q -t -n -m gpt -x -100000 -X 100000 -y -100000 -Y 100000 -f - '" +
                      small.string() + "' 2>/dev/null";
    // If popen fails, peer keeps its ±1e300 starting values and the comparison below returns
    // false.
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char line[256];
        double x, y;
        // Lines starting with # are skipped, and only lines that yield two numbers widen the box.
        while (std::fgets(line, sizeof line, pipe))
            if (line[0] != '#' && std::sscanf(line, "%lf %lf", &x, &y) == 2)
                add(peer, x - 2500, y - 2500);
        pclose(pipe);
    }
    fs::remove(small);
    for (int i = 0; i < 4; ++i)
        if (std::abs(ours[i] - peer[i]) > 0.05)
            return false;
    return true;
}

// Keeps each benchmark's time per iteration so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keys are cut at the second slash: a name such as
    // VecReader/plt20MB/min_time:2.000/manual_time becomes VecReader/plt20MB. A name with one
    // slash is kept whole, because find returns npos.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                seconds[r.benchmark_name().substr(0, r.benchmark_name().find('/', r.benchmark_name().find('/') + 1))] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
        std::ofstream(argv[2], std::ios::binary) << plaquet::bench::generatePlt(20u << 20);
        return 0;
    }
    gPlot = plaquet::bench::generatePlt(20u << 20);
    gFile = fs::temp_directory_path() / ("plaquet-bench-" + std::to_string(getpid()) + ".plt");
    std::ofstream(gFile, std::ios::binary) << gPlot;
    // The shell builtin command -v reports whether hp2xx can be found.
    gHaveHp2xx = std::system("command -v hp2xx >/dev/null 2>&1") == 0;

    // One untimed read first, so a reader failure stops the program before timing and the contour
    // count can be printed.
    auto ours = plaquet::vec::readVectorFile(gFile, 0, 1016);
    if (!ours.ok()) {
        std::fprintf(stderr, "reader failed: %s\n", ours.error.c_str());
        return 1;
    }
    std::printf("plot: %.1f MB, %zu contours read\n", gPlot.size() / 1048576.0, countContours(ours.pieces));
    // The extent check runs only when hp2xx is available; otherwise only the reader is timed.
    if (gHaveHp2xx && !sameExtentAsHp2xx()) {
        std::fprintf(stderr, "hp2xx and the reader disagree on the drawing's extent\n");
        return 1;
    }

    benchmark::RegisterBenchmark("VecReader/plt20MB", BM_VecReader)->Unit(benchmark::kMillisecond)->MinTime(2)->UseManualTime();
    benchmark::RegisterBenchmark("hp2xx/plt20MB", BM_Hp2xx)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fs::remove(gFile);

    double mb = gPlot.size() / 1e6;
    auto ourIt = reporter.seconds.find("VecReader/plt20MB");
    auto refIt = reporter.seconds.find("hp2xx/plt20MB");
    if (ourIt != reporter.seconds.end())
        std::printf("PLT: %.0f MB/s (CPU time)\n", mb / ourIt->second);
    if (ourIt != reporter.seconds.end() && refIt != reporter.seconds.end())
        std::printf("PLT: hp2xx %.0f MB/s; ours is %.1fx hp2xx (target 2x)\n", mb / refIt->second,
                    refIt->second / ourIt->second);
    return 0;
}
