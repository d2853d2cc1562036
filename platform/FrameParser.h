// Cuts a byte stream into link frames, whatever pieces the bytes arrive in.
#pragma once

#include "MessageFrame.h"

#include <deque>
#include <string>

namespace plaquet {

class FrameParser {
public:
    explicit FrameParser(uint32_t maxPayload = kMaxFramePayload) : mMaxPayload(maxPayload) {}

    void feed(const char* data, size_t size);

    enum class Status { Frame, NeedMore, Broken };
    /// Takes the next complete frame. Frames that came before a bad header
    /// are still returned; after it the stream cannot be resynchronised and
    /// the parser stays Broken.
    Status next(Frame& out);

    bool broken() const { return mBroken; }
    /// Frames complete and waiting, and whether a frame is half received.
    size_t ready() const { return mReady.size(); }
    bool midFrame() const { return !mHead.empty() || mInBody; }

private:
    // A body is appended straight into its frame, so a large message is
    // copied once on its way in.
    std::string mHead;
    bool mInBody = false;
    Frame mBody;
    std::deque<Frame> mReady;
    uint32_t mMaxPayload;
    bool mBroken = false;
};

} // namespace plaquet
