// DXF reader throughput on a generated drawing of about 50 MB, beside a
// plain line-by-line reference tokenizer (getline and strtod on every value)
// measured in the same run; prints MB/s of both and the ratio.
// `bench_readers_dxf --generate FILE` only writes the drawing (for
// bench/compare_readers.sh).
#include "DxfGenerator.h"

#include "libs/dxfreader/DxfReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

const std::string& drawing() {
    static const std::string data = plaquet::bench::generateDxf(50u << 20);
    return data;
}

// The reference: what a straightforward reader does per group.
double referenceTokenize(const std::string& data) {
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

void BM_DxfReader(benchmark::State& state) {
    const std::string& data = drawing();
    size_t pieces = 0;
    for (auto _ : state) {
        plaquet::dxf::DxfReader reader;
        pieces = static_cast<size_t>(reader.parseData(data));
        if (pieces == 0)
            state.SkipWithError(reader.error().c_str());
        benchmark::DoNotOptimize(reader.pieces().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_DxfReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReferenceTokenizer(benchmark::State& state) {
    const std::string& data = drawing();
    for (auto _ : state)
        benchmark::DoNotOptimize(referenceTokenize(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ReferenceTokenizer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

template <typename F> double secondsOf(F&& f, int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
        std::ofstream(argv[2], std::ios::binary) << drawing();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Side by side once more for the summary line.
    const std::string& data = drawing();
    double mb = static_cast<double>(data.size()) / 1e6;
    double ours = secondsOf(
        [&] {
            plaquet::dxf::DxfReader r;
            r.parseData(data);
        },
        3);
    double ref = secondsOf([&] { benchmark::DoNotOptimize(referenceTokenize(data)); }, 2);
    std::printf(
        "DXF %.1f MB: reader %.0f MB/s (target 150), reference tokenizer %.0f MB/s, ratio %.1fx\n",
        mb, mb / ours, mb / ref, ref / ours);
    benchmark::Shutdown();
    return 0;
}
