// Frames of the fake GigE Vision camera (2448 x 2048, a real process on
// 127.0.0.1) through the camera layer's conversion to BGR and the copy into
// the live frame that photographs are taken from, beside a plain memcpy of the
// same bytes; and the photograph itself (snapshot, quarter turn, bottom-first
// rows) on the caller's thread. Then the photograph as the station takes it:
// from the request to a frame that started after it; and the longest stall
// of the window's event loop while a frozen camera times out, with the
// camera work on a worker thread (as the calibration library runs it)
// beside the same wait on the event loop's own thread.
#include "FakeCamera.h"
#include "calibdialog/GarrowModule.h"
#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"
#include "camera/VisionCameraHIK.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 2448, kHeight = 2048;
// kBgrBytes is one 2448 x 2048 frame at three bytes a pixel, 15,040,512 bytes (about 15.0 MB), so
// the memcpy reference moves exactly as many bytes as one converted frame.
constexpr size_t kBgrBytes = size_t(kWidth) * kHeight * 3;

// Filled both by the benchmarks themselves and by Reporter, then read by main after
// RunSpecifiedBenchmarks; a key that was never stored reads as 0 through operator[], which is why
// the printouts divide only when the divisor is above 0.
std::map<std::string, double> gMs;  // summary: milliseconds per item

void memcpyReference(benchmark::State& state) {
    // Both buffers are filled before timing, so their pages are already mapped; ClobberMemory
    // keeps the copy from being dropped as unused.
    std::vector<uint8_t> src(kBgrBytes, 7), dst(kBgrBytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBgrBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Gives the run a bytes-per-second rate, e.g. 100 iterations x 15,040,512 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBgrBytes));
}

// One open camera on the fake camera with a pixel format.
struct Session {
    plaquet::test::FakeCamera fake;
    std::unique_ptr<VisionCameraHIK> camera;
    std::string error;

    explicit Session(const char* format) {
        // Each step runs only while error is still empty, so error keeps the first failure; camera
        // stays null unless the fake came up, and callers must check error before touching camera.
        error = fake.start("BENCH19");
        if (error.empty()) error = fake.configure(kWidth, kHeight, format);
        if (error.empty()) error = fake.setFloat("ExposureTimeAbs", 1000);
        if (error.empty()) error = fake.setFloat("AcquisitionFrameRate", 100);
        if (!error.empty()) return;
        camera = std::make_unique<VisionCameraHIK>();
        if (!camera->InitCamera() || !camera->OpenCamera()) error = "the camera did not open";
    }
    ~Session() { camera.reset(); }

