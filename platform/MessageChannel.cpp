// Synchronous framed messages over a non-blocking local socket.
#include "MessageChannel.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plaquet {

using Clock = std::chrono::steady_clock;

const char* sendStatusName(SendStatus status) {
    switch (status) {
    case SendStatus::Delivered:
        return "delivered";
    case SendStatus::NoPeer:
        return "no peer";
    case SendStatus::PeerGone:
        return "peer gone";
    case SendStatus::TimedOut:
        return "timed out";
    }
    return "?";
}

namespace {
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped to between 0 and 2^30 so it fits poll's int timeout. A passed deadline gives 0, a
    // poll that does not wait.
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}
} // namespace

// The channel owns the descriptor from here on and closes it in close() or on destruction.
// Non-blocking mode keeps recv and send from waiting beyond the poll deadlines.
MessageChannel::MessageChannel(int fd) : mFd(fd) {
    if (mFd >= 0) {
        ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) | O_NONBLOCK);
        ::fcntl(mFd, F_SETFD, FD_CLOEXEC);
    }
}

MessageChannel::~MessageChannel() {
    close();
}

void MessageChannel::close() {
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

// Drains everything the socket holds right now into the parser. Returns false on end of stream or
// a real error, and true once the socket would block.
bool MessageChannel::readAvailable() {
    char buf[65536];
    for (;;) {
        ssize_t n = ::recv(mFd, buf, sizeof buf, 0);
        if (n > 0) {
            mParser.feed(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Waits no later than the deadline, then reads a single chunk. An interrupted poll returns true,
// so the caller loops and recomputes the timeout. `timedOut` tells a reached deadline apart from a
// closed or failed peer; recv returning 0 gives false.
bool MessageChannel::readSome(Clock::time_point deadline, bool& timedOut) {
    timedOut = false;
    pollfd p{mFd, POLLIN, 0};
    int r = ::poll(&p, 1, remainingMs(deadline));
    if (r < 0 && errno == EINTR)
        return true;
    if (r == 0) {
        timedOut = true;
        return false;
    }
    if (r < 0)
        return false;
    char buf[65536];
    ssize_t n = ::recv(mFd, buf, sizeof buf, 0);
    if (n > 0) {
        mParser.feed(buf, static_cast<size_t>(n));
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

bool MessageChannel::writeAll(std::string_view bytes, Clock::time_point deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::send(mFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // While our frame does not fit, keep taking the peer's bytes in: it
        // may itself be blocked writing to us, and neither side would move.
        pollfd p{mFd, POLLOUT | POLLIN, 0};
        int r = ::poll(&p, 1, remainingMs(deadline));
        // The deadline passed while the frame was still not out.
        if (r == 0)
            return false;
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (p.revents & POLLIN) && !readAvailable())
            return false;
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL)))
            return false;
    }
    return true;
}

// Handles parsed frames in order until the parser needs more. Each incoming message is answered
// with a result frame carrying its sequence. `awaited` 0 means no result is expected; send never
// issues sequence 0, so then every result is dropped. Returns false when the stream is broken, the
// handler closed the connection, or the reply could not be written.
bool MessageChannel::handleFrames(uint32_t awaited, bool& gotResult, int32_t& result) {
    Frame frame;
    for (;;) {
        auto status = mParser.next(frame);
        if (status == FrameParser::Status::Broken)
            return false;
        if (status == FrameParser::Status::NeedMore)
            return true;
        if (frame.header.kind == FrameKind::Result) {
            // Results of earlier sends that timed out are dropped.
            if (awaited != 0 && frame.header.sequence == awaited) {
                gotResult = true;
                result = frame.header.result();
                return true;
            }
            continue;
        }
        // Without a handler, each message is answered 0. A handler may run a nested send that
        // fails and closes this channel, hence the check after it.
        int32_t answer = mHandler ? mHandler(frame.header.value, frame.payload) : 0;
        if (mFd < 0)
            return false; // the handler closed the connection
        std::string reply = encodeResultFrame(frame.header.sequence, answer);
        // The reply has its own five-second deadline, independent of any send in progress.
        if (!writeAll(reply, Clock::now() + std::chrono::seconds(5)))
            return false;
    }
}

SendResult MessageChannel::send(uint32_t type, std::string_view bytes,
                                std::chrono::milliseconds timeout) {
    if (mFd < 0)
        return {SendStatus::NoPeer, 0};
    // An oversized payload is refused before anything is written, and the connection stays open.
    if (bytes.size() > kMaxFramePayload)
        return {SendStatus::PeerGone, 0};
    auto deadline = Clock::now() + timeout;
    // The counter wraps from its maximum to 1, skipping 0, which handleFrames treats as "no result
    // awaited".
    uint32_t sequence = mNextSequence++;
    if (mNextSequence == 0)
        mNextSequence = 1;
    // Header and body go out separately: a layout body is not copied again.
    FrameHeader head{FrameKind::Message, sequence, type, static_cast<uint32_t>(bytes.size())};
    auto headBytes = head.toBytes();
    if (!writeAll({reinterpret_cast<const char*>(headBytes.data()), headBytes.size()}, deadline) ||
        !writeAll(bytes, deadline)) {
        // A frame only partly written would leave the stream out of step, so the connection closes
        // either way. The clock decides which status is reported.
        bool late = Clock::now() >= deadline;
        close();
        return {late ? SendStatus::TimedOut : SendStatus::PeerGone, 0};
    }
    // Alternates between handling parsed frames and reading more, until the result with this
    // sequence arrives or the deadline passes. Messages the peer sends meanwhile are handled and
    // answered.
    for (;;) {
        bool gotResult = false;
        int32_t result = 0;
        if (!handleFrames(sequence, gotResult, result)) {
            close();
            return {SendStatus::PeerGone, 0};
        }
        if (gotResult)
            return {SendStatus::Delivered, result};
        bool timedOut = false;
        if (!readSome(deadline, timedOut)) {
            close();
            return {timedOut ? SendStatus::TimedOut : SendStatus::PeerGone, 0};
        }
    }
}

// Takes in only what is already there and handles every complete frame. It closes the connection
// on end of stream or a broken stream, and reports whether it is still open.
bool MessageChannel::pump() {
    if (mFd < 0)
        return false;
    bool open = readAvailable();
    bool gotResult = false;
    int32_t result = 0;
    // Complete messages that arrived before the end of the stream still count.
    if (!handleFrames(0, gotResult, result) || !open) {
        close();
        return false;
    }
    // A handler may have closed the channel during handleFrames.
    return mFd >= 0;
}

// A zero-timeout poll with no event means alive. Peeking at one byte leaves any waiting data for
// the parser. Zero bytes means the peer closed the stream in order.
bool MessageChannel::peerAlive() {
    if (mFd < 0)
        return false;
    pollfd p{mFd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return true;
    if (p.revents & (POLLERR | POLLNVAL))
        return false;
    char c;
    ssize_t n = ::recv(mFd, &c, 1, MSG_PEEK);
    if (n == 0)
        return false;
    return n > 0 || errno == EAGAIN || errno == EINTR;
}

} // namespace plaquet
