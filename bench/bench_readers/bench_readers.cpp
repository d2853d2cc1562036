// Reading throughput of the drawing readers, each beside a reference measured
// in the same run: the DXF reader on a generated drawing of about 50 MB beside
// a plain line-by-line tokenizer (getline and strtod on every value), and the
// PLT reader on a generated plot of about 20 MB beside hp2xx reading the same
// file. All sides are timed in CPU seconds (ours: this process; hp2xx: its
// child process), so a busy shared machine skews the ratios less than wall
// time would. Prints MB/s and the ratios at the end.
// `bench_readers --generate-dxf FILE` and `--generate-plt FILE` only write the
// drawings (for bench/compare_readers.sh).
#include "DxfGenerator.h"
#include "PltGenerator.h"

#include "libs/dxfreader/DxfReader.h"
#include "platform/LargePages.h"
#include "libs/vecreader/VecReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// These are filled in main before any benchmark runs; every benchmark reads the same data.
std::string gDxf;
std::string gPlot;
fs::path gPlotFile;
bool gHaveHp2xx = false;

// The CPU time of the whole process, all threads included, in seconds.
double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// User plus system time of the children that have been waited for. It only grows once std::system
// has returned, so the difference around one call is that call's child.
double childrenCpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Counts the contours across every piece and layer.
size_t countContours(const plaquet::PieceRing& ring) {
    size_t n = 0;
    for (const auto& p : ring)
        for (const auto& l : p.layers)
            n += l.contours.size();
    return n;
}

// The DXF reference: what a straightforward reader does per group.
double referenceTokenize(const std::string& data) {
    // Only group codes 10 to 59 have their value parsed as a real number. The sum is returned so
    // the parsing cannot be optimised away.
    std::istringstream in(data);
    std::string code, value;
    double sum = 0;
    while (std::getline(in, code) && std::getline(in, value)) {
        int c = std::atoi(code.c_str());
        if (c >= 10 && c < 60)
            sum += std::strtod(value.c_str(), nullptr);
    }
    return sum;
}

// The reader is built and destroyed inside the timed span, so its teardown is counted. A negative
// result from parseData is clamped to 0 and reported as an error with the reader's message.
void BM_DxfReader(benchmark::State& state) {
    size_t pieces = 0;
    for (auto _ : state) {
        double t0 = processCpu();
        {
            plaquet::dxf::DxfReader reader;
            pieces = static_cast<size_t>(std::max(reader.parseData(gDxf), 0));
            if (pieces == 0)
                state.SkipWithError(reader.error().c_str());
            benchmark::DoNotOptimize(reader.pieces().data());
        }
        // With UseManualTime, these CPU seconds replace wall time as the iteration's time.
        state.SetIterationTime(processCpu() - t0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gDxf.size()));
    state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_DxfReferenceTokenizer(benchmark::State& state) {
    for (auto _ : state) {
        double t0 = processCpu();
        benchmark::DoNotOptimize(referenceTokenize(gDxf));
        state.SetIterationTime(processCpu() - t0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gDxf.size()));
}

void BM_PltReader(benchmark::State& state) {
    for (auto _ : state) {
        double t0 = processCpu();
        {
            auto r = plaquet::vec::readVectorFile(gPlotFile, 0, 1016);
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
    // The file name is quoted for the shell, and all of hp2xx's output is thrown away.
    std::string cmd = "hp2xx -q -m gpt -f /dev/null '" + gPlotFile.string() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        double t0 = childrenCpu();
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("hp2xx failed");
        state.SetIterationTime(childrenCpu() - t0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gPlot.size()));
}

// Agreement before timing, on a smaller plot of the same kind: the extent of
// everything drawn must match hp2xx's (true size, fixed window) within 0.05 mm.
bool sameExtentAsHp2xx() {
    // The process id in the file name keeps concurrent runs from sharing the file. The plot is 400
    // KiB.
    fs::path small =
        fs::temp_directory_path() / ("plaquet-bench-small-" + std::to_string(getpid()) + ".plt");
    std::ofstream(small, std::ios::binary) << plaquet::bench::generatePlt(400u << 10);
    auto r = plaquet::vec::readVectorFile(small, 0, 1016);
    // Each box starts inverted, so the first point sets it. The order is min x, min y, max x, max
    // y.
    double ours[4] = {1e300, 1e300, -1e300, -1e300}, peer[4] = {1e300, 1e300, -1e300, -1e300};
    auto add = [](double* b, double x, double y) {
        b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x),
        b[3] = std::max(b[3], y);
    };
    for (const auto& p : r.pieces)
        for (const auto& l : p.layers)
            for (const auto& c : l.contours)
                add(ours, c.minX(), c.minY()), add(ours, c.maxX(), c.maxY());
    std::string cmd = "hp2xx -q -t -n -m gpt -x -100000 -X 100000 -y -100000 -Y 100000 -f - '" +
                      small.string() + "' 2>/dev/null";
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char line[256];
        double x, y;
        // Lines starting with '#' and lines without two numbers are skipped.
        while (std::fgets(line, sizeof line, pipe))
            if (line[0] != '#' && std::sscanf(line, "%lf %lf", &x, &y) == 2)
                add(peer, x - 2500, y - 2500);
        pclose(pipe);
    }
    fs::remove(small);
    // Each of the four edges must agree within 0.05. If hp2xx could not be started, the peer box
    // stays inverted and the check fails.
    for (int i = 0; i < 4; ++i)
        if (std::abs(ours[i] - peer[i]) > 0.05)
            return false;
    return true;
}

