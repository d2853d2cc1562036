// The local message link: framing, synchronous sends in both directions, and
// finding and losing the companion.
#include "platform/CompanionPeer.h"
#include "platform/FrameParser.h"
#include "platform/LocalListener.h"
#include "platform/MessageChannel.h"

#include "TempDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace plaquet;
using namespace std::chrono_literals;

namespace {

// A header assembled by hand: magic "MOL1", kind, sequence, value, size.
std::string header(uint32_t magic, uint32_t kind, uint32_t seq, uint32_t value, uint32_t size) {
    // Writes five 32-bit fields, each least significant byte first, so every header is 20 bytes
    // long.
    std::string h;
    for (uint32_t v : {magic, kind, seq, value, size})
        for (int i = 0; i < 4; ++i)
            h += static_cast<char>((v >> (8 * i)) & 0xFF);
    return h;
}

// Returns the two connected ends of a local stream socket pair.
std::pair<int, int> socketPair() {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    return {sv[0], sv[1]};
}

// Serves one channel on its own thread until the stream closes.
void serve(MessageChannel& ch) {
    // Returns once nothing arrives for 2 s or poll fails. Otherwise pump handles whatever input is
    // waiting.
    while (ch.isOpen()) {
        pollfd p{ch.fd(), POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return;
        ch.pump();
    }
}

} // namespace

TEST(FrameParser, FramesSurviveAnySplitAndBadHeadersBreakTheStream) {
    // A message frame (sequence 7, type 21, payload "abc") followed by a result frame for sequence
    // 7. Its value 0xFFFFFFFF reads back as the result -1.
    std::string stream =
        header(0x314C4F4D, 1, 7, 21, 3) + "abc" + header(0x314C4F4D, 2, 7, 0xFFFFFFFF, 0);
    EXPECT_EQ(stream, encodeMessageFrame(7, 21, "abc") + encodeResultFrame(7, -1));
    FrameParser parser;
    std::vector<Frame> got;
    // Feeding one byte at a time makes the parser hold partial headers and payloads across calls.
    // The inner loop takes out every frame that is complete after each byte.
    for (char c : stream) { // one byte at a time
        parser.feed(&c, 1);
        Frame f;
        while (parser.next(f) == FrameParser::Status::Frame)
            got.push_back(f);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].header.kind, FrameKind::Message);
    EXPECT_EQ(got[0].header.value, 21u);
    EXPECT_EQ(got[0].payload, "abc");
    EXPECT_EQ(got[1].header.result(), -1);
    EXPECT_FALSE(parser.midFrame());

    struct Case {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"wrong magic", header(0x314C4F4E, 1, 1, 1, 0)},
        {"unknown kind", header(0x314C4F4D, 3, 1, 1, 0)},
        {"result with bytes", header(0x314C4F4D, 2, 1, 0, 4) + "abcd"},
        {"over the size limit", header(0x314C4F4D, 1, 1, 21, kMaxFramePayload + 1)},
    };
    // Each case gets a fresh parser. The second next() call shows that the Broken state persists
    // after the first one.
    for (const auto& c : broken) {
        FrameParser p;
        p.feed(c.bytes.data(), c.bytes.size());
        Frame f;
        EXPECT_EQ(p.next(f), FrameParser::Status::Broken) << c.name;
        EXPECT_EQ(p.next(f), FrameParser::Status::Broken) << c.name << " (stays broken)";
    }
}

// While it handles type 20, the companion sends type 1 back to the program. The program's send
// must answer that nested message before it returns. The result 104 is the 4-byte body plus 100.
TEST(MessageChannel, SendWaitsForTheResultAndAnswersNestedMessages) {
    auto [a, b] = socketPair();
    MessageChannel program(a), companion(b);
    std::vector<std::string> programGot;
    program.setHandler([&](uint32_t type, std::string_view bytes) {
        programGot.push_back(std::to_string(type) + ":" + std::string(bytes));
        return 1;
    });
    SendResult nested;
    companion.setHandler([&](uint32_t type, std::string_view bytes) -> int32_t {
        // Like a companion answering the announcement at once, before its
        // own result goes back.
        if (type == 20)
            nested = companion.send(1, "block", 2s);
        return static_cast<int32_t>(bytes.size()) + 100;
    });
    // The companion is served on its own thread because program.send blocks until its result
    // arrives.
    std::thread t([&] { serve(companion); });

    SendResult r = program.send(20, std::string(4, '\0'), 2s);
    EXPECT_TRUE(r.delivered());
    EXPECT_EQ(r.result, 104);
    EXPECT_EQ(programGot, std::vector<std::string>{"1:block"}); // handled before send returned

    // A body larger than the socket buffers in both directions at once.
    std::string big(3 << 20, 'x');
    // A 3 MiB body cannot fit in the socket buffers, so the send must keep reading while it
    // writes. The expected result is 3145728 + 100.
    r = program.send(21, big, 5s);
    EXPECT_EQ(r.result, static_cast<int32_t>(big.size()) + 100);
    // Closing the program's end ends the stream, so serve returns and the thread can be joined.
    program.close();
    t.join();
    EXPECT_TRUE(nested.delivered());
    EXPECT_EQ(nested.result, 1);
}

