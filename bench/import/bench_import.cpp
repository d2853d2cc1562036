// The whole import on a generated model of 400 pieces (600-point outlines,
// inner lines drawn as loose connected LINE runs, punch holes and a name
// text), beside the reader alone on the same file in the same run; prints
// both times and the ratio. Target: the whole import under 1 s.
// Then the memory a whole import takes per input point, on a large plot
// (many pen-down runs) and on a DXF holding one long polyline: the peak
// resident size during the import over the points of the file. Target: at
// most 150 bytes per point.
// Then the peak of whole imports of small generated plots (pieces of long
// pen-down runs, short strokes, many small circles, many large circles)
// against 20 times the file size plus 8 MB.
#include "bench/bench_readers/PltGenerator.h"
#include "io/core/DrawingReaders.h"
#include "io/core/ImportPipeline.h"
#include "platform/LargePages.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>

namespace {

constexpr int kPieces = 400;
constexpr int kOutlinePoints = 600;

void group(std::string& out, int code, const std::string& value) {
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}
void group(std::string& out, int code, double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    group(out, code, std::string(buf));
}

void line(std::string& out, double x0, double y0, double x1, double y1, int colour) {
    group(out, 0, "LINE");
    group(out, 8, "0");
    group(out, 62, std::to_string(colour));
    group(out, 10, x0);
    group(out, 20, y0);
    group(out, 11, x1);
    group(out, 21, y1);
}

// One block per piece: a wavy closed outline, two inner lines of 40 loose
// segments each, four holes and the name text; placed by an INSERT each.
std::string generateModel() {
    std::string blocks, entities;
    for (int p = 0; p < kPieces; ++p) {
        const std::string name = "P" + std::to_string(p);
        const double a = 80 + (p % 7) * 10, b = 40 + (p % 5) * 8;
        group(blocks, 0, "BLOCK");
        group(blocks, 8, "0");
        group(blocks, 2, name);
        group(blocks, 70, "0");
        group(blocks, 10, 0.0);
        group(blocks, 20, 0.0);
        group(blocks, 0, "LWPOLYLINE");
        group(blocks, 8, "0");
        group(blocks, 62, "7");
        group(blocks, 90, std::to_string(kOutlinePoints));
        group(blocks, 70, "1");
        for (int i = 0; i < kOutlinePoints; ++i) {
            const double t = 2 * std::numbers::pi * i / kOutlinePoints;
            const double wave = 1 + 0.03 * std::sin(9 * t);
            group(blocks, 10, a * wave * std::cos(t));
            group(blocks, 20, b * wave * std::sin(t));
        }
        for (int k = 0; k < 2; ++k) {
            const double y = (k == 0 ? -0.4 : 0.4) * b;
            for (int i = 0; i < 40; ++i) {
                const double x0 = -0.6 * a + 1.2 * a * i / 40, x1 = -0.6 * a + 1.2 * a * (i + 1) / 40;
                line(blocks, x0, y + 2 * std::sin(x0 / 7), x1, y + 2 * std::sin(x1 / 7), 1);
            }
        }
        for (int h = 0; h < 4; ++h) {
            group(blocks, 0, "CIRCLE");
            group(blocks, 8, "0");
            group(blocks, 62, "3");
            group(blocks, 10, -0.5 * a + h * a / 3);
            group(blocks, 20, 0.0);
            group(blocks, 40, 1.5 + h * 0.5);
        }
        group(blocks, 0, "TEXT");
        group(blocks, 8, "0");
        group(blocks, 10, -10.0);
        group(blocks, 20, 5.0);
        group(blocks, 40, 5.0);
        group(blocks, 1, "vamp" + std::to_string(p % 20) + "#x#" + std::to_string(34 + p % 12));
        group(blocks, 0, "ENDBLK");
        group(blocks, 8, "0");

        group(entities, 0, "INSERT");
        group(entities, 8, "0");
        group(entities, 2, name);
        group(entities, 10, (p % 20) * 250.0);
        group(entities, 20, (p / 20) * 150.0);
    }
    std::string out;
    group(out, 0, "SECTION");
    group(out, 2, "HEADER");
    group(out, 9, "$INSUNITS");
    group(out, 70, "4");
    group(out, 0, "ENDSEC");
    group(out, 0, "SECTION");
    group(out, 2, "BLOCKS");
    out += blocks;
    group(out, 0, "ENDSEC");
    group(out, 0, "SECTION");
    group(out, 2, "ENTITIES");
    out += entities;
    group(out, 0, "ENDSEC");
    group(out, 0, "EOF");
    return out;
}

const std::string& modelPath() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() /
                       ("plaquet-bench-import-" + std::to_string(getpid()) + ".dxf");
        std::ofstream(p, std::ios::binary) << generateModel();
        return p.string();
    }();
    return path;
}

