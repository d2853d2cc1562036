// Aravis's fake GigE Vision camera as a real process on 127.0.0.1, for tests
// and benchmarks of the camera manager. The fake camera also listens on the
// broadcast address of its port, so only one can run on the machine: a lock
// file serialises every process that starts one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plaquet::test {

class FakeCamera {
public:
    static constexpr const char* kBinary = "arv-fake-gv-camera-0.8";
    static constexpr const char* kAddress = "127.0.0.1";

    /// Full path of the fake camera program, or "" when it is not installed.
    static std::string binaryPath();

    /// Takes the machine-wide lock (waits for another test's fake camera to
    /// go away); no camera runs yet.
    FakeCamera();
    /// Stops the camera and releases the lock.
    ~FakeCamera();
    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;

    /// Starts the camera with `serial` and waits until it answers. "" on
    /// success, else the reason.
    std::string start(const std::string& serial, const std::vector<std::string>& options = {});
    /// Stops the camera process (the "unplugged" camera).
    void stop();
    bool running() const { return mPid > 0; }
    /// Freezes the camera process (no frames, no answers) or lets it go on.
    void freeze(bool frozen);

    /// Sets the image size (the sensor grows to fit) and the pixel format
    /// over the camera's own control channel. "" on success.
    std::string configure(int width, int height, const char* pixelFormat = "Mono8");
    /// Sets a float feature ("AcquisitionFrameRate", "ExposureTimeAbs") while
    /// no one else controls the camera. "" on success.
    std::string setFloat(const char* feature, double value);
    /// Writes a register of the camera as a second client (the fake camera
    /// takes it even while another client controls it). "" on success.
    std::string writeRegister(uint32_t address, uint32_t value);
    /// Exposure time in microseconds as the camera reports it (read as a
    /// second, monitoring client); negative when it cannot be read.
    double exposureUs();

private:
    int mLockFd = -1;
    int mPid = -1;
};

}  // namespace plaquet::test
