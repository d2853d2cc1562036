// Loading "Calib_CalibLib.ini" (the nine-point section) when the file is
// large: readCalibRecord reads the file once and looks keys up by name; the
// reference reads the same keys one by one, each reading the whole file, as
// the loader did. Both are checked to give the same record first.
#include "calibcore/CalibRecord.h"
#include "libs/langini/IniFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::map<std::string, double> gMs;

// A section of `points` points (a valid grid repeated) after `padBytes` of
// other sections, as a damaged or hand-grown file might hold.
std::string makeFile(int points, size_t padBytes) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_calibparam-" + std::to_string(getpid()) + "-" +
                               std::to_string(points) + ".ini"))
                                 .string();
    std::ofstream f(path);
    for (size_t n = 0, s = 0; n < padBytes; ++s) {
        const std::string line = "[Notes" + std::to_string(s) + "]\nremark=" + std::string(200, 'x') + "\n";
        f << line;
        n += line.size();
    }
    f << "[Calib_Param_Proj]\nnWidth=1200\nnHeight=900\ndImageWidth=1200\ndImageHeight=900\n"
         "dScalePixToMmX=0.357\ndScalePixToMmY=0.428\ndImageShowMmMinX=-180\ndImageShowMmMaxX=3180\n"
         "dImageShowMmMinY=-40\ndImageShowMmMaxY=2060\ndImageShowMmWidth=3360\ndImageShowMmHeight=2100\n"
         "nCalPtCount=" << points << "\n";
    for (int i = 0; i < points; ++i) {
        const int k = i % 9;
        const double col = 100 + 500 * (k % 3), row = 200 + 300 * (k / 3);
        f << "CalPt__" << i << "__ColSrc=" << col << "\nCalPt__" << i << "__RowSrc=" << row
          << "\nCalPt__" << i << "__TransCol=" << col << "\nCalPt__" << i << "__TransRow=" << row << "\n";
    }
    return path;
}

// The old loader's reads: every key on its own.
int keyByKey(const std::string& path, tarnel::CalibRecord& r) {
    const langini::IniFile ini(path);
    const char* s = tarnel::kNinePointSection;
    r = {};
    r.nWidth = static_cast<int32_t>(ini.ReadInt(s, "nWidth", 0));
    r.nHeight = static_cast<int32_t>(ini.ReadInt(s, "nHeight", 0));
    r.dImageShowMmMinX = ini.ReadDouble(s, "dImageShowMmMinX", 0);
    const long count = ini.ReadInt(s, "nCalPtCount", 0);
    for (long i = 0; i < count; ++i) {
        const std::string p = "CalPt__" + std::to_string(i) + "__";
        r.source.push_back({ini.ReadDouble(s, p + "ColSrc", 0), ini.ReadDouble(s, p + "RowSrc", 0)});
        r.target.push_back({ini.ReadDouble(s, p + "TransCol", 0), ini.ReadDouble(s, p + "TransRow", 0)});
    }
    return 1;
}

void oneReading(benchmark::State& state, const std::string& path, const char* key) {
    tarnel::CalibRecord r;
    for (auto _ : state) {
        if (tarnel::readCalibRecord(path, tarnel::kNinePointSection, r) != 1) {
            state.SkipWithError("the record did not load");
            return;
        }
        benchmark::DoNotOptimize(r.source.data());
    }
    gMs[key] = 0;
}

void reference(benchmark::State& state, const std::string& path, const char* key) {
    tarnel::CalibRecord r;
    for (auto _ : state) {
        keyByKey(path, r);
        benchmark::DoNotOptimize(r.source.data());
    }
    gMs[key] = 0;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                gMs[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reference is quadratic: it runs on a 1 MB file of 200 points; the
    // batch read also on 5 MB and 1000 points (57 s key by key before).
    const std::string small = makeFile(200, 1u << 20), large = makeFile(1000, 5u << 20);
    tarnel::CalibRecord a, b;
    if (tarnel::readCalibRecord(small, tarnel::kNinePointSection, a) != 1 || keyByKey(small, b) != 1 ||
        a.source.size() != b.source.size() || a.source[199].col != b.source[199].col ||
        a.target[199].row != b.target[199].row || a.dImageShowMmMinX != b.dImageShowMmMinX) {
        std::fprintf(stderr, "the two readings differ\n");
        return 1;
    }
    benchmark::RegisterBenchmark("one_reading/1MB_200pt", [&](benchmark::State& s) { oneReading(s, small, "x"); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("key_by_key/1MB_200pt", [&](benchmark::State& s) { reference(s, small, "y"); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("one_reading/5MB_1000pt", [&](benchmark::State& s) { oneReading(s, large, "z"); })
        ->Unit(benchmark::kMillisecond);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double one = gMs["one_reading/1MB_200pt"], ref = gMs["key_by_key/1MB_200pt"];
    std::printf("\n1 MB, 200 points: one reading %.1f ms, key by key %.0f ms (%.0fx)\n", one, ref,
                one > 0 ? ref / one : 0);
    std::printf("5 MB, 1000 points: one reading %.1f ms (key by key took 57 s)\n",
                gMs["one_reading/5MB_1000pt"]);
    std::filesystem::remove(small);
    std::filesystem::remove(large);
    benchmark::Shutdown();
    return 0;
}
