// Companion link on the Qt event loop.
#include "CompanionLink.h"

#include <QSocketNotifier>
#include <QtGlobal>

namespace plaquet {

// Routes the receiver's callbacks to signals or the log, and makes the peer hand each incoming
// message to the receiver, whose result it returns.
CompanionLink::CompanionLink(MachineParameters& machine, std::string paraDatPath,
                             std::string socketPath, QObject* parent)
    : QObject(parent), mReceiver(machine, std::move(paraDatPath)), mPeer(std::move(socketPath)) {
    mReceiver.onCalibration = [this](const CalibrationUpdate& u) { emit calibrationApplied(u); };
    mReceiver.onLog = [](const std::string& line) { qWarning("companion: %s", line.c_str()); };
    mReceiver.onRefused = [this](const std::string& why) {
        emit calibrationRefused(QString::fromStdString(why));
    };
    mPeer.setHandler(
        [this](uint32_t type, std::string_view bytes) { return mReceiver.handle(type, bytes); });
}

CompanionLink::~CompanionLink() {
    delete mNotifier;
}

// The notifier is rebuilt only when the connection number changes; 0 stands for no channel. A
// reconnect with a new number replaces the notifier, and the same connection keeps it.
void CompanionLink::watchChannel() {
    const MessageChannel* current = mPeer.channel();
    uint64_t number = current ? mPeer.connectionNumber() : 0;
    if (number == mWatched)
        return;
    // The old notifier is deleted before a new one is made, so at most one exists at a time.
    delete mNotifier;
    mNotifier = nullptr;
    mWatched = number;
    if (current) {
        mNotifier = new QSocketNotifier(current->fd(), QSocketNotifier::Read);
        connect(mNotifier, &QSocketNotifier::activated, this, &CompanionLink::onReadable);
    }
}

// Handles pending input, then rewatches. companionLost fires only when a channel existed before
// the pump and none remains after it.
void CompanionLink::onReadable() {
    bool had = mPeer.channel() != nullptr;
    mPeer.pump();
    watchChannel();
    if (had && !mPeer.channel())
        emit companionLost();
}

bool CompanionLink::findCompanion() {
    bool found = mPeer.find();
    watchChannel();
    return found;
}

// Returns false without sending when no companion is found. The announcement carries four zero
// bytes.
bool CompanionLink::announce() {
    if (!findCompanion())
        return false;
    bool delivered = mPeer.send(kCompanionAnnounce, std::string(4, '\0')).delivered();
    watchChannel();
    return delivered;
}

// Both callbacks capture this, so the port must not be used after the link is destroyed. Each send
// rewatches, because sending may open or drop the channel.
CompanionPort CompanionLink::port() {
    return {[this] { return findCompanion(); },
            [this](uint32_t type, std::string_view bytes) {
                bool delivered = mPeer.send(type, bytes).delivered();
                watchChannel();
                return delivered;
            }};
}

} // namespace plaquet
