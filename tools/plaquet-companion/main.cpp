// plaquet-companion: stands in for the companion cutting program, so that the
// whole road from layout to cutting can be run and tested without a machine.
#include "CalibrationBuilder.h"
#include "CompanionSimulator.h"
#include "platform/FileBytes.h"
#include "platform/LocalSocket.h"
#include "platform/ProgramFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <unistd.h>

using namespace plaquet;
using namespace plaquet::companion;

namespace {

// Printed for --help and appended to argument errors.
const char* kUsage = R"(usage: plaquet-companion --out DIR [options]

Listens on "$XDG_RUNTIME_DIR/Morvane Ostrel" (or /tmp/plaquet-<uid>/Morvane Ostrel when
XDG_RUNTIME_DIR is unset) until stopped, logging every message on one line.
Layouts received (types 21, 22) are written to DIR as layout-NNNN.json and .svg,
calibration crosses (23) as crosses-NNNN.json.

The announcement (20) is answered with a calibration block (type 1):
  --para FILE          send the bytes of FILE (a para.dat) as they are, unchecked
  --tiles CxR          projectors side by side and one above the other (1x1)
  --tile-size WxH      pixels of one projector (1024x768)
  --output X0,X1,Y0,Y1 output pixel range (the whole projector canvas)
  --desktop X,Y        screen position of the projector canvas (0,0)
  --work WxH           work area in mm (1200x900)
  --grid CxR           calibration grid cells, 0x0 for none (8x6)
  --keystone K         top edge narrower than the bottom by fraction K (0)
  --no-answer          do not answer the announcement
  --photo-dir DIR      where the photograph of cut crosses goes (the program folder)
  --hide               the photograph shows a hide with a hole lying on the table
When crosses are cut (23), a synthetic photograph of the table showing them is
written as Image_Read.jpg, the camera's substitute photograph.
Send the block again to connected programs with SIGUSR1, or type "resend".
)";

// Set by the signal handler or by a "quit" line, and tested by the main loop. It is volatile
// sig_atomic_t because a handler writes it.
volatile sig_atomic_t gStop = 0;
// Self-pipe: the handler writes one byte so the poll in runOnce wakes up, 'r' to resend and 'q' to
// stop. The pipe is non-blocking, so a full pipe makes the write fail instead of blocking inside
// the handler.
int gWakePipe[2] = {-1, -1};

void onSignal(int sig) {
    if (sig == SIGUSR1) {
        char c = 'r';
        [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], &c, 1);
    } else {
        gStop = 1;
        char c = 'q';
        [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], &c, 1);
    }
}

// The separator must follow the first number directly, and nothing may follow the second.
// "1200x900" gives 1200 and 900, while "1200x" and "1200 x900" fail. strtod skips leading spaces,
// so "1200x 900" passes.
bool parsePair(const char* s, char sep, double& a, double& b) {
    char* end = nullptr;
    a = std::strtod(s, &end);
    if (end == s || *end != sep)
        return false;
    const char* second = end + 1;
    b = std::strtod(second, &end);
    return end != second && *end == '\0';
}

// Both values must be whole, so "2.5x1" fails.
bool parseIntPair(const char* s, char sep, int& a, int& b) {
    double x, y;
    if (!parsePair(s, sep, x, y) || x != static_cast<int>(x) || y != static_cast<int>(y))
        return false;
    a = static_cast<int>(x);
    b = static_cast<int>(y);
    return true;
}