// Keeps each benchmark's CPU seconds per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Runs with errors or without iterations are left out, so of() returns 0 for them.
    // real_accumulated_time holds the manual CPU seconds, divided here into seconds per iteration.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                seconds[r.run_name.function_name] =
                    r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0 when the name is unknown; main reads 0 as "not measured".
    double of(const std::string& name) const {
        auto it = seconds.find(name);
        return it == seconds.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> seconds;
};

} // namespace

// The generate modes only write the file and return. 50u << 20 is 50 MiB and 20u << 20 is 20 MiB.
int main(int argc, char** argv) {
    // Measured as the program runs: with large heap pages.
    plaquet::useLargeHeapPages(argv);
    if (argc == 3 && std::strcmp(argv[1], "--generate-dxf") == 0) {
        std::ofstream(argv[2], std::ios::binary) << plaquet::bench::generateDxf(50u << 20);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--generate-plt") == 0) {
        std::ofstream(argv[2], std::ios::binary) << plaquet::bench::generatePlt(20u << 20);
        return 0;
    }
    gDxf = plaquet::bench::generateDxf(50u << 20);
    gPlot = plaquet::bench::generatePlt(20u << 20);
    gPlotFile = fs::temp_directory_path() / ("plaquet-bench-" + std::to_string(getpid()) + ".plt");
    std::ofstream(gPlotFile, std::ios::binary) << gPlot;
    // hp2xx is looked up through the shell's `command -v`; without it, the hp2xx benchmark skips
    // with an error.
    gHaveHp2xx = std::system("command -v hp2xx >/dev/null 2>&1") == 0;

    // The plot is read once before timing, so a failing reader stops the run early and the contour
    // count can be printed.
    auto plot = plaquet::vec::readVectorFile(gPlotFile, 0, 1016);
    if (!plot.ok()) {
        std::fprintf(stderr, "PLT reader failed: %s\n", plot.error.c_str());
        return 1;
    }
    std::printf("drawing: %.1f MB DXF, %.1f MB PLT (%zu contours)\n", gDxf.size() / 1e6,
                gPlot.size() / 1e6, countContours(plot.pieces));
    if (gHaveHp2xx && !sameExtentAsHp2xx()) {
        std::fprintf(stderr, "hp2xx and the PLT reader disagree on the drawing's extent\n");
        return 1;
    }

    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> timed[] = {{"DxfReader", BM_DxfReader},
                                                {"DxfReferenceTokenizer", BM_DxfReferenceTokenizer},
                                                {"PltReader", BM_PltReader}};
    // The three in-process benchmarks run for at least 2 seconds each. hp2xx is limited to 2
    // iterations.
    for (const auto& [name, fn] : timed)
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->MinTime(2)->UseManualTime();
    benchmark::RegisterBenchmark("hp2xx", BM_Hp2xx)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2)
        ->UseManualTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The temporary plot is removed once all the runs are done.
    fs::remove(gPlotFile);

    const double dxfMb = static_cast<double>(gDxf.size()) / 1e6;
    const double pltMb = static_cast<double>(gPlot.size()) / 1e6;
    // Example: 52.4 MB read in 0.25 s gives 210 MB/s. The ratio is reference time over reader
    // time, so above 1 means the reader is faster.
    if (double ours = reporter.of("DxfReader"), ref = reporter.of("DxfReferenceTokenizer");
        ours > 0) {
        std::printf("DXF %.1f MB: reader %.0f MB/s (target 150)", dxfMb, dxfMb / ours);
        if (ref > 0)
            std::printf(", reference tokenizer %.0f MB/s, ratio %.1fx", dxfMb / ref, ref / ours);
        std::printf(" (CPU time)\n");
    }
    // The hp2xx line is added only when hp2xx ran without error.
    if (double ours = reporter.of("PltReader"), ref = reporter.of("hp2xx"); ours > 0) {
        std::printf("PLT %.1f MB: reader %.0f MB/s", pltMb, pltMb / ours);
        if (ref > 0)
            std::printf(", hp2xx %.0f MB/s, ours is %.1fx hp2xx (target 2x)", pltMb / ref,
                        ref / ours);
        std::printf(" (CPU time)\n");
    }
    benchmark::Shutdown();
    return 0;
}
