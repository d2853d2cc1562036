// The simulated companion cutting program: listens on the companion socket,
// answers announcements with a calibration block, and records every layout
// and set of crosses it receives.
#pragma once

#include "platform/LocalListener.h"
#include "platform/MessageChannel.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace plaquet::companion {

class CompanionSimulator {
public:
    /// `calibration` is sent as it stands (it may be deliberately broken);
    /// empty means announcements are not answered.
    CompanionSimulator(std::string socketPath, std::string outDir, std::string calibration,
                       std::FILE* log);

    bool start(std::string& error);
    /// Waits up to `timeoutMs` for activity and handles it. `extraFds` are
    /// watched too; returns, for each, whether it became readable (or ended).
    std::vector<bool> runOnce(int timeoutMs, const std::vector<int>& extraFds = {});
    /// Sends the calibration block again to every connected program.
    void resend();
    /// Folder of the table photograph written when crosses are cut.
    void setPhotoFolder(std::string folder) { mPhotoFolder = std::move(folder); }
    /// The photograph shows a hide with a hole lying on the table.
    void setDrawHide(bool draw) { mDrawHide = draw; }
    size_t connections() const { return mConnections.size(); }

private:
    struct Connection {
        int id;
        std::unique_ptr<MessageChannel> channel;
    };
    int32_t handle(Connection& c, uint32_t type, std::string_view bytes);
    void sendCalibration(Connection& c);
    void log(int id, const std::string& line);
    std::string outputPath(const char* stem, int number, const char* ext) const;

    std::string mSocketPath;
    std::string mOutDir;
    std::string mCalibration;
    std::string mPhotoFolder;
    bool mDrawHide = false;
    std::FILE* mLog;
    std::unique_ptr<LocalListener> mListener;
    std::vector<std::unique_ptr<Connection>> mConnections;
    int mNextId = 1;
    int mLayouts = 0;
    int mCrosses = 0;
};

} // namespace plaquet::companion