// Exit status 2 marks every argument or setup error.
int fail(const std::string& message) {
    std::fprintf(stderr, "plaquet-companion: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string outDir, paraFile, photoDir;
    bool answer = true;
    bool drawHide = false;
    CalibrationOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--no-answer") {
            answer = false;
            continue;
        }
        if (a == "--hide") {
            drawHide = true;
            continue;
        }
        // Only the two flags above take no value, so an unknown option given last is reported as a
        // missing value rather than unknown.
        if (i + 1 >= argc)
            return fail("missing value after " + a + "\n" + kUsage);
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--photo-dir") {
            photoDir = v;
        } else if (a == "--out") {
            outDir = v;
        } else if (a == "--para") {
            paraFile = v;
        } else if (a == "--tiles") {
            ok = parseIntPair(v, 'x', o.tileColumns, o.tileRows);
        } else if (a == "--tile-size") {
            ok = parseIntPair(v, 'x', o.tileWidth, o.tileHeight);
        } else if (a == "--desktop") {
            ok = parseIntPair(v, ',', o.desktopLeft, o.desktopTop);
        } else if (a == "--work") {
            ok = parsePair(v, 'x', o.workWidthMm, o.workHeightMm);
        } else if (a == "--grid") {
            ok = parseIntPair(v, 'x', o.gridColumns, o.gridRows);
        } else if (a == "--keystone") {
            char* end = nullptr;
            o.keystone = std::strtod(v, &end);
            // The keystone must be a complete number strictly between -1 and 1.
            ok = end != v && *end == '\0' && o.keystone > -1 && o.keystone < 1;
        } else if (a == "--output") {
            // Four comma-separated integers are required. Text after the fourth is not checked.
            ok = std::sscanf(v, "%d,%d,%d,%d", &o.outputStartX, &o.outputEndX, &o.outputStartY,
                             &o.outputEndY) == 4;
        } else {
            return fail("unknown option " + a + "\n" + kUsage);
        }
        if (!ok)
            return fail("bad value for " + a + ": " + v);
    }
    if (outDir.empty())
        return fail(std::string("--out DIR is required\n") + kUsage);
    std::error_code ec;
    // The error code is ignored, because the is_directory test below decides success.
    std::filesystem::create_directories(outDir, ec);
    if (!std::filesystem::is_directory(outDir))
        return fail("cannot create " + outDir);
    // The product is taken in 64 bits so a large grid cannot overflow int before the comparison.
    if (o.gridColumns < 0 || o.gridRows < 0 ||
        static_cast<uint64_t>(o.gridColumns) * static_cast<uint64_t>(o.gridRows) >
            kMaxCalibrationCells)
        return fail("--grid must have between 0 and " + std::to_string(kMaxCalibrationCells) +
                    " cells");

    std::string calibration;
    if (answer) {
        if (!paraFile.empty()) {
            // readFileBytes returns error text, and any non-empty result is treated as failure.
            // With --no-answer, calibration stays empty.
            if (!readFileBytes(paraFile, calibration, 64u << 20).empty())
                return fail("cannot read " + paraFile);
        } else {
            calibration = encodeProjectorCalibration(buildCalibration(o));
        }
    }

    std::string socketPath = companionSocketPath();
    if (socketPath.empty())
        return fail("no private runtime folder for the socket");
    // The pipe must exist before the handlers are installed, since onSignal writes to
    // gWakePipe[1].
    if (::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail("pipe failed");
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // sa_flags is zero, so SA_RESTART is not set. SIGHUP stops the program like SIGINT and
    // SIGTERM.
    for (int sig : {SIGINT, SIGTERM, SIGUSR1, SIGHUP})
        sigaction(sig, &sa, nullptr);
    // SIGPIPE is ignored so a write to a client that has gone returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    CompanionSimulator sim(socketPath, outDir, calibration, stdout);
    sim.setPhotoFolder(photoDir.empty() ? programFolder() : photoDir);
    sim.setDrawHide(drawHide);
    std::string error;
    if (!sim.start(error))
        return fail(error);

    bool watchStdin = true;
    std::string pendingInput;
    while (!gStop) {
        std::vector<int> watched = {gWakePipe[0]};
        if (watchStdin)
            watched.push_back(STDIN_FILENO);
        // ready follows the order of watched, so ready[1] is read only when stdin was added.
        std::vector<bool> ready = sim.runOnce(-1, watched);
        if (ready[0]) {
            char buf[64];
            ssize_t n;
            bool resend = false;
            // Drains the pipe until the non-blocking read finds it empty, so several SIGUSR1
            // signals make one resend. 'q' bytes are only drained, since gStop is already set and
            // ends the loop.
            while ((n = ::read(gWakePipe[0], buf, sizeof buf)) > 0)
                resend = resend || std::memchr(buf, 'r', static_cast<size_t>(n)) != nullptr;
            if (resend)
                sim.resend();
        }
        if (watchStdin && ready[1]) {
            char buf[256];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            // End of file or a read error stops watching stdin.
            if (n <= 0) {
                watchStdin = false; // no console: keep running until a signal
                continue;
            }
            pendingInput.append(buf, static_cast<size_t>(n));
            // Only complete lines are acted on, and a partial line waits in pendingInput for the
            // next read. Lines must match exactly, so "resend\r" does nothing.
            for (size_t nl; (nl = pendingInput.find('\n')) != std::string::npos;) {
                std::string line = pendingInput.substr(0, nl);
                pendingInput.erase(0, nl + 1);
                if (line == "resend")
                    sim.resend();
                else if (line == "quit")
                    gStop = 1;
            }
        }
    }
    std::fprintf(stdout, "stopped\n");
    return 0;
}
