// Connection handling and message logging of the simulated companion.
#include "CompanionSimulator.h"

#include "LayoutWriter.h"
#include "TablePhoto.h"
#include "settings/CompanionReceiver.h"
#include "platform/AtomicFile.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <poll.h>

namespace plaquet::companion {

namespace {
// Gives log names for the companion message types. Any other value is logged as "unknown".
const char* typeName(uint32_t type) {
    switch (type) {
    case kCompanionCalibration:
        return "calibration";
    case kCompanionAnnounce:
        return "announce";
    case kCompanionExport:
        return "export";
    case kCompanionExportAndCut:
        return "export-and-cut";
    case kCompanionCrosses:
        return "crosses";
    }
    return "unknown";
}

// Decodes the very bytes that will be sent. A block that fails to decode is still sent, and the
// log carries the decoder's error.
std::string describeCalibration(std::string_view bytes) {
    auto m = decodeCalibrationMessage(bytes);
    if (!m.data)
        return "malformed: " + m.error;
    const auto& b = m.data->block;
    return "work " + std::to_string(b.workWidthMm) + "x" + std::to_string(b.workHeightMm) +
           " mm, grid " + std::to_string(b.gridColumns) + "x" + std::to_string(b.gridRows);
}
// The highest number of the "<stem>-NNNN.<ext>" files in `dir` (0 for none):
// a new run numbers on from there instead of overwriting the last run's files.
int highestNumber(const std::string& dir, std::string_view stem) {
    int highest = 0;
    std::error_code ec;
    // The error_code form ends the loop on a missing or unreadable folder, giving 0 instead of
    // throwing.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names made of the stem, a '-', and at least one more character go on to parsing.
        if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 ||
            name[stem.size()] != '-')
            continue;
        const char* first = name.data() + stem.size() + 1;
        const char* last = name.data() + name.size();
        int n = 0;
        auto r = std::from_chars(first, last, n);
        // The number must be followed by a '.'. "layout-0012.json" gives 12, while "layout-12" and
        // "layout-x.json" are skipped.
        if (r.ec == std::errc() && r.ptr != first && r.ptr < last && *r.ptr == '.' && n > highest)
            highest = n;
    }
    return highest;
}

} // namespace

// mOutDir is declared before mLayouts and mCrosses, so it is already set when highestNumber reads
// it. The next ++ then writes highest+1.
CompanionSimulator::CompanionSimulator(std::string socketPath, std::string outDir,
                                       std::string calibration, std::FILE* log)
    : mSocketPath(std::move(socketPath)), mOutDir(std::move(outDir)),
      mCalibration(std::move(calibration)), mLog(log),
      mLayouts(highestNumber(mOutDir, "layout")), mCrosses(highestNumber(mOutDir, "crosses")) {}

// Must succeed before runOnce, which dereferences mListener.
bool CompanionSimulator::start(std::string& error) {
    mListener = std::make_unique<LocalListener>(mSocketPath);
    if (!mListener->isListening()) {
        error = mListener->error();
        return false;
    }
    log(0, "listening at " + mSocketPath + ", writing to " + mOutDir);
    return true;
}

// Prefixes each line with the UTC time to the millisecond. Id 0 means no connection and omits the
// "#id" part. Each line is flushed so it appears at once.
void CompanionSimulator::log(int id, const std::string& line) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    std::fprintf(mLog, "%s.%03d ", stamp, static_cast<int>(ms.count()));
    if (id > 0)
        std::fprintf(mLog, "#%d ", id);
    std::fprintf(mLog, "%s\n", line.c_str());
    std::fflush(mLog);
}

// outputPath("layout", 7, "json") gives "<outDir>/layout-0007.json". Numbers above 9999 simply
// take more digits.
std::string CompanionSimulator::outputPath(const char* stem, int number, const char* ext) const {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%04d.%s", stem, number, ext);
    return mOutDir + "/" + name;
}

// An empty block sends nothing. Otherwise it waits up to ten seconds. A delivered result of 1 is
// logged as applied and any other as refused. An undelivered send logs its status name.
void CompanionSimulator::sendCalibration(Connection& c) {
    if (mCalibration.empty())
        return;
    SendResult r = c.channel->send(kCompanionCalibration, mCalibration, std::chrono::seconds(10));
    log(c.id, "send 1 calibration cb=" + std::to_string(mCalibration.size()) + " (" +
                  describeCalibration(mCalibration) + ") -> " +
                  (r.delivered() ? "result " + std::to_string(r.result) +
                                       (r.result == 1 ? " applied" : " refused")
                                 : std::string(sendStatusName(r.status))));
}