TEST(MessageChannel, SilentOrVanishedPeerFailsTheSendAndClosesTheLink) {
    {
        auto [a, b] = socketPair();
        MessageChannel program(a);
        // Nothing reads from b, so the send times out after 100 ms, and the timeout also closes
        // the channel.
        SendResult r = program.send(21, "x", 100ms); // b never answers
        EXPECT_EQ(r.status, SendStatus::TimedOut);
        EXPECT_FALSE(program.isOpen());
        ::close(b);
    }
    {
        auto [a, b] = socketPair();
        MessageChannel program(a);
        ::close(b);
        EXPECT_FALSE(program.peerAlive());
        // The first send finds the peer gone and closes the channel. The second then reports that
        // there is no peer at all.
        EXPECT_EQ(program.send(21, "x", 1s).status, SendStatus::PeerGone);
        EXPECT_EQ(program.send(21, "x", 1s).status, SendStatus::NoPeer);
    }
    {
        // Garbage instead of a result: the stream cannot be trusted any more.
        auto [a, b] = socketPair();
        MessageChannel program(a);
        // A result header with a wrong magic breaks the parser, so the send reports PeerGone.
        std::string junk = header(0x12345678, 2, 1, 1, 0);
        ASSERT_EQ(::write(b, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
        EXPECT_EQ(program.send(21, "x", 1s).status, SendStatus::PeerGone);
        ::close(b);
    }
}

TEST(CompanionPeer, FindsForgetsAndFindsAgain) {
    test::TempDir dir;
    std::string path = dir.file(kCompanionSocketName);
    CompanionPeer peer(path);
    // With no listener at the path, find fails and send reports NoPeer.
    EXPECT_FALSE(peer.find());
    EXPECT_EQ(peer.send(20, "").status, SendStatus::NoPeer);

    auto listener = std::make_unique<LocalListener>(path);
    ASSERT_TRUE(listener->isListening()) << listener->error();
    // The socket file is readable and writable by the owner only.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    LocalListener second(path);
    EXPECT_FALSE(second.isListening()) << "a live listener must not be replaced";

    // Found, then the companion goes away before the send: the send fails
    // and the peer is forgotten.
    ASSERT_TRUE(peer.find());
    int accepted = -1;
    // accept is tried up to 100 times 5 ms apart, about half a second, until the connection from
    // find shows up.
    for (int i = 0; i < 100 && accepted < 0; ++i, std::this_thread::sleep_for(5ms))
        accepted = listener->accept();
    ASSERT_GE(accepted, 0);
    ::close(accepted);
    // Destroying the listener, after the accepted socket was closed, leaves the found link dead
    // before the send.
    listener.reset();
    EXPECT_FALSE(peer.send(21, "layout").delivered());
    EXPECT_FALSE(peer.isKnown());

    // A new companion (over a socket file left behind) is found at the next send.
    {
        // Binding a socket and closing it without unlinking leaves a socket file that no one
        // listens on. The new listener below has to take over that path.
        int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(stale);
    }
    listener = std::make_unique<LocalListener>(path);
    ASSERT_TRUE(listener->isListening()) << listener->error();
    std::thread t([&] {
        int fd = -1;
        for (int i = 0; i < 400 && fd < 0; ++i, std::this_thread::sleep_for(5ms))
            fd = listener->accept();
        MessageChannel ch(fd);
        ch.setHandler([](uint32_t type, std::string_view) { return static_cast<int32_t>(type); });
        serve(ch);
    });
    // The peer is unknown at this point, so send looks for the companion again. The companion's
    // handler answers with the type, 23.
    SendResult r = peer.send(23, std::string(144, '\0'));
    EXPECT_TRUE(r.delivered());
    EXPECT_EQ(r.result, 23);
    // Dropping the link ends the companion's stream, so serve returns and the thread finishes.
    peer.forget();
    t.join();
}

// The program's handler drops the link while the program's own send is still waiting for its
// result. That send must then report PeerGone rather than use the dropped link.
TEST(CompanionPeer, AHandlerThatForgetsTheCompanionMidSendIsSafe) {
    test::TempDir dir;
    std::string path = dir.file(kCompanionSocketName);
    LocalListener listener(path);
    ASSERT_TRUE(listener.isListening()) << listener.error();
    std::thread companion([&] {
        int fd = -1;
        for (int i = 0; i < 400 && fd < 0; ++i, std::this_thread::sleep_for(5ms))
            fd = listener.accept();
        MessageChannel ch(fd);
        ch.setHandler([&](uint32_t, std::string_view) {
            // This nested send reaches the program while the program is still inside send(21).
            ch.send(1, "block", 2s); // answered by a program that drops the link
            return 1;
        });
        serve(ch);
    });
    CompanionPeer peer(path);
    peer.setHandler([&](uint32_t, std::string_view) {
        peer.forget(); // e.g. a nested send from a window that failed
        return 0;
    });
    SendResult r = peer.send(21, "layout");
    EXPECT_EQ(r.status, SendStatus::PeerGone);
    EXPECT_FALSE(peer.isKnown());
    companion.join();
}
