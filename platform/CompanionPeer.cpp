// Finding, forgetting and sending to the companion program.
#include "CompanionPeer.h"

namespace plaquet {

CompanionPeer::CompanionPeer(std::string socketPath) : mPath(std::move(socketPath)) {}

bool CompanionPeer::isKnown() {
    return mChannel && mChannel->peerAlive();
}

// Depth counts the sends and pumps on the stack. A channel forgotten during one of them, for
// example by a handler, is kept in mRetired until the outermost one ends.
CompanionPeer::Busy::Busy(CompanionPeer& p) : peer(p) {
    ++peer.mDepth;
}

CompanionPeer::Busy::~Busy() {
    if (--peer.mDepth == 0)
        peer.mRetired.clear();
}

void CompanionPeer::forget() {
    if (!mChannel)
        return;
    mChannel->close();
    if (mDepth > 0)
        mRetired.push_back(std::move(mChannel));
    // When nothing is busy, reset destroys the channel at once.
    mChannel.reset();
}

bool CompanionPeer::find() {
    if (isKnown())
        return true;
    // A dead channel is dropped before connecting again; connectLocalSocket reports failure
    // through mError.
    forget();
    int fd = connectLocalSocket(mPath, mError);
    if (fd < 0)
        return false;
    mChannel = std::make_unique<MessageChannel>(fd);
    mChannel->setHandler(mHandler);
    ++mConnectionNumber;
    return true;
}

SendResult CompanionPeer::send(uint32_t type, std::string_view bytes) {
    if (!find())
        return {SendStatus::NoPeer, 0};
    Busy busy(*this);
    MessageChannel* channel = mChannel.get();
    SendResult r = channel->send(type, bytes, mTimeout);
    if (!r.delivered()) {
        mError = sendStatusName(r.status);
        // The handler may have forgotten or replaced the channel during send, so only the channel
        // that failed is forgotten.
        if (mChannel.get() == channel)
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
    if (!mChannel)
        return;
    Busy busy(*this);
    MessageChannel* channel = mChannel.get();
    // As in send: a pump failure forgets the channel only if it is still the current one.
    if (!channel->pump() && mChannel.get() == channel)
        forget();
}

} // namespace plaquet
