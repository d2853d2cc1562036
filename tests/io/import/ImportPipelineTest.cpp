// The two import phases on rings as a reader delivers them.
#include "io/core/ImportPipeline.h"
#include "io/core/ImportNotes.h"

#include "../../model/RingFixtures.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace plaquet;
using namespace plaquet::test;

namespace {

ContourNode rect(double x, double y, double w, double h) {
    return polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}, true);
}

PieceNode rectPiece(const char* name, double w, double h, const char* text = "",
                    uint32_t color = 0) {
    PieceNode p = piece(name, {layer(1, {rect(100, 200, w, h)}, color)});
    p.layers[0].text = text;
    return p;
}

std::string nameOf(const DrawingRecord& r, size_t i) { return narrowToUtf8(r.counts[i].name()); }
std::string sizeOf(const DrawingRecord& r, size_t i) { return narrowToUtf8(r.counts[i].sizeText()); }

DrawingRecord runImport(PieceRing ring, Settings& s) {
    ImportPipeline pipeline;
    pipeline.prepare(std::move(ring), "/data/model.dxf", s);
    auto record = pipeline.finish(s);
    EXPECT_TRUE(record);
    EXPECT_FALSE(pipeline.hasPending());
    return record ? *record : DrawingRecord{};
}

}  // namespace

TEST(ImportPipeline, UnnamedPiecesAreNumberedInFileOrderBeforeSorting) {
    Settings s;
    s.sort_name = 1;
    s.txt_type = 1;
    ImportPipeline pipeline;
    auto prepared = pipeline.prepare({rectPiece("", 10, 10), rectPiece("a", 10, 10),
                                      rectPiece("", 10, 10)},
                                     "m.dxf", s);
    ASSERT_TRUE(pipeline.pendingRing());
    const PieceRing& ring = *pipeline.pendingRing();
    ASSERT_EQ(ring.size(), 3u);
    // Named blk1 and blk3 by their position, then sorted by name.
    EXPECT_EQ(ring[0].name(), "a");
    EXPECT_EQ(ring[1].name(), "blk1");
    EXPECT_EQ(ring[2].name(), "blk3");
    EXPECT_TRUE(prepared.askNaming);
    EXPECT_EQ(prepared.sampleBlock, "a");
}

TEST(ImportPipeline, NoSampleMeansNoNameTextAndCancelLeavesNothing) {
    Settings s;
    ContourNode textOnly = rect(0, 0, 5, 5);
    textOnly.setMark(1.0);
    ImportPipeline pipeline;
    auto prepared = pipeline.prepare({piece("", {layer(1, {textOnly})})}, "m.plt", s);
    EXPECT_FALSE(prepared.askNaming);
    EXPECT_EQ(s.txt_type, 3);
    EXPECT_EQ(s.chosenParts, std::vector<int32_t>{-2});
    pipeline.cancel();
    EXPECT_FALSE(pipeline.finish(s));
}

TEST(ImportPipeline, RecordHasNamesDefaultsAndPiecesNormalisedWithYDown) {
    Settings s;
    s.txt_type = 0;
    DrawingRecord r = runImport({rectPiece("b1", 40, 20, "vamp#38")}, s);
    ASSERT_EQ(r.counts.size(), 1u);
    EXPECT_EQ(nameOf(r, 0), "vamp"); // the separator before the size is no part of it
    EXPECT_EQ(sizeOf(r, 0), "38");
    EXPECT_EQ(r.counts[0].leftPlanned(), 10);
    EXPECT_EQ(r.counts[0].rightPlanned(), 10);
    EXPECT_EQ(r.counts[0].footMode(), 1);
    EXPECT_EQ(r.path(), "/data/model.dxf");
    // The first point (100, 200) is the bottom-left corner in drawing space:
    // it lands at (0, 20) with y turned downwards.
    const SegmentNode& first = r.pieces[0].layers[0].contours[0].segments[0];
    EXPECT_DOUBLE_EQ(first.x0(), 0);
    EXPECT_DOUBLE_EQ(first.y0(), 20);
    const SegmentNode& w = r.workingPieces[0].layers[0].contours[0].segments[0];
    EXPECT_DOUBLE_EQ(w.y0(), 20);
    EXPECT_DOUBLE_EQ(r.pieces[0].layers[0].contours[0].maxY(), 20);
}

