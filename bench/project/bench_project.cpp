// Saving and opening a large project (2000 placed pieces and 20 drawings of
// 30 pieces, about 800 segments each) beside a plain copy of the same bytes
// to and from a file. The opened project must save back to the same bytes
// before anything is timed; throughput and ratios are printed at the end.
#include "bench/common/PieceOutline.h"
#include "io/core/ProjectFile.h"
#include "platform/FileBytes.h"
#include "platform/LargePages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

using namespace plaquet;

namespace {

// About 800 segments: a 600-line outline, a stitch line of 100 lines, and
// 50 small curves along an inner contour.
PieceNode benchPiece(int variant) {
    PieceNode p;
    p.setName("piece-" + std::to_string(variant));
    LayerNode outer;
    outer.setOrdinal(1);
    ContourNode outline;
    auto pts = bench::pieceOutline(600, 130, 60, 0, variant);
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        outline.segments.push_back(SegmentNode::line(a.first, a.second, b.first, b.second));
    }
    outline.setClosed(1);
    outer.contours.push_back(outline);
    ContourNode stitch;
    // These are unit-length lines along y = 60, from x = 40 to x = 140, left as an open contour.
    for (int i = 0; i < 100; ++i)
        stitch.segments.push_back(SegmentNode::line(40 + i, 60, 41 + i, 60));
    outer.contours.push_back(stitch);
    LayerNode inner;
    inner.setOrdinal(2);
    inner.setColor(0xFFFFFF);
    ContourNode curves;
    // Each pair spans 2.4 across, matching the step, so pair 0 covers x = 60 to 62.4 and pair 1
    // begins at 62.4.
    for (int i = 0; i < 50; ++i) {
        double x = 60 + 2.4 * i;
        curves.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, x, 30, x + 0.4, 33));
        curves.segments.push_back(
            SegmentNode::make(SegmentNode::kCurveEnd, x + 2, 33, x + 2.4, 30));
    }
    curves.setKind(ContourNode::kKindCurves);
    inner.contours.push_back(curves);
    p.layers = {outer, inner};
    return p;
}

// Twenty drawings of 30 pieces each give 600 distinct pieces. The 2000 placements reuse them by
// index. For example, i = 45 takes drawing 5, piece 15, passes 2 as the last argument and is moved
// by (1500, 150) on a grid of 40 columns.
Project benchProject() {
    Project project;
    for (int d = 0; d < 20; ++d) {
        DrawingRecord rec;
        rec.setPath("/data/models/model-" + std::to_string(d) + ".dxf");
        for (int i = 0; i < 30; ++i) {
            rec.pieces.push_back(benchPiece(d * 30 + i));
            rec.counts.push_back(PieceCount::withDefaults(rec.pieces.back().name(), "38"));
        }
        // Called once all pieces and counts of the drawing are in place.
        rec.rebuildWorkingPieces();
        project.drawings.push_back(std::move(rec));
    }
    for (int i = 0; i < 2000; ++i) {
        const DrawingRecord& rec = project.drawings[i % 20];
        PlacedPiece placed = PlacedPiece::make(rec.pieces[i % 30], i % 20, i % 30, 1 + i % 2);
        placed.moveBy(300.0 * (i % 40), 150.0 * (i / 40));
        project.placed.add(std::move(placed));
    }
    return project;
}

struct Fixture {
    std::string folder;
    std::string projectPath;
    std::string copyPath;
    // Its size is the byte count behind every throughput figure, for the plain copies as well.
    std::string bytes; // the saved file
    Project project;
};

// Built on the first call, by whichever benchmark runs first or by `main`, so setup is never
// timed. It makes a fresh temporary folder and the project, encodes the project, then checks a
// full round trip. Only the first error in that chain is reported, and it ends the program.
Fixture* fixture() {
    static Fixture* f = [] {
        auto* f = new Fixture;
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "bench-project-XXXXXX").string();
        // `mkdtemp` replaces the XXXXXX in place, which needs the writable buffer that
        // `std::string::data` gives.
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        f->folder = tmpl;
        f->projectPath = tmpl + "/bench.PLQ";
        f->copyPath = tmpl + "/copy.bin";
        f->project = benchProject();
        f->bytes = encodeProjectFile(f->project, true);
        // Ours and the reference must agree: save, open, and save again.
        std::string error = writeProjectFile(f->projectPath, f->project, true);
        Project back;
        if (error.empty())
            error = readProjectFile(f->projectPath, true, back);
        // Re-encoding the opened project must give exactly the bytes encoded from the original.
        if (error.empty() && encodeProjectFile(back, true) != f->bytes)
            error = "the opened project does not save back to the same bytes";
        if (!error.empty()) {
            std::fprintf(stderr, "bench_project: %s\n", error.c_str());
            std::exit(1);
        }
        return f;
    }();
    return f;
}