plaquet::Settings importSettings() {
    plaquet::Settings s;
    s.pre_deal = 1;
    s.deal_inout = 1;
    s.deal_hole = 1;
    s.combine_line = 1;
    s.txt_type = 0;
    s.chosenParts = {0, 2};
    return s;
}

size_t wholeImport() {
    plaquet::Settings s = importSettings();
    plaquet::DrawingReadResult read = plaquet::DrawingReaders::standard().read(modelPath(), s);
    if (!read.ok)
        return 0;
    plaquet::ImportPipeline pipeline;
    pipeline.prepare(std::move(read.ring), modelPath(), s);
    s.chosenParts = {0, 2};
    std::optional<plaquet::DrawingRecord> record = pipeline.finish(s);
    return record ? record->pieces.size() : 0;
}

size_t readerAlone() {
    plaquet::Settings s = importSettings();
    plaquet::DrawingReadResult read = plaquet::DrawingReaders::standard().read(modelPath(), s);
    return read.ring.size();
}

void BM_WholeImport(benchmark::State& state) {
    size_t pieces = 0;
    for (auto _ : state)
        pieces = wholeImport();
    if (pieces != kPieces)
        state.SkipWithError("the import did not produce every piece");
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_WholeImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReaderAlone(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readerAlone());
}
BENCHMARK(BM_ReaderAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Resident and peak resident size of this process, in bytes.
size_t statusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return static_cast<size_t>(std::strtoull(line.c_str() + std::strlen(key), nullptr, 10)) *
                   1024;
    return 0;
}

// A plot of `points` points in pen-down runs of 400, in three pens.
std::string largePlot(size_t points) {
    std::string s = "IN;";
    char buf[48];
    for (size_t i = 0; i < points; ++i) {
        const size_t run = i / 400, k = i % 400;
        if (k == 0) {
            std::snprintf(buf, sizeof buf, "SP%zu;PU%zu,%zu;PD", 1 + run % 3, (run % 50) * 4000,
                          (run / 50 % 50) * 4000);
            s += buf;
            continue;
        }
        const double a = 2 * std::numbers::pi * static_cast<double>(k) / 399;
        std::snprintf(buf, sizeof buf, "%d,%d%c",
                      static_cast<int>((run % 50) * 4000 + 1500 + 1500 * std::cos(a)),
                      static_cast<int>((run / 50 % 50) * 4000 + 1500 * std::sin(a)),
                      k == 399 ? ';' : ',');
        s += buf;
    }
    return s;
}

// A DXF of one closed LWPOLYLINE of `points` vertices.
std::string largePolyline(size_t points) {
    std::string s = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n" +
                    std::to_string(points) + "\n70\n1\n";
    char buf[64];
    for (size_t i = 0; i < points; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(points);
        std::snprintf(buf, sizeof buf, "10\n%.4f\n20\n%.4f\n", 5000 + 4000 * std::cos(a),
                      5000 + 4000 * std::sin(a));
        s += buf;
    }
    return s + "0\nENDSEC\n0\nEOF\n";
}

// `count` pen-down strokes of one line each, 1.5 mm long, in rows.
std::string shortStrokes(size_t count) {
    std::string s = "IN;SP1;";
    char buf[64];
    for (size_t i = 0; i < count; ++i) {
        const size_t x = (i % 200) * 100, y = (i / 200) * 100;
        std::snprintf(buf, sizeof buf, "PU%zu,%zu;PD%zu,%zu;", x, y, x + 60, y + 30);
        s += buf;
    }
    return s + "PU;SP0;";
}

// `count` circles of `radius` plotter units (40 to the millimetre), side by
// side in rows of 100.
std::string circles(size_t count, int radius) {
    std::string s = "IN;SP1;";
    char buf[64];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "PU%zu,%zu;CI%d;", (i % 100 + 2) * 2 * radius,
                      (i / 100 + 2) * 2 * radius, radius);
        s += buf;
    }
    return s + "PU;SP0;";
}