TEST(ImportPipeline, SortingByAreaOrSizeAndTheAreaFilter) {
    auto ring = [] {
        return PieceRing{rectPiece("p", 30, 30, "a#40"), rectPiece("p", 2, 2, "b#38"),
                         rectPiece("p", 10, 10, "c#39")};
    };
    Settings byArea;
    byArea.sort_area = 1;
    DrawingRecord r = runImport(ring(), byArea);
    EXPECT_EQ(nameOf(r, 0) + nameOf(r, 1) + nameOf(r, 2), "bca");

    Settings bySize;
    bySize.sort_size = 1;
    bySize.sort_area = 1;  // size wins
    r = runImport(ring(), bySize);
    EXPECT_EQ(sizeOf(r, 0) + sizeOf(r, 1) + sizeOf(r, 2), "383940");

    Settings filter;
    filter.check_area = 1;
    filter.min_area = 50;
    r = runImport(ring(), filter);
    ASSERT_EQ(r.counts.size(), 2u);  // the 2 x 2 piece is dropped, order kept
    EXPECT_EQ(nameOf(r, 0) + nameOf(r, 1), "ac");
    EXPECT_EQ(r.pieces.size(), 2u);
    EXPECT_EQ(r.workingPieces.size(), 2u);

    filter.min_area = 5000;  // would drop everything: drops nothing
    r = runImport(ring(), filter);
    EXPECT_EQ(r.counts.size(), 3u);
}

TEST(ImportPipeline, YellowTakesAFreeColourAndWhiteBecomesBlack) {
    PieceRing ring = {rectPiece("a", 5, 5, "", 65535), rectPiece("b", 5, 5, "", 493999),
                      rectPiece("c", 5, 5, "", 0xFFFFFF)};
    recolourYellow(ring);
    EXPECT_EQ(ring[0].layers[0].color(), 3640962u);
    Settings s;
    DrawingRecord r = runImport(ring, s);
    EXPECT_EQ(r.pieces[2].layers[0].color(), 0u);
    EXPECT_EQ(r.workingPieces[2].layers[0].color(), 0u);
}

TEST(ImportPipeline, ASinglePieceIsSplitByGroupingAndKeepsItsName) {
    // What an AI or PLT file delivers: everything in one piece.
    PieceNode all = piece("art", {layer(1, {rect(0, 0, 50, 50), rect(100, 0, 30, 30)}, 1),
                                  layer(2, {rect(10, 10, 5, 5), rect(110, 10, 5, 5)}, 2)});
    Settings s;
    s.auto_group = 1;
    ImportPipeline pipeline;
    pipeline.prepare({all}, "art.ai", s);
    const PieceRing& ring = *pipeline.pendingRing();
    ASSERT_EQ(ring.size(), 2u);
    for (const auto& p : ring) {
        EXPECT_EQ(p.name(), "art");
        ASSERT_EQ(p.layers.size(), 2u);
        EXPECT_EQ(p.layers[0].color(), 1u);
        EXPECT_EQ(p.layers[1].color(), 2u);
    }
    s.auto_group = 0;
    pipeline.prepare({all}, "art.ai", s);
    EXPECT_EQ(pipeline.pendingRing()->size(), 1u);
}

TEST(ImportPipeline, PiecesSplitFromAnUnnamedDrawingAreNumberedApart) {
    // An AI file arrives as one piece without a name: grouped while read,
    // then named, each split piece gets a name and size of its own.
    PieceNode all = piece("", {layer(1, {rect(0, 0, 50, 50), rect(100, 0, 30, 30),
                                         rect(200, 0, 40, 40)}, 1)});
    Settings s;
    s.auto_group = 1;
    s.txt_type = 1; // names from the block names, as chosen in the naming dialog
    DrawingRecord r = runImport({all}, s);
    ASSERT_EQ(r.counts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(nameOf(r, i), "blk") << i;
        EXPECT_EQ(sizeOf(r, i), std::to_string(i + 1)) << i;
    }
}

TEST(ImportPipeline, VectorTextIsFittedIntoHalfThePieceAndMarked) {
    Settings s;
    s.txt_type = 1;
    s.dat_name = 1;
    s.split_ch = "#";
    s.chosenParts = {1};
    TextOutliner outliner = [](const std::string& text) {
        EXPECT_EQ(text, "38");
        return std::vector<ContourNode>{rect(0, 0, 20, 10)};  // a 2:1 "glyph"
    };
    ImportPipeline pipeline;
    pipeline.prepare({rectPiece("vamp#38", 100, 40)}, "m.dxf", s);
    auto r = pipeline.finish(s, outliner);
    ASSERT_TRUE(r);
    const auto& layers = r->pieces[0].layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].ordinal(), 2);
    EXPECT_EQ(layers[1].color(), static_cast<uint32_t>(s.txt_clr));
    const ContourNode& t = layers[1].contours[0];
    EXPECT_EQ(t.mark(), 1.0);
    // Half the box is 50 x 20: the 2:1 text becomes 40 x 20, centred.
    EXPECT_NEAR(t.maxX() - t.minX(), 40, 1e-9);
    EXPECT_NEAR(t.maxY() - t.minY(), 20, 1e-9);
    EXPECT_NEAR((t.minX() + t.maxX()) / 2, 50, 1e-9);
    EXPECT_NEAR((t.minY() + t.maxY()) / 2, 20, 1e-9);
}

