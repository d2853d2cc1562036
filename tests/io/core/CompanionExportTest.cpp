// The layout handed to the companion: block bytes, labels and groups, and the
// export steps around the send.
#include "io/core/CompanionExport.h"
#include "io/core/LayoutBlock.h"
#include "model/RingCodec.h"

#include "../../model/RingFixtures.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace plaquet;
using namespace plaquet::test;

namespace {

// Reads four bytes in host order through memcpy, so the offset needs no alignment.
uint32_t u32At(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// One drawing with pieces named by `names`, sizes `sizes`; piece i placed
// once, in order.
Project layoutOf(std::vector<std::string> names, std::vector<std::string> sizes) {
    Project p;
    DrawingRecord d;
    for (size_t i = 0; i < names.size(); ++i) {
        // Pieces are squares of side 30 named P0, P1 and so on, while the given name and size go
        // to each piece's count entry; the label tests below expect that name and size in the
        // labels.
        d.pieces.push_back(squarePiece(("P" + std::to_string(i)).c_str(), 30));
        d.counts.push_back(PieceCount::withDefaults(names[i], sizes[i]));
    }
    d.rebuildWorkingPieces();
    p.drawings.push_back(d);
    for (size_t i = 0; i < names.size(); ++i) {
        p.placed.add(PlacedPiece::make(d.pieces[i], 0, static_cast<int32_t>(i), 1));
        // Piece i is shifted 50 * i along x, so the placed pieces stand apart.
        p.placed[i].moveBy(50.0 * i, 0);
    }
    return p;
}

struct FakeCompanion {
    bool present = true;
    bool accepts = true;
    std::vector<std::pair<uint32_t, std::string>> got;
    // The callbacks capture this, so the port must not be used after the companion object is gone.
    // The send callback copies the bytes out of the view and answers with accepts.
    CompanionPort port() {
        return {[this] { return present; },
                [this](uint32_t type, std::string_view bytes) {
                    got.emplace_back(type, std::string(bytes));
                    return accepts;
                }};
    }
};

} // namespace

// The block is L, then T, then the serialised ring, then T bytes of labels.
TEST(LayoutBlock, BytesOfThreePiecesWithSizes38_39_38) {
    Project p = layoutOf({"vamp", "quarter", "tongue"}, {"38", "39", "38"});
    std::string b = buildExportBlock(p, LabelGrouping::BySize);

    ASSERT_GE(b.size(), 12u);
    EXPECT_EQ(u32At(b, 0), b.size() - 4) << "L counts the bytes after itself";
    EXPECT_EQ(u32At(b, 4), 3u * 192) << "T";
    // The ring's length is what remains after L, T and the label bytes; here T is 3 * 192 = 576.
    size_t ringBytes = b.size() - 8 - 3 * 192;
    // The ring: piece count, then the first piece's record image as placed.
    EXPECT_EQ(u32At(b, 8), 3u);
    // The first piece's 72-byte record image follows the piece count unchanged.
    EXPECT_EQ(std::memcmp(b.data() + 12, p.placed[0].full.bytes.data(), 72), 0);
    EXPECT_EQ(u32At(b, 12 + 72), 2u) << "layers of the first piece";
    PieceRing ring;
    std::string error;
    ASSERT_TRUE(deserialiseRing(b.substr(8, ringBytes), ring, error)) << error;
    EXPECT_EQ(ring, p.placed.fullRing());

    const char* expectName[] = {"vamp", "quarter", "tongue"};
    // BySize numbers sizes in order of first appearance: 38 gets 1, 39 gets 2, and the second 38
    // reuses 1.
    const char* expectThird[] = {"38:1", "39:2", "38:1"};
    for (size_t i = 0; i < 3; ++i) {
        // Labels follow the ring in piece order, 192 bytes each, made of three 64-byte fields
        // padded with zero bytes.
        std::string label = b.substr(8 + ringBytes + 192 * i, 192);
        std::string field0 = "no-name" + std::string(64 - 7, '\0');
        EXPECT_EQ(label.substr(0, 64), field0) << i;
        EXPECT_EQ(label.substr(64, 64),
                  expectName[i] + std::string(64 - strlen(expectName[i]), '\0'));
        EXPECT_EQ(label.substr(128, 64), expectThird[i] + std::string(64 - 4, '\0')) << i;
    }

    DecodedLayout decoded;
    ASSERT_TRUE(decodeLayoutBlock(b, decoded, error)) << error;
    EXPECT_EQ(decoded.pieces, ring);
    EXPECT_EQ(decoded.labels[1].field(2), "39:2");
}

TEST(LayoutBlock, GroupsByNameAndLabelFieldLimits) {
    Project p = layoutOf({"vamp", "quarter", "vamp", "heel"}, {"38", "38", "39", "40"});
    DecodedLayout d;
    std::string error;
    ASSERT_TRUE(decodeLayoutBlock(buildExportBlock(p, LabelGrouping::ByName), d, error));
    std::vector<std::string> third;
    for (const auto& l : d.labels)
        third.push_back(l.field(2));
    // ByName numbers names by first appearance, vamp 1, quarter 2 and heel 3, and the second vamp
    // keeps 1 despite its different size; the field itself is size, colon, group.
    EXPECT_EQ(third, (std::vector<std::string>{"38:1", "38:2", "39:1", "40:3"}));

    struct Case {
        const char* what;
        std::string name, size;
        int group;
        std::string expectName, expectThird;
    } cases[] = {
        {"name cut to 62 bytes", std::string(70, 'n'), "38", 1, std::string(62, 'n'), "38:1"},
        {"group survives a long size", "x", std::string(59, '4'), 12345, "x",
         std::string(57, '4') + ":12345"},
        // GBK "鞋" is C5 AC: a name cut in the middle of it drops the whole character.
        {"no split character", std::string(61, 'a') + "\xC5\xAC", "1", 2, std::string(61, 'a'),
         "1:2"},
    };
    for (const auto& c : cases) {
        // A 70-byte name keeps 62 bytes, and a 59-byte size is cut to 57 so that ":12345" still
        // fits, 63 bytes before the final zero.
        LabelBlock l = LabelBlock::make(c.name, c.size, c.group);
        EXPECT_EQ(l.field(0), "no-name") << c.what;
        EXPECT_EQ(l.field(1), c.expectName) << c.what;
        EXPECT_EQ(l.field(2), c.expectThird) << c.what;
        // The last byte of the name field and of the third field stays zero whatever the input
        // length.
        EXPECT_EQ(l.bytes[127], 0) << c.what;
        EXPECT_EQ(l.bytes[191], 0) << c.what;
    }
}

TEST(LayoutBlock, MarkerLayersAreLeftOutWithoutShiftingLabels) {
    Project p = layoutOf({"vamp", "marks", "quarter"}, {"38", "1", "39"});
    p.placed[0].full.layers.push_back(layer(8, {polyline({{0, 0}, {1, 1}})}));
    // The first piece gains a layer 8 beside its own layers, while the marks piece is left with
    // only layers 8 and 9.
    p.placed[1].full.layers = {layer(8, {polyline({{0, 0}, {1, 1}})}),
                               layer(9, {polyline({{0, 0}, {2, 2}})})};
    p.layoutHasMarkingLayers = true;
    DecodedLayout d;
    std::string error;
    ASSERT_TRUE(decodeLayoutBlock(buildExportBlock(p, LabelGrouping::BySize), d, error)) << error;
    ASSERT_EQ(d.pieces.size(), 2u) << "the marker-only piece is dropped";
    EXPECT_EQ(d.pieces[0].layers.size(), 2u) << "layer 8 removed from the first piece";
    EXPECT_EQ(d.labels[0].field(1), "vamp");
    EXPECT_EQ(d.labels[1].field(1), "quarter") << "label follows its own piece";
    // "39:2" rather than a third group shows that the dropped piece takes no group number.
    EXPECT_EQ(d.labels[1].field(2), "39:2");
}

TEST(LayoutBlock, DecoderRefusesInconsistentBlocks) {
    Project p = layoutOf({"vamp"}, {"38"});
    std::string good = buildExportBlock(p, LabelGrouping::BySize);
    // Each case patches one 32-bit field of a valid one-piece block.
    auto withU32 = [&](size_t at, uint32_t v) {
        std::string b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // L equal to the whole size claims four bytes more than actually follow it. T of 0xFFFFFFC0 is
    // a whole multiple of 192 but lies far past the block. A T of 384 gives two whole labels to a
    // block that holds one piece.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"L too large", withU32(0, static_cast<uint32_t>(good.size()))},
        {"T not whole labels", withU32(4, 191)},
        {"T beyond the bytes", withU32(4, 0xFFFFFFC0u)},
        {"two labels for one piece", withU32(4, 384)},
        {"truncated", good.substr(0, good.size() - 1)},
    };
    for (const auto& c : cases) {
        DecodedLayout d;
        std::string error;
        EXPECT_FALSE(decodeLayoutBlock(c.bytes, d, error)) << c.what;
        // Each refusal must also give a reason.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(CompanionExport, OutcomesAroundTheSend) {
    struct Case {
        const char* what;
        bool present, accepts, placed, cut, minApp;
        ExportOutcome::Status status;
        uint32_t sentType; // 0: nothing sent
        bool minimise;
        int textId;
    } cases[] = {
        {"no companion", false, true, true, false, true, ExportOutcome::Status::NoCompanion, 0,
         false, 0},
        {"nothing placed", true, true, false, false, true, ExportOutcome::Status::NothingPlaced, 0,
         false, 100039},
        {"companion gone at send", true, false, true, true, true, ExportOutcome::Status::SendFailed,
         22, false, 0},
        {"export always minimises", true, true, true, false, false, ExportOutcome::Status::Sent, 21,
         true, 0},
        {"cut with min_app", true, true, true, true, true, ExportOutcome::Status::Sent, 22, true,
         0},
        {"cut without min_app stays open", true, true, true, true, false,
         ExportOutcome::Status::Sent, 22, false, 0},
    };
    for (const auto& c : cases) {
        // With no names the layout is empty, which gives the NothingPlaced case.
        Project p = c.placed ? layoutOf({"vamp"}, {"38"}) : layoutOf({}, {});
        // The copy lets failed outcomes be checked for any change to the project.
        Project before = p;
        FakeCompanion companion{c.present, c.accepts, {}};
        // The second field is the flag export and is on in every case, so the unchanged-project
        // check also shows that no marks are set when the send is skipped or refused.
        ExportRequest r{c.cut, true, c.minApp, LabelGrouping::BySize};
        ExportOutcome o = exportLayout(p, r, companion.port());
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.messageTextId, c.textId) << c.what;
        // Per the table, a non-cut export (type 21) minimises whatever minApp says, while a cut
        // (type 22) minimises only with minApp; hiding the projector follows the same rule.
        EXPECT_EQ(o.minimiseMainWindow, c.minimise) << c.what;
        EXPECT_EQ(o.hideProjector, c.minimise) << c.what;
        // The export panel is hidden whenever a companion is present, even when the send fails.
        EXPECT_EQ(o.hideExportPanel, c.present) << c.what;
        ASSERT_EQ(companion.got.size(), c.sentType ? 1u : 0u) << c.what;
        if (c.sentType) {
            EXPECT_EQ(companion.got[0].first, c.sentType) << c.what;
        }
        if (o.status != ExportOutcome::Status::Sent) {
            EXPECT_EQ(p, before) << c.what << ": nothing may change";
        }
    }
}

TEST(CompanionExport, FlagExportMarksBothCopiesAfterTheSend) {
    for (bool flag : {false, true}) {
        Project p = layoutOf({"vamp", "quarter"}, {"38", "39"});
        FakeCompanion companion;
        // The second request field toggles marking, and both runs send without cutting.
        ExportOutcome o =
            exportLayout(p, {false, flag, true, LabelGrouping::BySize}, companion.port());
        ASSERT_EQ(o.status, ExportOutcome::Status::Sent);
        EXPECT_EQ(o.piecesMarked, flag ? 2u : 0u);
        for (size_t i = 0; i < p.placed.size(); ++i) {
            // Mark 9 lands on layer 0 of both the full and the working copy of every placed piece.
            EXPECT_EQ(p.placed[i].full.layers[0].exportedMark(), flag ? 9 : 0);
            EXPECT_EQ(p.placed[i].working.layers[0].exportedMark(), flag ? 9 : 0);
        }
        DecodedLayout sent;
        std::string error;
        ASSERT_TRUE(decodeLayoutBlock(companion.got[0].second, sent, error));
        EXPECT_EQ(sent.pieces[0].layers[0].exportedMark(), 0) << "the copy was sent before marking";
    }
}

TEST(CompanionExport, CrossesAre144BytesOfPairs) {
    CalibrationCrosses crosses;
    for (size_t i = 0; i < 9; ++i)
        crosses[i] = {100.0 * (i % 3) + 0.5, 200.0 * (i / 3)};
    FakeCompanion companion;
    EXPECT_TRUE(sendCalibrationCrosses(crosses, companion.port()));
    ASSERT_EQ(companion.got.size(), 1u);
    EXPECT_EQ(companion.got[0].first, 23u);
    const std::string& b = companion.got[0].second;
    ASSERT_EQ(b.size(), 144u);
    double x5, y5;
    // Each cross is two 8-byte doubles, x then y, so cross 5 starts at byte 80; 5 % 3 = 2 gives x
    // 200.5 and 5 / 3 = 1 gives y 200.
    std::memcpy(&x5, b.data() + 5 * 16, 8);
    std::memcpy(&y5, b.data() + 5 * 16 + 8, 8);
    EXPECT_EQ(x5, 200.5);
    EXPECT_EQ(y5, 200.0);
    CalibrationCrosses back;
    EXPECT_TRUE(decodeCrosses(b, back));
    EXPECT_EQ(back, crosses);
    // 143 bytes is not the 144-byte block and is refused.
    EXPECT_FALSE(decodeCrosses(b.substr(1), back));

    FakeCompanion absent{false, true, {}};
    // An absent companion gets nothing, and the call reports failure.
    EXPECT_FALSE(sendCalibrationCrosses(crosses, absent.port()));
    EXPECT_TRUE(absent.got.empty());
}
