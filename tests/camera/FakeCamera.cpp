// Starting, configuring and stopping the fake GigE Vision camera.
#include "FakeCamera.h"

#include <arv.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, passed to posix_spawn so the camera inherits the test's environment.
extern char** environ;

namespace plaquet::test {

namespace {

// A fixed path in /tmp, shared by every process on the machine.
constexpr const char* kLockPath = "/tmp/plaquet-fake-gv-camera.lock";

// The fake camera's control port 3956 (0x0F74) bound on 127.0.0.1.
bool controlPortOpen() {
    // Reads the kernel's UDP socket table line by line and reports true as soon as one line shows
    // the loopback control-port binding.
    std::ifstream udp("/proc/net/udp");
    std::string line;
    while (std::getline(udp, line))
        if (line.find("0100007F:0F74") != std::string::npos) return true;
    return false;
}

// Moves the message out of the GError and clears it; a null error gives "unknown error".
std::string takeError(GError*& error) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    return why;
}

}  // namespace

// Walks the PATH entries separated by ':', using /usr/bin:/bin when PATH is unset, and returns the
// first executable kBinary. The condition start <= size lets the last entry be tried. An empty
// entry yields "/" plus the name; for "/a::/b" the tries are "/a/…", "/…" and "/b/…".
std::string FakeCamera::binaryPath() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + kBinary;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

FakeCamera::FakeCamera() {
    // fchmod makes the lock file usable for every user whatever the umask. flock blocks until the
    // current holder closes its descriptor. If open fails, the object goes on without a lock.
    mLockFd = open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (mLockFd >= 0) {
        fchmod(mLockFd, 0666);
        flock(mLockFd, LOCK_EX);
    }
}

FakeCamera::~FakeCamera() {
    stop();
    if (mLockFd >= 0) close(mLockFd);  // releases the lock
}

void FakeCamera::freeze(bool frozen) {
    // Acts only while a process runs: SIGSTOP halts the camera so it neither sends frames nor
    // answers, and SIGCONT resumes it.
    if (mPid > 0) kill(mPid, frozen ? SIGSTOP : SIGCONT);
}

std::string FakeCamera::start(const std::string& serial, const std::vector<std::string>& options) {
    if (mPid > 0) return "already running";
    const std::string binary = binaryPath();
    if (binary.empty()) return std::string(kBinary) + " is not installed";
    // A bound control port means a camera is already running, and a second one would clash with
    // it.
    if (controlPortOpen()) return "another fake camera already listens on 127.0.0.1:3956";
    // The arguments are the program, -i address and -s serial, followed by the caller's options,
    // such as "-r" with a loss rate.
    std::vector<std::string> args = {binary, "-i", kAddress, "-s", serial};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into the strings in args, which stay alive until posix_spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to /dev/null; stderr is left as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return "cannot start " + binary;
    mPid = pid;
    // Polls up to 100 × 50 ms, about 5 s, for the control port. A child that exits first is reaped
    // and reported; on timeout stop() ends it.
    for (int n = 0; n < 100; ++n) {
        if (controlPortOpen()) return {};
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return std::string(kBinary) + " ended at start";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return std::string(kBinary) + " did not open its control port";
}

void FakeCamera::stop() {
    if (mPid <= 0) return;
    kill(mPid, SIGCONT);  // a frozen camera cannot end
    // After SIGTERM it polls 100 × 20 ms, about 2 s, then sends SIGKILL and waits without a limit,
    // so mPid is -1 on every return path.
    kill(mPid, SIGTERM);
    int status = 0;
    for (int n = 0; n < 100; ++n) {
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(mPid, SIGKILL);
    waitpid(mPid, &status, 0);
    mPid = -1;
}

std::string FakeCamera::configure(int width, int height, const char* pixelFormat) {
    GError* error = nullptr;
    // Each helper opens its own connection by address and releases it before returning, so no
    // connection is held between calls.
    ArvDevice* device = arv_open_device(kAddress, &error);
    if (!device) return takeError(error);
    // The sensor size registers are read-only in the camera's description but
    // the fake camera takes writes to them, which lets Width and Height grow.
    arv_device_write_register(device, 0x11c, static_cast<guint32>(std::max(width, 2048)), &error);
    // Each later step runs only while no error is set, so the first failure ends the chain and is
    // the one returned.
    if (!error) arv_device_write_register(device, 0x118, static_cast<guint32>(std::max(height, 2048)), &error);
    if (!error) arv_device_set_integer_feature_value(device, "Width", width, &error);
    if (!error) arv_device_set_integer_feature_value(device, "Height", height, &error);
    if (!error) arv_device_set_string_feature_value(device, "PixelFormat", pixelFormat, &error);
    std::string why = error ? takeError(error) : std::string();
    g_object_unref(device);
    return why;
}

std::string FakeCamera::setFloat(const char* feature, double value) {
    GError* error = nullptr;
    ArvDevice* device = arv_open_device(kAddress, &error);
    if (!device) return takeError(error);
    arv_device_set_float_feature_value(device, feature, value, &error);
    std::string why = error ? takeError(error) : std::string();
    g_object_unref(device);
    return why;
}

std::string FakeCamera::writeRegister(uint32_t address, uint32_t value) {
    GError* error = nullptr;
    ArvDevice* device = arv_open_device(kAddress, &error);
    if (!device) return takeError(error);
    arv_device_write_register(device, address, value, &error);
    std::string why = error ? takeError(error) : std::string();
    g_object_unref(device);
    return why;
}

// Returns -1 when the device cannot be opened or the feature cannot be read; the error is cleared,
// not passed on.
double FakeCamera::exposureUs() {
    GError* error = nullptr;
    ArvDevice* device = arv_open_device(kAddress, &error);
    if (!device) {
        g_clear_error(&error);
        return -1;
    }
    double us = arv_device_get_float_feature_value(device, "ExposureTimeAbs", &error);
    if (error) {
        g_clear_error(&error);
        us = -1;
    }
    g_object_unref(device);
    return us;
}

}  // namespace plaquet::test
