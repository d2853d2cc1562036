// One connection to a peer program: synchronous messages in both directions
// over a local stream socket. A send waits for the peer's result; while it
// waits, messages the peer sends are handled, as a window that sends a
// message still answers messages sent to it.
#pragma once

#include "FrameParser.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plaquet {

enum class SendStatus {
    Delivered, ///< the peer handled the message and answered
    NoPeer,    ///< there was nobody to send to
    PeerGone,  ///< the connection broke before the answer came
    TimedOut,  ///< no answer in time; the connection has been closed
};

struct SendResult {
    SendStatus status = SendStatus::NoPeer;
    int32_t result = 0; ///< the peer's answer when delivered
    bool delivered() const { return status == SendStatus::Delivered; }
};

const char* sendStatusName(SendStatus status);

class MessageChannel {
public:
    /// Handles one received message and returns the result sent back.
    using Handler = std::function<int32_t(uint32_t type, std::string_view bytes)>;

    /// Takes ownership of a connected stream socket.
    explicit MessageChannel(int fd);
    ~MessageChannel();
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    int fd() const { return mFd; }
    bool isOpen() const { return mFd >= 0; }
    /// Without a handler, messages are answered with 0.
    void setHandler(Handler handler) { mHandler = std::move(handler); }

    /// Sends a message and waits up to `timeout` for its result. A timeout or
    /// a broken stream closes the connection: a half-written frame would
    /// leave the stream unusable.
    SendResult send(uint32_t type, std::string_view bytes, std::chrono::milliseconds timeout);

    /// Reads what has arrived without blocking and handles every complete
    /// message. Returns false once the connection is closed.
    bool pump();

    /// Checks without blocking whether the peer is still there.
    bool peerAlive();

    void close();

private:
    bool writeAll(std::string_view bytes, std::chrono::steady_clock::time_point deadline);
    /// Waits for bytes until `deadline` and feeds them to the parser. False
    /// on timeout, end of stream or error.
    bool readSome(std::chrono::steady_clock::time_point deadline, bool& timedOut);
    /// Reads whatever is available now. False at end of stream or error.
    bool readAvailable();
    /// Handles complete frames in the buffer; stops at the result for
    /// `awaited` (returned through `result`). False when the stream is broken.
    bool handleFrames(uint32_t awaited, bool& gotResult, int32_t& result);

    int mFd = -1;
    uint32_t mNextSequence = 1;
    FrameParser mParser;
    Handler mHandler;
};

} // namespace plaquet
