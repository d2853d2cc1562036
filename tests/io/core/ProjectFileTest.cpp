// Project files: exact layout, scrambling, round trips, marking layers,
// merged copies, and a table of damaged files that must change nothing.
#include "io/core/ProjectFile.h"
#include "ProjectFixtures.h"
#include "model/RingCodec.h"
#include "model/RingOperations.h"

#include <gtest/gtest.h>

#include <cstring>

namespace plaquet {
namespace {

using namespace plaquet::test;

// Writes v as four bytes, least significant first, matching how the tests expect every count and
// flag in the file to appear: u32(0x01020304) gives the bytes 04 03 02 01.
std::string u32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}
// Copies all N bytes as they are, embedded NULs and trailing bytes included, so a record's unused
// tail takes part in comparisons.
template <size_t N> std::string raw(const std::array<unsigned char, N>& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), N);
}

// What a loaded project should equal: the selection is cleared and each
// merged copy carries its source index in its first layer. The working
// copies are what the model made (PlacedPiece::make, rebuildWorkingPieces):
// opening a file makes them the same way.
Project asLoaded(Project p) {
    p.selection.clear();
    for (auto& d : p.drawings)
        for (auto& m : d.mergedCopies)
            m.copy.layers[0].setSourceIndex(static_cast<int16_t>(m.sourceIndex));
    return p;
}

TEST(ProjectFile, NothingPlacedWritesFlagZeroThenCountZero) {
    Project p;
    DrawingRecord d;
    d.setPath("a.dxf");
    d.pieces = {squarePiece("vamp")};
    d.counts = {PieceCount::withDefaults("vamp", "10")};
    p.drawings.push_back(d);

    std::string expected = u32(0) + u32(0) + u32(1) + raw(d.sourcePath) + u32(1) +
                           raw(d.counts[0].bytes) + serialiseRing(d.pieces) + u32(0);
    // The sum pins the fixed record widths: the four u32 fields, 264 bytes for the path plus the
    // count-entry field, and 204 for one count record, so a change in any record size fails here
    // before the byte comparison.
    EXPECT_EQ(expected.size(), 4 + 4 + 4 + 264 + 204 + serialisedSize(d.pieces) + 4);
    EXPECT_EQ(encodeProjectPayload(p), expected);

    std::string file = encodeProjectFile(p, true);
    ASSERT_EQ(file.size(), expected.size() + 4);
    // A file is the payload length followed by the payload; when scrambled, every payload byte is
    // XORed with kProjectMask, while the length prefix stays plain.
    EXPECT_EQ(file.substr(0, 4), u32(static_cast<uint32_t>(expected.size())));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(file[4 + i]),
                  static_cast<unsigned char>(expected[i]) ^ kProjectMask)
            << "byte " << i;
    // Unscrambled, the file is the length prefix and the payload byte for byte.
    EXPECT_EQ(encodeProjectFile(p, false), u32(static_cast<uint32_t>(expected.size())) + expected);
}

TEST(ProjectFile, PlacedPiecesAndMergedCopiesAreLaidOutInOrder) {
    Project p = sampleProject();
    std::string payload = encodeProjectPayload(p);
    // The placed ring is written from the full pieces, not the working copies.
    PieceRing placed = p.placed.fullRing();
    size_t at = 0;
    // Checks each part at the running offset and then moves past it, so one wrong size shifts
    // every later check and names the first part that differs.
    auto expect = [&](const std::string& part, const char* what) {
        EXPECT_EQ(payload.substr(at, part.size()), part) << what;
        at += part.size();
    };
    expect(u32(1), "has-placed flag");
    expect(serialiseRing(placed), "placed ring");
    expect(u32(2) + raw(p.placed[0].record.bytes) + raw(p.placed[1].record.bytes), "records");
    expect(u32(2), "drawings");
    const DrawingRecord& d = p.drawings[0];
    expect(raw(d.sourcePath) + u32(2) + raw(d.counts[0].bytes) + raw(d.counts[1].bytes),
           "path and counts");
    expect(serialiseRing(d.pieces), "pieces");
    expect(u32(1), "has-merged flag");
    PieceRing merged{d.mergedCopies[0].copy};
    std::string mergedFlat = serialiseRing(merged);
    // The source index (1) sits in the first layer at offset 22.
    mergedFlat[4 + 76 + 22] = 1;
    expect(mergedFlat, "merged ring");
}

TEST(ProjectFile, ReadingBackReproducesEveryByte) {
    Project p = sampleProject();
    for (bool scrambled : {true, false}) {
        std::string file = encodeProjectFile(p, scrambled);
        Project back;
        std::string error;
        ASSERT_TRUE(decodeProjectFile(file, scrambled, back, error)) << error;
        EXPECT_EQ(back, asLoaded(p));
        // Saving what was read gives the same bytes.
        EXPECT_EQ(encodeProjectFile(back, scrambled), file);
    }
}

TEST(ProjectFile, MarkingLayersAreLeftOutWithTheirRecords) {
    Project p = sampleProject();
    auto marks = [](uint16_t ord) { return layer(ord, {polyline({{0, 0}, {1, 1}})}); };
    // Adds a marking layer (ordinal 8) to the first placed piece and a third placed piece made
    // only of marking layers.
    p.placed[0].full.layers.push_back(marks(8));
    PlacedPiece onlyMarks = PlacedPiece::make(piece("marks", {marks(8), marks(9)}), 0, 0, 1);
    p.placed.add(onlyMarks);
    p.layoutHasMarkingLayers = true;

    Project back;
    std::string error;
    ASSERT_TRUE(decodeProjectFile(encodeProjectFile(p, true), true, back, error)) << error;
    // After the round trip, the first piece is back to its two layers and the marks-only piece is
    // gone along with its record, so what was the second piece is still second.
    ASSERT_EQ(back.placed.size(), 2u);
    EXPECT_EQ(back.placed[0].full.layers.size(), 2u);
    EXPECT_EQ(back.placed[1].record, p.placed[1].record);
    EXPECT_FALSE(back.layoutHasMarkingLayers);
}