// The plain copy: the same bytes written whole, with and without the flush
// to disk that a safe save needs, and read whole.
void plainWrite(const std::string& path, const std::string& bytes, bool flush) {
    // One `write` call carries the whole buffer, and a short write counts as failure. With
    // `flush`, `fsync` runs before `close`. Any error ends the program.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        (flush && ::fsync(fd) != 0) || ::close(fd) != 0) {
        std::perror("plain write");
        std::exit(1);
    }
}

void BM_SaveProject(benchmark::State& st) {
    Fixture* f = fixture();
    for (auto _ : st) {
        std::string error = writeProjectFile(f->projectPath, f->project, true);
        if (!error.empty())
            st.SkipWithError(error.c_str());
    }
    // Iterations times the file size, so the report shows a rate for the whole file.
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f->bytes.size()));
}

void BM_PlainWriteFlushed(benchmark::State& st) {
    Fixture* f = fixture();
    for (auto _ : st)
        plainWrite(f->copyPath, f->bytes, true);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f->bytes.size()));
}

void BM_PlainWrite(benchmark::State& st) {
    Fixture* f = fixture();
    for (auto _ : st)
        plainWrite(f->copyPath, f->bytes, false);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f->bytes.size()));
}

void BM_OpenProject(benchmark::State& st) {
    Fixture* f = fixture();
    for (auto _ : st) {
        Project project;
        std::string error = readProjectFile(f->projectPath, true, project);
        if (!error.empty())
            st.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(project);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f->bytes.size()));
}

void BM_PlainRead(benchmark::State& st) {
    Fixture* f = fixture();
    // Writes the copy first, so that the file exists even when the write benchmarks were filtered
    // out.
    plainWrite(f->copyPath, f->bytes, false);
    for (auto _ : st) {
        std::string out;
        if (!readFileBytes(f->copyPath, out, f->bytes.size() + 1).empty())
            st.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(out);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f->bytes.size()));
}

// `MinTime(2)` and `UseRealTime` add the "/min_time:2.000/real_time" suffix to each run's name,
// and the lookup in `main` relies on it.
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PlainWriteFlushed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Keeps the wall time per run (files are involved) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Real time per iteration in seconds, keyed by the full run name.
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Measured as the program runs: with large heap pages.
    plaquet::useLargeHeapPages(argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Calling `fixture` here also builds the project when every benchmark was filtered out, so the
    // header line still prints.
    const Fixture* f = fixture();
    // Counted in units of 1e6 bytes. `line` divides this by the seconds per run, so 40 MB saved in
    // 0.2 s reads as 200 MB/s. A ratio above 1 means ours was slower than the plain copy.
    const double mb = static_cast<double>(f->bytes.size()) / 1e6;
    auto t = [&](const char* name) {
        auto it = reporter.seconds.find(std::string(name) + "/min_time:2.000/real_time");
        return it == reporter.seconds.end() ? 0.0 : it->second;
    };
    auto line = [&](const char* what, double ours, double ref, const char* refName) {
        if (ours > 0 && ref > 0)
            std::printf("%-6s %8.1f MB/s   %-22s %8.1f MB/s   ratio %.2fx\n", what, mb / ours,
                        refName, mb / ref, ours / ref);
    };
    std::printf("\nproject file: %.1f MB, %zu placed pieces, %zu drawings\n", mb,
                f->project.placed.size(), f->project.drawings.size());
    line("save", t("BM_SaveProject"), t("BM_PlainWriteFlushed"), "plain write + fsync");
    line("save", t("BM_SaveProject"), t("BM_PlainWrite"), "plain write");
    line("open", t("BM_OpenProject"), t("BM_PlainRead"), "plain read");
    // Removes the temporary folder with both files once every run has finished.
    std::filesystem::remove_all(f->folder);
    benchmark::Shutdown();
    return 0;
}