TEST(ImportPipeline, ExtensionDecidesTheReader) {
    struct Case {
        const char* path;
        DrawingKind kind;
    } cases[] = {{"/a/B.DXF", DrawingKind::Dxf}, {"x.plt", DrawingKind::Plt},
                 {"x.Ai", DrawingKind::Ai},      {".dxf", DrawingKind::Unsupported},
                 {"x.dxf.bak", DrawingKind::Dxf}, {"x.svg", DrawingKind::Unsupported},
                 {"/dir.dxf/file.txt", DrawingKind::Unsupported}};
    for (const auto& c : cases)
        EXPECT_EQ(drawingKindOf(c.path), c.kind) << c.path;

    DrawingReaders readers;
    readers.plt = [](const std::string&, const Settings&) { return DrawingReadResult{true, "", {}}; };
    Settings s;
    EXPECT_FALSE(readers.read("a.dxf", s).ok);  // no reader
    auto empty = readers.read("a.plt", s);
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.error.find("nothing"), std::string::npos);
}

TEST(ImportPipeline, ConnectedLinesAreMergedAndClosedKeepingTheText) {
    // Four loose edges of a square, drawn in shuffled order and directions.
    PieceNode loose = piece("sq", {layer(1, {polyline({{10, 0}, {10, 10}}), polyline({{0, 0}, {10, 0}}),
                                             polyline({{0, 10}, {0, 0}}), polyline({{0, 10}, {10, 10}})},
                                         5)});
    loose.layers[0].text = "sq#40";
    Settings s;
    s.combine_line = 1;
    ImportPipeline pipeline;
    pipeline.prepare({loose}, "m.dxf", s);
    const PieceNode& p = pipeline.pendingRing()->front();
    ASSERT_EQ(p.layers.size(), 1u);
    ASSERT_EQ(p.layers[0].contours.size(), 1u);
    EXPECT_EQ(p.layers[0].contours[0].closed(), 1u);
    EXPECT_EQ(p.layers[0].contours[0].segments.size(), 4u);
    EXPECT_EQ(p.layers[0].text, "sq#40");
    EXPECT_EQ(p.layers[0].color(), 5u);
}

// Narrow record fields cannot hold every character: the record keeps the
// real path beside its narrow field, and the import says once, after the
// reader's own notes, what it could not keep (and which characters).
TEST(ImportPipeline, PathsAndNamesTheCodePageCannotHoldAreKeptOrReported) {
    const std::string path = "/data/MÜDOSÖTOTT!.dxf";
    Settings s;
    ImportPipeline pipeline;
    pipeline.prepare({rectPiece("a", 10, 10)}, path, s, {"a note of the reader"});
    std::optional<DrawingRecord> r = pipeline.finish(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->displayPath(), path);
    EXPECT_EQ(narrowToUtf8(r->path()), "/data/M?DOS?TOTT!.dxf");
    ASSERT_EQ(pipeline.notes().size(), 2u);
    EXPECT_EQ(pipeline.notes()[0], "a note of the reader");
    EXPECT_NE(pipeline.notes()[1].find("(Ü Ö)"), std::string::npos) << pipeline.notes()[1];
    EXPECT_NE(pipeline.notes()[1].find("\"/data/M?DOS?TOTT!.dxf\""), std::string::npos);
    // The record's bytes are what a project file holds: the real path is no part of them.
    DrawingRecord narrowOnly = *r;
    narrowOnly.realPath.clear();
    EXPECT_EQ(narrowOnly, *r);
    EXPECT_EQ(narrowOnly.displayPath(), "/data/M?DOS?TOTT!.dxf");

    // A path the code page holds, and no reader notes: nothing to say.
    pipeline.prepare({rectPiece("a", 10, 10)}, "/data/鞋面.dxf", s);
    ASSERT_TRUE(pipeline.finish(s));
    EXPECT_TRUE(pipeline.notes().empty());
}

TEST(ImportNotes, UnwritableCharactersArePiecesAndCharactersOnce) {
    EXPECT_EQ(unwritableCharacters("ABCÄÜÖαβγ"), (std::vector<std::string>{"Ä", "Ü", "Ö"}));
    EXPECT_TRUE(unwritableCharacters("鞋面 vamp αβγ 38").empty());
    EXPECT_EQ(unwritableCharacters("ÄÄxÄ"), (std::vector<std::string>{"Ä"}));
    EXPECT_EQ(unwritableTextsNote({"鞋面", "a", ""}, {"38", "", ""}), "");
    const std::string note = unwritableTextsNote({"鞋面", "Straße", ""}, {"38", "", "ABCÄÜÖαβγ"});
    EXPECT_EQ(note, "2 pieces have a name or text with characters the code page GBK cannot hold; "
                    "the piece records keep '?' in their place: piece 2 \"Straße\" (ß), "
                    "piece 3 \"ABCÄÜÖαβγ\" (Ä Ü Ö)");
}
