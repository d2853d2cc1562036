// The companion cutting program as this program sees it: found by connecting
// to its socket, forgotten when it goes away, and looked for again before the
// next send.
#pragma once

#include "LocalSocket.h"
#include "MessageChannel.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace plaquet {

class CompanionPeer {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    explicit CompanionPeer(std::string socketPath = companionSocketPath());

    /// Connects when no companion is known (or the known one is gone).
    /// Returns true when a companion is known afterwards.
    bool find();
    /// Known and still connected (checked without blocking).
    bool isKnown();
    void forget();

    /// Looks for the companion first when none is known; sends and waits for
    /// its result. A failed send forgets the companion.
    SendResult send(uint32_t type, std::string_view bytes);

    /// Handler for the messages the companion sends; kept across reconnects.
    void setHandler(MessageChannel::Handler handler);
    void setTimeout(std::chrono::milliseconds timeout) { mTimeout = timeout; }

    /// The current connection, or nullptr; for watching its descriptor.
    MessageChannel* channel() { return mChannel.get(); }
    /// Handles what the companion sent; forgets it when the stream closed.
    void pump();

    /// Changes whenever a new connection is made.
    uint64_t connectionNumber() const { return mConnectionNumber; }

    const std::string& socketPath() const { return mPath; }
    const std::string& lastError() const { return mError; }

private:
    /// Keeps a connection alive while one of its calls is on the stack: a
    /// handler may lead to a nested send that fails and forgets it.
    struct Busy {
        explicit Busy(CompanionPeer& p);
        ~Busy();
        CompanionPeer& peer;
    };

    std::string mPath;
    std::string mError;
    std::unique_ptr<MessageChannel> mChannel;
    std::vector<std::unique_ptr<MessageChannel>> mRetired;
    int mDepth = 0;
    uint64_t mConnectionNumber = 0;
    MessageChannel::Handler mHandler;
    std::chrono::milliseconds mTimeout = kDefaultTimeout;
};

} // namespace plaquet