// The returned value is the result that goes back to the program for this message: 1 when handled,
// 0 when refused, unwritten or ignored.
int32_t CompanionSimulator::handle(Connection& c, uint32_t type, std::string_view bytes) {
    std::string head = "recv " + std::to_string(type) + " " + typeName(type) +
                       " cb=" + std::to_string(bytes.size());
    if (type == kCompanionAnnounce) {
        log(c.id, head + " -> result 1");
        // Answered at once, while the program still waits for this result.
        sendCalibration(c);
        return 1;
    }
    if (type == kCompanionExport || type == kCompanionExportAndCut) {
        DecodedLayout layout;
        std::string error;
        if (!decodeLayoutBlock(bytes, layout, error)) {
            log(c.id, head + " refused: " + error + " -> result 0");
            return 0;
        }
        // The number is taken before writing. A failed write leaves a gap in the numbering, and
        // the next layout does not reuse it.
        int n = ++mLayouts;
        std::string json = outputPath("layout", n, "json"), svg = outputPath("layout", n, "svg");
        std::string e1 = writeFileAtomically(json, layoutJson(layout, type).dump(2) + "\n");
        std::string e2 = writeFileAtomically(svg, layoutSvg(layout));
        // Either failed write gives result 0, and both error texts are joined in the log.
        if (!e1.empty() || !e2.empty()) {
            log(c.id, head + " not written: " + e1 + e2 + " -> result 0");
            return 0;
        }
        log(c.id, head + " pieces=" + std::to_string(layout.pieces.size()) + " -> " + json +
                      " and .svg -> result 1");
        return 1;
    }
    if (type == kCompanionCrosses) {
        CalibrationCrosses crosses;
        if (!decodeCrosses(bytes, crosses)) {
            log(c.id, head + " refused: crosses are 144 bytes -> result 0");
            return 0;
        }
        std::string json = outputPath("crosses", ++mCrosses, "json");
        std::string e = writeFileAtomically(json, crossesJson(crosses).dump(2) + "\n");
        if (!e.empty()) {
            log(c.id, head + " not written: " + e + " -> result 0");
            return 0;
        }
        // The camera's substitute photograph: the table with the crosses cut.
        std::string photo;
        // The photograph is written only when a folder was set. A '/' is added only if the folder
        // lacks a trailing one.
        if (!mPhotoFolder.empty()) {
            std::vector<cv::Point2d> mm;
            for (const auto& [x, y] : crosses)
                mm.emplace_back(x, y);
            photo = mPhotoFolder + (mPhotoFolder.back() == '/' ? "" : "/") + "Image_Read.jpg";
            Hide hide;
            // The hide stays default-constructed unless drawing was asked for. When drawn, it is
            // sized to the table view derived from the crosses.
            if (mDrawHide) {
                const TableView view = tableViewForCrosses(mm);
                hide = demoHide(view.tableWidthMm, view.tableHeightMm);
            }
            // A failed photograph does not change the result of 1. Its error simply replaces the
            // path in the log.
            if (std::string pe = writeTablePhoto(photo, mm, hide); !pe.empty())
                photo = "photograph not written: " + pe;
        }
        log(c.id, head + " -> " + json + (photo.empty() ? "" : ", " + photo) + " -> result 1");
        return 1;
    }
    // Any other message type is logged and answered with 0.
    log(c.id, head + " ignored -> result 0");
    return 0;
}

void CompanionSimulator::resend() {
    if (mConnections.empty())
        log(0, "resend requested, but no program is connected");
    for (auto& c : mConnections)
        sendCalibration(*c);
}

// The poll array is laid out as the listener at index 0, then one entry per connection, then the
// extra descriptors. The index arithmetic below depends on this order. On timeout or a poll error,
// every extra is reported false and no connection is touched.
std::vector<bool> CompanionSimulator::runOnce(int timeoutMs, const std::vector<int>& extraFds) {
    std::vector<pollfd> fds;
    fds.push_back({mListener->fd(), POLLIN, 0});
    for (auto& c : mConnections)
        fds.push_back({c->channel->fd(), POLLIN, 0});
    for (int fd : extraFds)
        fds.push_back({fd, POLLIN, 0});
    std::vector<bool> extra(extraFds.size(), false);
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0)
        return extra;
    for (size_t i = 0; i < extraFds.size(); ++i)
        extra[i] = fds[fds.size() - extraFds.size() + i].revents & (POLLIN | POLLHUP | POLLERR);
    for (size_t i = 0; i < mConnections.size(); ++i) {
        if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        Connection& c = *mConnections[i];
        // Only connections whose descriptor reported input, hang-up or error are pumped.
        c.channel->pump();
    }
    // Closed channels are dropped only after the pumping pass, and each drop is logged.
    for (auto it = mConnections.begin(); it != mConnections.end();) {
        if (!(*it)->channel->isOpen()) {
            log((*it)->id, "program went away");
            it = mConnections.erase(it);
        } else {
            ++it;
        }
    }
    // New programs are accepted last, so they join the poll set only on the next call. accept is
    // repeated until it returns a negative descriptor.
    if (fds[0].revents & POLLIN) {
        for (int fd; (fd = mListener->accept()) >= 0;) {
            // Ids start at 1, so a connection's log lines never look like the unnumbered id 0
            // lines.
            auto c = std::make_unique<Connection>(Connection{mNextId++, nullptr});
            c->channel = std::make_unique<MessageChannel>(fd);
            // The raw pointer captured by the handler stays valid while the connection lives. The
            // Connection is heap-owned, so growing the vector moves only the unique_ptr.
            Connection* raw = c.get();
            c->channel->setHandler([this, raw](uint32_t type, std::string_view bytes) {
                return handle(*raw, type, bytes);
            });
            log(c->id, "program connected");
            mConnections.push_back(std::move(c));
        }
    }
    return extra;
}

} // namespace plaquet::companion
