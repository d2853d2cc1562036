// Finding, forgetting and sending to the companion program.
#include "CompanionPeer.h"

namespace plaquet {

CompanionPeer::CompanionPeer(std::string socketPath) : mPath(std::move(socketPath)) {}

bool CompanionPeer::isKnown() {
    return mChannel && mChannel->peerAlive();
}

void CompanionPeer::forget() {
    mChannel.reset();
}

bool CompanionPeer::find() {
    if (isKnown())
        return true;
    forget();
    int fd = connectLocalSocket(mPath, mError);
    if (fd < 0)
        return false;
    mChannel = std::make_unique<MessageChannel>(fd);
    mChannel->setHandler(mHandler);
    return true;
}

SendResult CompanionPeer::send(uint32_t type, std::string_view bytes) {
    if (!find())
        return {SendStatus::NoPeer, 0};
    SendResult r = mChannel->send(type, bytes, mTimeout);
    if (!r.delivered()) {
        mError = sendStatusName(r.status);
        forget();
    }
    return r;
}

void CompanionPeer::setHandler(MessageChannel::Handler handler) {
    mHandler = std::move(handler);
    if (mChannel)
        mChannel->setHandler(mHandler);
}

void CompanionPeer::pump() {
    if (mChannel && !mChannel->pump())
        forget();
}

} // namespace plaquet