TEST(ProjectFile, MergedCopyOutsideThePiecesGetsNoPair) {
    Project p = sampleProject();
    std::string payload = encodeProjectPayload(p);
    std::string ring = serialiseRing(p.drawings[0].pieces);
    // Point the copy past the end of its drawing's two pieces.
    size_t mergedAt = payload.find(ring) + ring.size() + 4;
    payload[mergedAt + 4 + 76 + 22] = 5;
    Project back;
    std::string error;
    ASSERT_TRUE(decodeProjectPayload(payload, back, error)) << error;
    // The file still reads; only the pairing is dropped, and the second drawing is unaffected.
    EXPECT_TRUE(back.drawings[0].mergedCopies.empty());
    EXPECT_EQ(back.drawings[1], asLoaded(p).drawings[1]);
}

TEST(ProjectFile, WorkingRingsAreRebuiltFlatAndWhiteShowsBlack) {
    Project p = sampleProject();
    // Clearing the working copies before saving shows they are never read from the file; decoding
    // rebuilds them.
    for (auto& d : p.drawings)
        d.workingPieces.clear();
    Project back;
    std::string error;
    ASSERT_TRUE(decodeProjectFile(encodeProjectFile(p, true), true, back, error)) << error;
    const LayerNode& inner = back.drawings[0].workingPieces[0].layers[1];
    EXPECT_FALSE(inner.contours[0].hasCurves());
    // The stored piece keeps colour 0xFFFFFF, while the rebuilt working copy has flat contours and
    // colour 0.
    EXPECT_EQ(inner.color(), 0u);
    EXPECT_EQ(back.drawings[0].pieces[0].layers[1].color(), 0xFFFFFFu);
    EXPECT_FALSE(back.placed[0].working.layers[1].contours[0].hasCurves());
}

// Every damaged file gives a reason and leaves the open project as it was.
TEST(ProjectFile, DamagedFilesChangeNothing) {
    // A minimal project, with one drawing, one three-point piece and one placed copy, so the loop
    // below can try every prefix length of its file.
    Project small;
    {
        DrawingRecord d;
        d.pieces = {piece("p", {layer(1, {polyline({{0, 0}, {1, 0}, {1, 1}})})})};
        d.counts = {PieceCount::withDefaults("p", "10")};
        small.drawings.push_back(d);
        small.placed.add(PlacedPiece::make(d.pieces[0], 0, 0, 1));
    }
    const std::string good = encodeProjectFile(small, false);
    const Project open = sampleProject();

    auto refuse = [&](const std::string& bytes, const std::string& what) {
        // Each refusal starts from a fresh copy of the open project, so the final comparison
        // proves a failed decode leaves its target untouched.
        Project target = open;
        std::string error;
        EXPECT_FALSE(decodeProjectFile(bytes, false, target, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(target, open) << what;
    };
    // Cut short anywhere, with the length field telling the truth or not.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string cut = good.substr(0, n);
        refuse(cut, "truncated at " + std::to_string(n));
        if (n >= 4) {
            // Rewrites the length field to n - 4 so the prefix agrees with the bytes present, and
            // the decoder must find the missing payload by parsing rather than from the length.
            std::memcpy(cut.data(), u32(static_cast<uint32_t>(n - 4)).data(), 4);
            refuse(cut, "truncated payload at " + std::to_string(n));
        }
    }
    // Overwrite one u32 of the payload (offsets after the length field).
    const size_t ring = serialisedSize(small.placed.fullRing());
    // Payload offset of the drawing count: the has-placed flag (4), the placed ring, the record
    // count (4) and the one 56-byte placed record.
    const size_t drawings = 4 + ring + 4 + 56;
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"has-placed flag 2", 0, 2},
        {"placed piece count overflows", 4, 0xffffffffu},
        {"negative layer count", 4 + 4 + 72, 0xfffffffeu},
        {"more records than pieces", 4 + ring, 2},
        {"huge record count", 4 + ring, 0x7fffffffu},
        {"drawing count overflows", drawings, 0xffffffffu},
        {"two drawings, one written", drawings, 2},
        {"negative count entries", drawings + 4 + 260, 0x80000000u},
        {"count entries without pieces", drawings + 4 + 260, 0},
        {"merged flag 7", good.size() - 8, 7},
        {"merged ring missing", good.size() - 8, 1},
    };
    // Each case writes one little-endian u32 at file offset 4 + offset. For example, good.size() -
    // 8 lands on the last four bytes of the file, the has-merged flag of the only drawing.
    for (const auto& c : cases) {
        std::string bad = good;
        std::memcpy(bad.data() + 4 + c.offset, u32(c.value).data(), 4);
        refuse(bad, c.name);
    }
    // Four zero bytes appended while the length field still gives the old size.
    std::string longer = good + std::string(4, '\0');
    refuse(longer, "length field shorter than the file");
    // The length now covers the extra bytes, so they must be refused as data after the last
    // drawing.
    std::memcpy(longer.data(), u32(static_cast<uint32_t>(longer.size() - 4)).data(), 4);
    refuse(longer, "bytes after the last drawing");
    std::string huge = good;
    std::memcpy(huge.data(), u32(0xffffffffu).data(), 4);
    refuse(huge, "huge length field");
    // A scrambled file read as unscrambled is garbage, and refused.
    refuse(encodeProjectFile(small, true), "scrambled read plain");
}

} // namespace
} // namespace plaquet