    // Waits for the next frame copied into the live frame; false after 5 s.
    static bool nextFrame() {
        // FramesCopied is a static counter, so any newly copied frame ends the wait; 10,000 polls
        // of 500 us give the 5 s limit, and the function does not say how many frames passed.
        const uint64_t start = VisionCameraHIK::FramesCopied();
        for (int i = 0; i < 10000; ++i) {
            if (VisionCameraHIK::FramesCopied() != start) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
};

void frames(benchmark::State& state, const char* format) {
    Session s(format);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // Waits for streaming to start so the first timed iteration does not include it; its result is
    // not checked.
    Session::nextFrame();
    double fromComplete = 0, fromFirst = 0;
    // The drop counter is static and outlives sessions, so only the difference from this baseline
    // is reported.
    const uint64_t dropped = VisionCameraHIK::FramesDropped();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!Session::nextFrame()) {
            state.SkipWithError("no frame within 5 s");
            return;
        }
        uint64_t c = 0, f = 0;
        VisionCameraHIK::LastFrameLatency(c, f);
        // Dividing by 1e6 gives milliseconds, so the latencies arrive in nanoseconds: 4,200,000
        // becomes 4.2 ms.
        fromComplete += c / 1e6;
        fromFirst += f / 1e6;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double n = double(state.iterations());
    // Wall-clock rate over the whole loop: 100 frames in 2.5 s gives 40 fps.
    state.counters["fps"] = n / seconds;
    state.counters["copy_path_ms"] = fromComplete / n;
    state.counters["first_packet_to_copy_ms"] = fromFirst / n;
    state.counters["dropped"] = double(VisionCameraHIK::FramesDropped() - dropped);
    // Keyed by format so main's table can find each row; a skipped run leaves no copy_path key and
    // main skips that format.
    gMs[std::string("copy_path/") + format] = fromComplete / n;
    gMs[std::string("first_packet/") + format] = fromFirst / n;
    gMs[std::string("fps/") + format] = n / seconds;
}

void photograph(benchmark::State& state) {
    Session s("BayerRG8");
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // Rotate mode 1 is the quarter turn the summary line names.
    s.camera->SetRotateMode(1);
    Session::nextFrame();
    for (auto _ : state) {
        if (s.camera->TakePhoto() != 0) {
            state.SkipWithError("TakePhoto failed");
            return;
        }
    }
    // Records the photograph's size, so the run shows the dimensions after rotation.
    state.counters["width"] = s.camera->GetWidth(0);
    state.counters["height"] = s.camera->GetHeight(0);
}

// The station's photograph: request to a frame started after it, snapshot,
// quarter turn. The frame period is its reference (a fresh frame is on
// average half a period away, plus its transfer).
void requestToPhotograph(benchmark::State& state) {
    Session s("BayerRG8");
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.camera->SetRotateMode(1);
    Session::nextFrame();
    // Frames copied while the photographs are taken give the frame period: 20 photographs over 1.0
    // s with 40 frames copied gives 25 ms.
    const uint64_t framesBefore = VisionCameraHIK::FramesCopied();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (s.camera->TakePhoto() != 0) {
            state.SkipWithError("TakePhoto failed");
            return;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = double(VisionCameraHIK::FramesCopied() - framesBefore);
    // With no frame copied the key is not stored, and main prints 0 for both the period and the
    // ratio.
    if (frames > 0) gMs["frame_period"] = seconds / frames * 1e3;
}

// Longest gap between 5 ms ticks of the event loop while a photograph waits
// for a frozen camera (frame timeout 1 s), and how long closing it takes.
void stallWhileCameraTimesOut(benchmark::State& state, bool offThread) {
    Session s("Mono8");
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    Session::nextFrame();
    // A 1 s frame timeout bounds each frozen wait; the loop's value is put back to 3000 after the
    // loop.
    oculon::cameraSettings().frameTimeoutMs = 1000;
    double longestMs = 0, closeMs = 0;
    for (auto _ : state) {
        s.fake.freeze(true);
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer probe;
        // Ticks arrive only while this thread processes events, so the gap since the previous tick
        // is how long the loop was kept from running.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        probe.start(5);
        clock.start();
        int result = 0;
        if (offThread)
            garrow::runCameraWork(nullptr, [&] { result = s.camera->TakePhoto(); });
        else
            result = s.camera->TakePhoto();
        // Delivers a tick that fell due during the call; the next line also counts the time since
        // the last tick, so a stall with no tick after it is still measured.
        QCoreApplication::processEvents();  // the tick that waited behind the call
        longest = std::max(longest, clock.elapsed() - last);
        probe.stop();
        // TakePhoto returns 0 on success, and a frozen camera must not give one, or the wait was
        // never measured.
        if (result == 0) {
            state.SkipWithError("the frozen camera gave a photograph");
            s.fake.freeze(false);
            return;
        }
        // Each iteration overwrites these, so only the last one is reported; the registration runs
        // a single iteration.
        longestMs = double(longest);
        const auto closing = std::chrono::steady_clock::now();
        s.camera->CloseCamera(0);
        closeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count();
        s.fake.freeze(false);
        // Reopening and waiting for frames to flow again are kept out of the timed part.
        state.PauseTiming();
        s.camera->InitCamera();
        s.camera->OpenCamera();
        Session::nextFrame();
        state.ResumeTiming();
    }
    oculon::cameraSettings().frameTimeoutMs = 3000;
    const std::string key = offThread ? "worker" : "same_thread";
    state.counters["longest_stall_ms"] = longestMs;
    state.counters["close_ms"] = closeMs;
    gMs["stall/" + key] = longestMs;
    gMs["close/" + key] = closeMs;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    // Stores each successful iteration run's adjusted real time in milliseconds: the time is in
    // the run's unit, dividing by its multiplier gives seconds, so 12.5 in kMillisecond becomes
    // 12.5 / 1e3 x 1e3 = 12.5; errored runs leave no key.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                gMs[r.run_name.function_name] = r.GetAdjustedRealTime() /
                                          benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Made before anything else so QTimer and processEvents in the frozen-camera run have an
    // application; it lives until main returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Loaded before the check below, which asks cameraSdk whether it is there.
    oculon::loadCameraSdk();
    benchmark::RegisterBenchmark("memcpy_bgr_2448x2048", memcpyReference)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The camera runs need both the fake camera's binary and the SDK; otherwise only the memcpy
    // reference is registered.
    const bool fake = !plaquet::test::FakeCamera::binaryPath().empty() && oculon::cameraSdk();
    if (fake) {
        // Fixed iteration counts, as each frame is paced by the camera's 100 fps set in Session:
        // 100 frames take about a second.
        for (const char* format : {"Mono8", "BayerRG8", "RGB8"})
            benchmark::RegisterBenchmark((std::string("frames_2448x2048/") + format).c_str(),
                                         [format](benchmark::State& st) { frames(st, format); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(100);
        benchmark::RegisterBenchmark("take_photo_2448x2048_rotate1", photograph)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20);
        benchmark::RegisterBenchmark("request_to_photograph_2448x2048", requestToPhotograph)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20);
        // One iteration each, since every iteration waits out the 1 s timeout and reopens the
        // camera.
        for (bool worker : {false, true})
            benchmark::RegisterBenchmark(worker ? "frozen_camera/worker_thread" : "frozen_camera/same_thread",
                                         [worker](benchmark::State& st) { stallWhileCameraTimesOut(st, worker); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    } else {
        std::printf("fake camera (%s) or the camera layer module missing: only the memcpy "
                    "reference runs\n",
                    plaquet::test::FakeCamera::kBinary);
    }
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Reads 0 if the memcpy run was filtered out or failed; every ratio then prints 0.
    const double ref = gMs["memcpy_bgr_2448x2048"];
    std::printf("\nframe to BGR copy at 2448 x 2048 (%.1f MB of BGR); memcpy of the same bytes: %.2f ms\n",
                kBgrBytes / 1e6, ref);
    std::printf("%-10s %8s %14s %10s %22s %6s\n", "format", "fps", "copy_path_ms", "/memcpy",
                "first_packet_to_copy", "<10ms");
    for (const char* format : {"Mono8", "BayerRG8", "RGB8"}) {
        auto it = gMs.find(std::string("copy_path/") + format);
        if (it == gMs.end()) continue;
        // The last column says whether the copy path stayed under 10 ms.
        std::printf("%-10s %8.1f %14.2f %9.1fx %19.2f ms %6s\n", format,
                    gMs[std::string("fps/") + format], it->second, ref > 0 ? it->second / ref : 0,
                    gMs[std::string("first_packet/") + format], it->second < 10 ? "yes" : "NO");
    }
    if (auto it = gMs.find("take_photo_2448x2048_rotate1"); it != gMs.end())
        std::printf("photograph (fresh frame, snapshot, quarter turn, bottom-first rows): %.2f ms, %.1fx memcpy\n",
                    it->second, ref > 0 ? it->second / ref : 0);
    if (auto it = gMs.find("request_to_photograph_2448x2048"); it != gMs.end())
        std::printf("request to photograph: %.1f ms; frame period %.1f ms (%.2fx)\n", it->second,
                    gMs["frame_period"], gMs["frame_period"] > 0 ? it->second / gMs["frame_period"] : 0);
    // The stall line is printed only when the worker run stored its result; the ratio is the
    // same-thread stall over the worker stall.
    if (gMs.count("stall/worker"))
        std::printf("frozen camera, frame timeout 1 s: longest event-loop stall %.0f ms with the "
                    "camera on a worker (goal < 100 ms) against %.0f ms on the loop's thread "
                    "(%.0fx); closing it %.0f ms (goal < 1000 ms)\n",
                    gMs["stall/worker"], gMs["stall/same_thread"],
                    gMs["stall/worker"] > 0 ? gMs["stall/same_thread"] / gMs["stall/worker"] : 0,
                    gMs["close/worker"]);
    benchmark::Shutdown();
    return 0;
}
