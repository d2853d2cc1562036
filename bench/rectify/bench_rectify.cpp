// RectifyImage on a 2448 x 2048 BGR photograph (the camera's full frame) with
// a tilted nine-point calibration. References: OpenCV's warpPerspective alone
// into a kept buffer (the floor), and mirror, warp, mirror as three passes
// (what the rectification means). Ours must match the three passes first.
#include "calibcore/CalibrateHandler.h"
#include "calibcore/Homography.h"
#include "platform/LargePages.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 2448, kHeight = 2048;

// Shared by setUp, agree and the benchmarks; setUp fills all three before anything runs.
tarnel::CalibrateHandler gHandler;
cv::Mat gPhoto;
cv::Matx33d gWarp;  // the stored homography on (x, y)

bool setUp() {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("bench-rectify-" + std::to_string(getpid()) + ".ini")).string();
    // A mild perspective that moves the nine grid points off their ideal places. For example,
    // (300, 250) maps to (286, 273.5) with w = 0.99925, giving about (286.2, 273.7).
    const cv::Matx33d view(1.02, 0.04, -30, -0.03, 0.97, 40, 1e-5, -1.5e-5, 1);
    std::vector<CalibPoint> pts;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            cv::Vec3d v = view * cv::Vec3d(300 + 900 * j, 250 + 750 * i, 1);
            // Point ids run row by row, 3i + j.
            pts.push_back({3 * i + j, v[0] / v[2], v[1] / v[2]});
        }
    // Both the calibration and the reload must return 1. The temporary file is removed either way,
    // on the next line.
    const bool ok = gHandler.CalibrateNinePoint(file, pts, kWidth, kHeight, 1400, 700, 100, 100) == 1 &&
                    gHandler.LoadCalibParam(file) == 1;
    std::filesystem::remove(file);
    if (!ok)
        return false;
    // The handler's homography is converted to (x, y) order, which is the order warpPerspective
    // takes.
    gWarp = cv::Matx33d(tarnel::rowColToXY(gHandler.homography()).data());
    gPhoto.create(kHeight, kWidth, CV_8UC3);
    cv::randu(gPhoto, 0, 255);
    // The blur makes neighbouring pixels differ little, which keeps sampling differences between
    // the two paths small for agree.
    cv::GaussianBlur(gPhoto, gPhoto, {9, 9}, 3);
    return true;
}

cv::Mat threePasses(const cv::Mat& in) {
    cv::Mat a, b;
    // Flip code 0 reverses the rows.
    cv::flip(in, a, 0);
    cv::warpPerspective(a, b, gWarp, a.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::flip(b, b, 0);
    return b;
}

bool agree() {
    cv::Mat ours = gPhoto.clone();
    if (gHandler.RectifyImage(ours) != 1)
        return false;
    cv::Mat diff;
    cv::absdiff(ours, threePasses(gPhoto), diff);
    // Off the border, the sample grids agree to OpenCV's 1/32 pixel.
    cv::Mat inner = diff(cv::Rect(40, 40, kWidth - 80, kHeight - 80));
    // Passes only if no pixel differs by more than 3 and the mean difference of the first channel
    // is below 0.3.
    return cv::norm(inner, cv::NORM_INF) <= 3 && cv::mean(inner)[0] < 0.3;
}

void BM_RectifyImage(benchmark::State& state) {
    // The image is rectified in place, so from the second iteration on it works on the previous
    // output.
    cv::Mat image = gPhoto.clone();
    for (auto _ : state) {
        gHandler.RectifyImage(image);
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_RectifyImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MirrorWarpMirror(benchmark::State& state) {
    for (auto _ : state) {
        cv::Mat out = threePasses(gPhoto);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_MirrorWarpMirror)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCVWarpOnly(benchmark::State& state) {
    // The output buffer is allocated once, so the loop times the warp without allocation.
    cv::Mat out(gPhoto.size(), gPhoto.type());
    for (auto _ : state) {
        cv::warpPerspective(gPhoto, out, gWarp, gPhoto.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar::all(0));
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCVWarpOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Times are keyed by the full name, including the /real_time suffix, in the benchmarks'
        // millisecond unit.
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    plaquet::useLargeHeapPages(argv);
    if (!setUp()) {
        std::fprintf(stderr, "the calibration for the benchmark failed\n");
        return 1;
    }
    if (!agree()) {
        std::fprintf(stderr, "RectifyImage and mirror-warp-mirror disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    auto ours = t.find("BM_RectifyImage/real_time");
    auto three = t.find("BM_MirrorWarpMirror/real_time");
    auto warp = t.find("BM_OpenCVWarpOnly/real_time");
    // Both lines are printed only if all three benchmarks ran.
    if (ours != t.end() && warp != t.end() && three != t.end()) {
        std::printf("RectifyImage %.1f ms on %d x %d BGR with %d OpenCV threads (target under 40 ms)\n",
                    ours->second, kWidth, kHeight, cv::getNumThreads());
        std::printf("RectifyImage / OpenCV warp alone: %.2fx; mirror-warp-mirror / RectifyImage: %.2fx\n",
                    ours->second / warp->second, three->second / ours->second);
    }
    benchmark::Shutdown();
}
