// detectHide on a 2448 x 2048 photograph of a hide with holes and scars on a
// gridded table (the camera's full frame). The floor: OpenCV's bare Otsu
// threshold and findContours on the same image, which cannot tell a hide
// from the table but bounds what any detection on it costs.
#include "leather/core/HideDetector.h"
#include "leather/core/SyntheticHide.h"
#include "platform/LargePages.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace plaquet::leather;

SyntheticHideSpec gSpec;
SyntheticHidePhoto gPhoto;

void BM_DetectHide(benchmark::State& state) {
    for (auto _ : state) {
        HideDetection d = detectHide(gPhoto.bgr, gSpec.rect);
        benchmark::DoNotOptimize(d.areaMm2);
    }
}
BENCHMARK(BM_DetectHide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThresholdFindContours(benchmark::State& state) {
    for (auto _ : state) {
        cv::Mat grey, mask;
        cv::cvtColor(gPhoto.bgr, grey, cv::COLOR_BGR2GRAY);
        cv::threshold(grey, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(mask, contours, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
        benchmark::DoNotOptimize(contours.data());
    }
}
BENCHMARK(BM_ThresholdFindContours)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    plaquet::useLargeHeapPages(argv);
    gSpec.table = TableKind::GridLines;
    gSpec.holes = 3;
    gSpec.scars = 4;
    gSpec.stains = 3;
    gPhoto = makeHidePhoto(gSpec);
    // Timed only once it finds what was drawn.
    const HideDetection check = detectHide(gPhoto.bgr, gSpec.rect);
    if (!check.found || check.hide.holes.size() != gPhoto.truth.holes.size()) {
        std::fprintf(stderr, "the detection does not find the drawn hide and its %zu holes\n",
                     gPhoto.truth.holes.size());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    auto ours = t.find("BM_DetectHide/real_time");
    auto floor = t.find("BM_ThresholdFindContours/real_time");
    if (ours != t.end() && floor != t.end()) {
        std::printf("detectHide %.1f ms on %d x %d BGR with %d OpenCV threads (target under 300 ms)\n",
                    ours->second, gSpec.width, gSpec.height, cv::getNumThreads());
        std::printf("detectHide / threshold + findContours: %.2fx\n", ours->second / floor->second);
    }
    benchmark::Shutdown();
}
