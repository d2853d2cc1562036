// The companion link on the user-interface thread: the companion's messages
// are handled when they arrive (a socket notifier), and the main window gets
// signals for what it must change. The main window owns one instance.
//
//   start-up:  link.findCompanion(); ... link.announce();
//   export:    exportLayout(project, request, link.port()) then act on the outcome
//   crosses:   if (sendCalibrationCrosses(crosses, link.port())) showMinimized();
//   signals:   calibrationApplied(update) -> work area, calibration library's machine
//              range, show/hide and place the projector, repaint, "show projection" caption
#pragma once

#include "settings/CompanionReceiver.h"
#include "io/core/CompanionExport.h"
#include "platform/CompanionPeer.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace plaquet {

class CompanionLink : public QObject {
    Q_OBJECT
public:
    /// `machine` is updated and saved to `paraDatPath` when the companion
    /// sends a calibration block.
    CompanionLink(MachineParameters& machine, std::string paraDatPath,
                  std::string socketPath = companionSocketPath(), QObject* parent = nullptr);
    ~CompanionLink() override;

    /// Looks for the companion (connects when it listens).
    bool findCompanion();
    /// Sends the start-up announcement (20) when a companion is there. A
    /// block it sends in answer has been applied when this returns.
    bool announce();
    /// Find and send for the headless export and crosses.
    CompanionPort port();
    CompanionPeer& peer() { return mPeer; }

signals:
    void calibrationApplied(const plaquet::CalibrationUpdate& update);
    void calibrationRefused(const QString& reason);
    /// The companion closed the connection.
    void companionLost();

private:
    void watchChannel();
    void onReadable();

    CompanionReceiver mReceiver;
    CompanionPeer mPeer;
    QSocketNotifier* mNotifier = nullptr;
    uint64_t mWatched = 0; // connection number the notifier belongs to
};

} // namespace plaquet

Q_DECLARE_METATYPE(plaquet::CalibrationUpdate)
