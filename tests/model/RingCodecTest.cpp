// The flat form of piece rings: exact layout, round trips, damaged input.
#include "model/RingCodec.h"
#include "RingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace plaquet {
namespace {

using namespace plaquet::test;

std::string u32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}
template <size_t N> std::string raw(const std::array<unsigned char, N>& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), N);
}

PieceRing oneOfEach() {
    PieceRing ring{piece("p", {layer(3, {polyline({{0, 0}, {1, 0}, {1, 1}})}, 0x0000ff)})};
    return ring;
}

TEST(RingCodec, OnePieceLayerContourAndTwoSegmentsTake356Bytes) {
    PieceRing ring = oneOfEach();
    const auto& p = ring[0];
    const auto& l = p.layers[0];
    const auto& c = l.contours[0];
    std::string expected = u32(1) + raw(p.bytes) + u32(1) + raw(l.bytes) + u32(1) + raw(c.bytes) +
                           u32(2) + raw(c.segments[0].bytes) + raw(c.segments[1].bytes);
    ASSERT_EQ(expected.size(), 356u);
    EXPECT_EQ(serialisedSize(ring), 356u);
    EXPECT_EQ(serialiseRing(ring), expected);

    PieceRing back;
    std::string error;
    ASSERT_TRUE(deserialiseRing(expected, back, error)) << error;
    EXPECT_EQ(back, ring);
}

// Bytes the model does not interpret come back unchanged; the link fields of
// what was read are zero, whatever the file held there.
TEST(RingCodec, UnnamedBytesSurviveAndLinksAreCleared) {
    PieceRing ring = oneOfEach();
    std::string flat = serialiseRing(ring);
    // Fill the whole piece record (offset 4) with a pattern, links included.
    std::memset(flat.data() + 4, 0x5c, PieceNode::kSize);
    // And the unnamed bytes 24..31 of the contour record.
    size_t contourAt = 4 + 76 + 72;
    std::memset(flat.data() + contourAt + 24, 0x77, 8);

    PieceRing back;
    std::string error;
    ASSERT_TRUE(deserialiseRing(flat, back, error)) << error;
    for (size_t i = 0; i < PieceNode::kSize; ++i)
        EXPECT_EQ(back[0].bytes[i], i < 60 ? 0x5c : 0) << "piece byte " << i;
    EXPECT_EQ(back[0].layers[0].contours[0].bytes[24], 0x77);
    std::string again = serialiseRing(back);
    EXPECT_EQ(again.substr(contourAt), flat.substr(contourAt));

    // Segment records, read in runs, keep their bytes and lose their links.
    size_t segmentAt = contourAt + 76 + 64;
    std::memset(flat.data() + segmentAt, 0x3a, SegmentNode::kSize);
    ASSERT_TRUE(deserialiseRing(flat, back, error)) << error;
    const SegmentNode& second = back[0].layers[0].contours[0].segments[1];
    for (size_t i = 0; i < SegmentNode::kSize; ++i)
        EXPECT_EQ(second.bytes[i], i < 56 ? 0x3a : 0) << "segment byte " << i;
}

TEST(RingCodec, EmptyAndOneSegmentRings) {
    PieceRing empty;
    EXPECT_EQ(serialiseRing(empty), u32(0));
    // A contour of a single segment is a valid contour.
    PieceRing single{piece("s", {layer(1, {polyline({{0, 0}, {5, 5}})})})};
    PieceRing back;
    std::string error;
    ASSERT_TRUE(deserialiseRing(serialiseRing(single), back, error)) << error;
    EXPECT_EQ(back, single);
}

TEST(RingCodec, DamagedInputIsRefusedWithAReason) {
    std::string good = serialiseRing(oneOfEach());
    PieceRing out;
    std::string error;
    // Every truncation point.
    for (size_t n = 0; n < good.size(); ++n) {
        error.clear();
        EXPECT_FALSE(deserialiseRing(good.substr(0, n), out, error)) << "length " << n;
        EXPECT_FALSE(error.empty()) << "length " << n;
    }
    struct Case {
        const char* name;
        size_t offset; // where the u32 is overwritten
        uint32_t value;
    };
    const Case cases[] = {
        {"huge piece count", 0, 0xffffffffu},
        {"piece count one too many", 0, 2},
        {"huge layer count", 76, 0x80000000u},
        {"huge contour count", 76 + 72, 0xffffffffu},
        {"segment count past the end", 76 + 72 + 76, 3},
        {"huge segment count", 76 + 72 + 76, 0x04000000u},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        std::memcpy(bad.data() + c.offset, u32(c.value).data(), 4);
        error.clear();
        EXPECT_FALSE(deserialiseRing(bad, out, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_FALSE(deserialiseRing(good + "x", out, error));
}

// A source that hands out a few bytes at a time, scrambled, must give the
// same ring as the bytes in memory; one that stops early is reported.
TEST(RingCodec, StreamedReadingMatchesInMemory) {
    PieceRing ring{squarePiece("a"), squarePiece("b", 10)};
    ring.push_back(ring[0]);
    // A contour long enough to be taken in several runs of segments.
    ContourNode longLine;
    for (int i = 0; i < 300; ++i)
        longLine.segments.push_back(SegmentNode::line(i, 0, i + 1, 0.5 * i));
    ring[1].layers[0].contours.push_back(longLine);
    const std::string flat = serialiseRing(ring);
    for (size_t cut : {flat.size(), flat.size() / 2}) {
        std::string scrambled = flat.substr(0, cut);
        for (char& c : scrambled)
            c = static_cast<char>(c ^ 0x6B);
        size_t at = 0, call = 0;
        ByteReader in(
            [&](unsigned char* dst, size_t max) {
                size_t n = std::min({max, scrambled.size() - at, 1 + (call++ % 7)});
                std::memcpy(dst, scrambled.data() + at, n);
                at += n;
                return n;
            },
            flat.size(), 0x6B);
        PieceRing back;
        std::string error;
        bool ok = readRing(in, back, error);
        EXPECT_EQ(ok, cut == flat.size()) << error;
        EXPECT_EQ(in.sourceFailed(), cut != flat.size());
        if (ok) {
            EXPECT_EQ(back, ring);
            EXPECT_EQ(in.remaining(), 0u);
        }
    }
}

} // namespace
} // namespace plaquet