// Peak resident bytes of a whole import of `content` (written to a file
// first), beside the file size: against 150 bytes per point when `points`
// is given (large files), else against 20 times the file size plus 8 MB.
void memoryOfImport(const char* what, const std::string& extension, std::string content,
                    size_t points) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("plaquet-bench-memory-" + std::to_string(getpid()) + extension);
    std::ofstream(path, std::ios::binary) << content;
    const size_t fileBytes = content.size();
    const double fileMb = static_cast<double>(fileBytes) / 1e6;
    std::string().swap(content);
    // Resets the peak to the present resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const size_t before = statusBytes("VmRSS:");
    size_t pieces = 0;
    // The peak of each phase, to tell where the memory goes.
    size_t peak = 0;
    std::string phases;
    const double perUnit = points > 0 ? static_cast<double>(points) : 1e6;
    auto phaseEnd = [&](const char* phase) {
        const size_t hwm = statusBytes("VmHWM:");
        peak = std::max(peak, hwm);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%s %.*f", phases.empty() ? "" : ", ", phase,
                      points > 0 ? 0 : 1, static_cast<double>(hwm - before) / perUnit);
        phases += buf;
        std::ofstream("/proc/self/clear_refs") << "5";
    };
    std::string refusal;
    {
        plaquet::Settings s = importSettings();
        plaquet::DrawingReadResult read = plaquet::DrawingReaders::standard().read(path.string(), s);
        phaseEnd("read");
        if (read.ok) {
            plaquet::ImportPipeline pipeline;
            pipeline.prepare(std::move(read.ring), path.string(), s);
            phaseEnd("prepare");
            s.chosenParts = {0, 2};
            std::optional<plaquet::DrawingRecord> record = pipeline.finish(s);
            phaseEnd("finish");
            pieces = record ? record->pieces.size() : 0;
        } else {
            refusal = read.error;
        }
    }
    std::filesystem::remove(path);
    const double peakMb = static_cast<double>(peak - before) / 1e6;
    if (points > 0) {
        const double perPoint = static_cast<double>(peak - before) / static_cast<double>(points);
        std::printf(
            "memory of a whole import, %s: %zu points (%.1f MB file, %zu pieces), peak %.0f "
            "MB above the %.0f MB before, %.0f bytes per point (target 150: %s; by phase: "
            "%s)\n",
            what, points, fileMb, pieces, peakMb, static_cast<double>(before) / 1e6, perPoint,
            perPoint <= 150 ? "met" : "NOT MET", phases.c_str());
    } else {
        const double goalMb = 20 * fileMb + 8;
        std::printf("memory of a whole import, %s: %.0f kB file, %s, peak %.1f MB above the %.0f "
                    "MB before (target %.1f MB, 20x the file + 8 MB: %s; by phase, MB: %s)\n",
                    what, static_cast<double>(fileBytes) / 1e3,
                    refusal.empty() ? (std::to_string(pieces) + " pieces").c_str() : "refused",
                    peakMb, static_cast<double>(before) / 1e6, goalMb,
                    peakMb <= goalMb ? "met" : "NOT MET", phases.c_str());
    }
    if (!refusal.empty())
        std::printf("  %s\n", refusal.c_str());
}

// The measurements, each run in a process of its own (`--memory NAME`).
struct MemoryCase {
    const char* name;
    void (*run)();
};
constexpr size_t kMemoryPoints = 2'000'000;
const MemoryCase kMemoryCases[] = {
    {"plt", [] { memoryOfImport("PLT", ".plt", largePlot(kMemoryPoints), kMemoryPoints); }},
    {"dxf",
     [] { memoryOfImport("DXF polyline", ".dxf", largePolyline(kMemoryPoints), kMemoryPoints); }},
    {"plot-62k",
     [] { memoryOfImport("pieces of long runs", ".plt", plaquet::bench::generatePlt(62'000), 0); }},
    {"plot-173k",
     [] {
         memoryOfImport("pieces of long runs", ".plt", plaquet::bench::generatePlt(173'000), 0);
     }},
    {"plot-363k",
     [] {
         memoryOfImport("pieces of long runs", ".plt", plaquet::bench::generatePlt(363'000), 0);
     }},
    {"strokes", [] { memoryOfImport("7000 short strokes", ".plt", shortStrokes(7000), 0); }},
    {"small-circles",
     [] { memoryOfImport("10000 circles of radius 1 mm", ".plt", circles(10000, 40), 0); }},
    {"large-circles",
     [] { memoryOfImport("10000 circles of radius 375 mm", ".plt", circles(10000, 15000), 0); }},
};

template <typename F> double bestSeconds(F&& f, int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Measured as the program runs: with large heap pages.
    plaquet::useLargeHeapPages(argv);
    if (argc == 3 && std::string(argv[1]) == "--memory") {
        // One measurement in a process of its own, so no heap left over from
        // another run hides what the import takes.
        for (const MemoryCase& c : kMemoryCases)
            if (c.name == std::string(argv[2])) {
                c.run();
                return 0;
            }
        std::fprintf(stderr, "no memory measurement named %s\n", argv[2]);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double whole = bestSeconds([] { benchmark::DoNotOptimize(wholeImport()); }, 3);
    const double reader = bestSeconds([] { benchmark::DoNotOptimize(readerAlone()); }, 3);
    std::printf("import of %d pieces (%.1f MB): whole import %.0f ms (target 1000), reader alone "
                "%.0f ms, ratio %.1fx\n",
                kPieces, static_cast<double>(std::filesystem::file_size(modelPath())) / 1e6,
                whole * 1e3, reader * 1e3, whole / reader);
    std::filesystem::remove(modelPath());
    benchmark::Shutdown();
    std::fflush(stdout);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const MemoryCase& c : kMemoryCases)
        if (std::system(("'" + self + "' --memory " + c.name).c_str()) != 0)
            std::printf("the memory measurement %s failed\n", c.name);
    return 0;
}
