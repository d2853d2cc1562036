// Behaviour of the DXF reader on small hand-written drawings: colours,
// object coordinate systems, inserts, units, the piece rules, grouping by
// containment, text outlines and failures.
#include "DxfTestSupport.h"

#include "libs/dxfreader/DxfGroupReader.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace plaquet::dxf::test {
namespace {

constexpr double kTol = 1e-6;

// This is a thin wrapper, so each case reads as read(reader, data). It returns parseData's piece
// count, or a value of 0 or less on failure.
int read(DxfReader& reader, const std::string& data) {
    return reader.parseData(data);
}

void expectBox(const PieceNode& piece, std::array<double, 4> want, double tol = kTol) {
    auto box = pieceBox(piece);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(box[k], want[k], tol) << "box value " << k;
}

// std::to_string prints six decimals, so coordinates carry at most that precision. Extra groups go
// after the helper's own layer group 8 and before the coordinates, so an extra "8\nRED\n" follows
// "8\n0\n".
std::string line(double x0, double y0, double x1, double y1, std::string extra = "") {
    return "0\nLINE\n8\n0\n" + extra + "10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) +
           "\n11\n" + std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n";
}

// Every text gets height 2.5. Its value is written verbatim, so escapes and raw bytes reach the
// decoder unchanged.
std::string text(const std::string& value, double x = 0, double y = 0) {
    return "0\nTEXT\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
           "\n40\n2.5\n1\n" + value + "\n";
}

// Every block has its base point at the origin, so an insert point maps block coordinates by a
// plain shift.
std::string block(const std::string& name, const std::string& body) {
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + body + "0\nENDBLK\n";
}

std::string blocksSection(const std::string& blocks) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
}

// Unlike line, the extra groups here come after the insert point. They carry flags, scales,
// rotation and array counts.
std::string insert(const std::string& name, double x, double y, std::string extra = "") {
    return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n" + std::to_string(x) + "\n20\n" +
           std::to_string(y) + "\n" + extra;
}

// The record colour keeps the bytes in the reverse order of group 420: 0x123456 is expected as
// 0x563412, and index 1 red as 0x0000FF. Layer TEAL's true colour 0x008080 overrides its index 5
// and appears as 0x808000.
TEST(DxfReaderTest, ColoursResolveByLayerByBlockAndTrueColour) {
    std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                         "0\nLAYER\n2\nRED\n70\n0\n62\n1\n"
                         "0\nLAYER\n2\nTEAL\n70\n0\n62\n5\n420\n" +
                         std::to_string(0x008080) +
                         "\n"
                         "0\nENDTAB\n0\nENDSEC\n";
    std::string blocks =
        blocksSection(block("B", line(0, 0, 1, 0, "62\n0\n") +        // BYBLOCK
                                     line(0, 1, 1, 1, "62\n256\n"))); // layer 0 -> insert layer
    std::string entities = line(0, 0, 5, 0, "8\nRED\n") +             // BYLAYER red
                           line(0, 1, 5, 1, "62\n3\n") +              // green
                           line(0, 2, 5, 2, "420\n1193046\n") +       // 0x123456
                           line(0, 3, 5, 3, "8\nTEAL\n") +            // layer true colour
                           line(0, 4, 5, 4, "8\nRED\n62\n1\n") +      // red again: same layer
                           insert("B", 10, 0, "8\nTEAL\n62\n6\n");    // magenta by block
    DxfReader reader;
    // The expected count of 2 is the insert's piece first, then the loose geometry as the last
    // piece.
    ASSERT_EQ(read(reader, tables + blocks + entitiesFile(entities)), 2) << reader.error();
    const PieceNode& loose = reader.pieces()[1];
    ASSERT_EQ(loose.layers.size(), 4u);
    // Layers are in order of first use and numbered from 1. The two red lines share the first
    // layer, which is why it holds 2 contours.
    const uint32_t want[] = {0x0000FF, 0x00FF00, 0x563412, 0x808000};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loose.layers[i].color(), want[i]) << i;
        EXPECT_EQ(loose.layers[i].ordinal(), i + 1);
    }
    EXPECT_EQ(loose.layers[0].contours.size(), 2u);
    const PieceNode& inserted = reader.pieces()[0];
    ASSERT_EQ(inserted.layers.size(), 2u);
    EXPECT_EQ(inserted.layers[0].color(), 0xFF00FFu); // BYBLOCK: the insert's colour
    EXPECT_EQ(inserted.layers[1].color(), 0x808000u); // layer 0 in a block: the insert's layer
}

// Extrusion (0, 0, -1) mirrors object x into world -x. The centre (20, 10) lands at (-20, 10),
// angle 0 at object (30, 10) becomes (-30, 10), and 90 degrees at (20, 20) becomes (-20, 20),
// hence the box (-30, 10, -20, 20).
TEST(DxfReaderTest, MirroredExtrusionTakesArcsFromTheirObjectCoordinates) {
    // An arc of radius 10 about (20, 10) from 0 to 90 degrees, seen from below.
    std::string arc =
        "0\nARC\n8\n0\n10\n20\n20\n10\n40\n10\n50\n0\n51\n90\n210\n0\n220\n0\n230\n-1\n";
    DxfReader reader;
    ASSERT_EQ(read(reader, entitiesFile(arc)), 1) << reader.error();
    expectBox(reader.pieces()[0], {-30, 10, -20, 20});
}

// Extrusion (0.6, 0, 0.8): object x is world y, object y is (-0.8, 0, 0.6),
// so an object point (x, y) at elevation e lies over (-0.8 y + 0.6 e, x).
// Every entity keeps its elevation: the POLYLINE's z, else its vertices'
// (as some writers put it), the LWPOLYLINE's group 38, a centre's z, an
// insert's z and the z of what its block holds.
TEST(DxfReaderTest, TiltedExtrusionKeepsTheElevation) {
    // These are the extrusion groups 210, 220 and 230 with the unit vector (0.6, 0, 0.8).
    const std::string tilt = "210\n0.6\n220\n0\n230\n0.8\n";
    auto vertex = [](double x, double y, const char* z) {
        return "0\nVERTEX\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
               "\n30\n" + z + "\n";
    };
    auto rectangleVertices = [&](const char* z) {
        return vertex(0, 0, z) + vertex(20, 0, z) + vertex(20, 10, z) + vertex(0, 10, z) +
               "0\nSEQEND\n";
    };
    struct Case {
        const char* what;
        std::string file;
        std::array<double, 4> box;
    } cases[] = {
        {"LWPOLYLINE, group 38",
         entitiesFile("0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n38\n10\n" + tilt +
                      "10\n0\n20\n0\n10\n20\n20\n0\n10\n20\n20\n10\n10\n0\n20\n10\n"),
         {-2, 0, 6, 20}},
        {"POLYLINE, its own z",
         entitiesFile("0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n10\n0\n20\n0\n30\n10\n" + tilt +
                      rectangleVertices("0")),
         {-2, 0, 6, 20}},
        {"POLYLINE, z only in the vertices",
         entitiesFile("0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n" + tilt + rectangleVertices("10")),
         {-2, 0, 6, 20}},
        {"CIRCLE",
         entitiesFile("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n10\n40\n5\n" + tilt),
         {2, -5, 10, 5}},
        {"ARC",
         entitiesFile("0\nARC\n8\n0\n10\n0\n20\n0\n30\n10\n40\n5\n50\n0\n51\n90\n" + tilt),
         {2, 0, 6, 5}},
        {"ELLIPSE",
         entitiesFile("0\nELLIPSE\n8\n0\n10\n0\n20\n0\n30\n10\n11\n0\n21\n5\n31\n0\n40\n0.5\n" +
                      tilt),
         {-2, -5, 2, 5}}, // its centre is a world point
        {"INSERT at z 10 of a line at z 4",
         blocksSection(
             block("RAISED", "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n4\n11\n10\n21\n0\n31\n4\n")) +
             entitiesFile("0\nINSERT\n8\n0\n2\nRAISED\n10\n0\n20\n0\n30\n10\n" + tilt),
         {8.4, 0, 8.4, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DxfReader reader;
        ASSERT_EQ(read(reader, c.file), 1) << reader.error();
        expectBox(reader.pieces()[0], c.box, 1e-3);
    }
}

// Contours closed by rounding: an end less than 0.001 mm from the start (an
// ellipse ending at 6.283185, a polyline whose last vertex was rounded)
// ends on the start; 0.001 mm and more is an opening.
TEST(DxfReaderTest, GapsBelowTheResolutionClose) {
    // Closed flag 0 with the last vertex at (lastX, 0): the gap to the start is exactly lastX.
    auto openPolyline = [](const char* lastX) {
        return entitiesFile(std::string("0\nLWPOLYLINE\n8\n0\n90\n4\n70\n0\n") +
                            "10\n0\n20\n0\n10\n30\n20\n0\n10\n30\n20\n20\n10\n" + lastX +
                            "\n20\n0\n");
    };
    auto ellipse = [](const char* end) {
        return entitiesFile(std::string("0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n") +
                            "40\n0.5\n41\n0\n42\n" + end + "\n");
    };
    // The last point is (lastX, 0.0001). With 0.0009 the gap is about 0.000906, under 0.001, so
    // the contour closes. With 0.002 it stays open.
    auto bulged = [](const char* lastX) {
        return entitiesFile(std::string("0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n") +
                            "10\n0\n20\n0\n42\n0.5\n10\n30\n20\n0\n10\n" + lastX +
                            "\n20\n0.0001\n");
    };
    struct Case {
        std::string file;
        bool closed;
    } cases[] = {
        {openPolyline("0.0009"), true},
        {openPolyline("0.001"), false},
        {openPolyline("0.0011"), false},
        {ellipse("6.283185"), true},
        {ellipse("6.2831853071795862"), true},
        {ellipse("6.28"), false},
        {bulged("0.0009"), true},
        {bulged("0.002"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DxfReader reader;
        ASSERT_EQ(read(reader, c.file), 1) << reader.error();
        const ContourNode& contour = reader.pieces()[0].layers[0].contours[0];
        // For a closed contour the end is moved onto the start exactly, so the comparisons below
        // use equality, not a tolerance.
        EXPECT_EQ(contour.closed(), c.closed ? 1u : 0u);
        if (!c.closed)
            continue;
        const SegmentNode& first = contour.segments.front();
        const SegmentNode& last = contour.segments.back();
        EXPECT_EQ(last.x1(), first.x0());
        EXPECT_EQ(last.y1(), first.y0());
    }
}

TEST(DxfReaderTest, UnevenInsertScaleTurnsCirclesIntoEllipses) {
    std::string blocks = blocksSection(block("C", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n10\n"));
    struct Case {
        const char* extra;
        std::array<double, 4> box;
        double a, b; // semi-axes along x and y
    } cases[] = {
        {"41\n2\n42\n0.5\n", {-20, -5, 20, 5}, 20, 5},
        {"41\n2\n42\n0.5\n50\n90\n", {-5, -20, 5, 20}, 5, 20},
        {"41\n-1\n", {-10, -10, 10, 10}, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        DxfReader reader;
        ASSERT_EQ(read(reader, blocks + entitiesFile(insert("C", 0, 0, c.extra))), 1)
            << reader.error();
        const PieceNode& p = reader.pieces()[0];
        expectBox(p, c.box, 1e-3);
        const ContourNode& contour = p.layers[0].contours[0];
        EXPECT_EQ(contour.kind(), ContourNode::kKindCurves);
        EXPECT_EQ(contour.closed(), 1u);
        // Every Bezier evaluated halfway lies on the ellipse.
        for (size_t i = 0; i + 1 < contour.segments.size(); i += 2) {
            const SegmentNode& s1 = contour.segments[i];
            const SegmentNode& s2 = contour.segments[i + 1];
            ASSERT_EQ(s1.kind(), 1);
            ASSERT_EQ(s2.kind(), 2);
            double x = (s1.x0() + 3 * s1.x1() + 3 * s2.x0() + s2.x1()) / 8;
            double y = (s1.y0() + 3 * s1.y1() + 3 * s2.y0() + s2.y1()) / 8;
            EXPECT_NEAR(std::hypot(x / c.a, y / c.b), 1.0, 1e-4);
        }
    }
}

TEST(DxfReaderTest, ArcsAreBezierPairsOfAtMostNinetyDegrees) {
    // A large radius of 5000 makes any shortfall in the curve fit show up within the 0.003
    // tolerance.
    std::string circle = "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5000\n";
    DxfReader reader;
    ASSERT_EQ(read(reader, entitiesFile(circle)), 1);
    const auto& segs = reader.pieces()[0].layers[0].contours[0].segments;
    ASSERT_EQ(segs.size() % 2, 0u);
    ASSERT_GE(segs.size(), 8u);
    for (size_t i = 0; i < segs.size(); i += 2) {
        double a0 = std::atan2(segs[i].y0(), segs[i].x0());
        double a1 = std::atan2(segs[i + 1].y1(), segs[i + 1].x1());
        // remainder folds the angle difference into the range minus pi to pi. A positive sweep
        // means counterclockwise, and each curve may span at most a quarter turn.
        double sweep = std::remainder(a1 - a0, 2 * M_PI);
        EXPECT_GT(sweep, 0);
        EXPECT_LE(sweep, M_PI / 2 + 1e-12);
        // Midpoint of the curve within a few micrometres of the true circle.
        double x = (segs[i].x0() + 3 * segs[i].x1() + 3 * segs[i + 1].x0() + segs[i + 1].x1()) / 8;
        double y = (segs[i].y0() + 3 * segs[i].y1() + 3 * segs[i + 1].y0() + segs[i + 1].y1()) / 8;
        EXPECT_NEAR(std::hypot(x, y), 5000, 0.003);
    }
}

TEST(DxfReaderTest, BulgesTurnTheRightWay) {
    struct Case {
        const char* bulge;
        std::array<double, 4> box;
    } cases[] = {{"1", {0, -5, 10, 0}}, {"-1", {0, 0, 10, 5}}, {"0", {0, 0, 10, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bulge);
        std::string lw = std::string("0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\n") +
                         c.bulge + "\n10\n10\n20\n0\n";
        DxfReader reader;
        ASSERT_EQ(read(reader, entitiesFile(lw)), 1) << reader.error();
        expectBox(reader.pieces()[0], c.box);
    }
}

TEST(DxfReaderTest, UnitsComeFromInsUnitsElseFromThePatternNote) {
    auto header = [](int units) {
        return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + std::to_string(units) +
               "\n0\nENDSEC\n";
    };
    struct Case {
        const char* name;
        std::string data;
        double length;
    } cases[] = {
        {"inches", header(1) + entitiesFile(line(0, 0, 1, 0)), 25.4},
        {"centimetres", header(5) + entitiesFile(line(0, 0, 1, 0)), 10},
        {"unitless", header(0) + entitiesFile(line(0, 0, 1, 0) + text("Units: ENGLISH")), 1},
        {"note english", entitiesFile(line(0, 0, 1, 0) + text("units: english")), 25.4},
        {"note metric", entitiesFile(line(0, 0, 1, 0) + text("UNITS: METRIC")), 1},
        {"nothing", entitiesFile(line(0, 0, 1, 0)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DxfReader reader;
        ASSERT_EQ(read(reader, c.data), 1) << reader.error();
        expectBox(reader.pieces()[0], {0, 0, c.length, 0});
    }
}

TEST(DxfReaderTest, InsertsArePiecesAndLooseGeometryIsOneUnnamedPiece) {
    std::string blocks =
        blocksSection(block("VAMP", line(0, 0, 10, 0) + text("Piece Name: vamp") + text("38") +
                                        text("left")) +
                      block("TITLE", text("drawn by us")) + block("GRID", line(0, 0, 1, 1)));
    std::string attrib = "0\nATTRIB\n8\n0\n10\n0\n20\n0\n40\n1\n1\nbatch 7\n2\nBATCH\n0\nSEQEND\n";
    // Group 66 1 marks that ATTRIB entities follow the first VAMP insert up to SEQEND. The GRID
    // insert has 2 columns and 3 rows, spaced 10 and 20.
    std::string entities = line(100, 100, 110, 100) + insert("VAMP", 0, 0, "66\n1\n") + attrib +
                           text("loose") + insert("TITLE", 0, 0) + insert("VAMP", 50, 0) +
                           insert("GRID", 0, 0, "70\n2\n71\n3\n44\n10\n45\n20\n");
    DxfReader reader;
    // The expected 9 pieces are 2 VAMP inserts, 6 GRID cells and the loose piece. TITLE holds only
    // text, so it makes no piece, and its text joins the loose piece. The empty BLOCKS section
    // ahead of the real one must not disturb the reading.
    ASSERT_EQ(read(reader, blocksSection("") + blocks + entitiesFile(entities)), 9)
        << reader.error();
    EXPECT_EQ(reader.pieceNames()[0], "VAMP");
    // The "Piece Name:" prefix is stripped, block texts come in order, and the insert's attribute
    // value comes last. The second VAMP insert has no attributes, so its texts lack "batch 7".
    EXPECT_EQ(reader.pieceTexts()[0], "vamp#38#left#batch 7");
    EXPECT_EQ(reader.pieces()[0].layers[0].text, "vamp#38#left#batch 7");
    EXPECT_EQ(reader.pieceTexts()[1], "vamp#38#left");
    expectBox(reader.pieces()[1], {50, 0, 60, 0});
    // The array gives one piece per cell, row by row.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(reader.pieceNames()[2 + k], "GRID");
        // Cell k sits in column k % 2 and row k / 2. For example, k = 3 is at (10, 20).
        double x = (k % 2) * 10, y = (k / 2) * 20;
        expectBox(reader.pieces()[2 + k], {x, y, x + 1, y + 1});
    }
    EXPECT_EQ(reader.pieceNames()[8], "");
    EXPECT_EQ(reader.pieceTexts()[8], "loose#drawn by us");
}

// A pattern piece labelled with both "Piece Name:" and "Size:" hands the
// naming rules those two alone, whatever else it says; one label alone
// leaves every text in.
TEST(DxfReaderTest, LabelledPatternPiecesAreNamedByTheirLabels) {
    struct Case {
        const char* name;
        std::string texts;
        const char* joined;
    } cases[] = {
        {"both labels among others",
         text("Quantity: 2") + text("# 12") + text("PIECE NAME: GMH1006FBK") + text("CATEGORY: BACK") +
             text("SIZE: 42") + text("Size: 44"),
         "GMH1006FBK#42"},
        {"name only", text("Piece Name: cuff") + text("Quantity: 2"), "cuff#Quantity: 2"},
        {"multi-line text", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n1\nPiece Name: toe\\PSize: 36\\PQuantity: 1\n",
         "toe#36"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DxfReader reader;
        ASSERT_EQ(read(reader, blocksSection(block("P", line(0, 0, 10, 0) + c.texts)) +
                                   entitiesFile(insert("P", 0, 0))),
                  1)
            << reader.error();
        EXPECT_EQ(reader.pieceTexts()[0], c.joined);
        EXPECT_EQ(reader.pieces()[0].layers[0].text, c.joined);
    }
}

TEST(DxfReaderTest, GroupingSplitsLooseGeometryByContainment) {
    auto square = [](double x, double y, double s) {
        return "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n" + std::to_string(x) + "\n20\n" +
               std::to_string(y) + "\n10\n" + std::to_string(x + s) + "\n20\n" + std::to_string(y) +
               "\n10\n" + std::to_string(x + s) + "\n20\n" + std::to_string(y + s) + "\n10\n" +
               std::to_string(x) + "\n20\n" + std::to_string(y + s) + "\n";
    };
    // "first" and the circle lie inside the 100 square. "second" and the small square lie inside
    // the 50 square. The line and "nowhere" lie inside no outline.
    std::string entities = text("first", 5, 5) + square(0, 0, 100) + square(200, 0, 50) +
                           "0\nCIRCLE\n8\n0\n10\n50\n20\n50\n40\n10\n" + text("second", 210, 10) +
                           square(210, 10, 5) + line(500, 0, 600, 0) + text("nowhere", 700, 700);
    DxfReader plain;
    ASSERT_EQ(read(plain, entitiesFile(entities)), 1);

    DxfReader grouped;
    // Grouping is switched on through setParameter. Without it the same data gives a single piece.
    grouped.setParameter(DxfReader::kParamGroup, 0, 1);
    ASSERT_EQ(read(grouped, entitiesFile(entities)), 3) << grouped.error();
    // Pieces follow the outlines in file order, and what no outline contains makes up the last
    // piece.
    EXPECT_EQ(grouped.pieces()[0].layers[0].contours.size(), 2u); // square and its circle
    EXPECT_EQ(grouped.pieceTexts()[0], "first");
    expectBox(grouped.pieces()[0], {0, 0, 100, 100});
    EXPECT_EQ(grouped.pieces()[1].layers[0].contours.size(), 2u);
    EXPECT_EQ(grouped.pieceTexts()[1], "second");
    expectBox(grouped.pieces()[2], {500, 0, 600, 0}); // what no outline contains
    EXPECT_EQ(grouped.pieceTexts()[2], "nowhere");
}

TEST(DxfReaderTest, TextsReachTheRecordsInTheNarrowCodePage) {
    setNarrowCodePage("GBK");
    std::string header =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n0\nENDSEC\n";
    std::string gbkText = "\xC7\xB0\xB0\xEF"; // "前帮" in GBK
    DxfReader reader;
    // pieceTexts is always UTF-8, while the layer record's text is encoded in the narrow code page
    // set above, with %%d turned into its degree sign in that page.
    ASSERT_EQ(read(reader, header + entitiesFile(line(0, 0, 1, 0) + text(gbkText + "%%d"))), 1);
    EXPECT_EQ(reader.pieceTexts()[0], "前帮°");
    EXPECT_EQ(reader.pieces()[0].layers[0].text, "\xC7\xB0\xB0\xEF\xA1\xE3");
}

// ANSI_1252 in the header is taken at its word only when the texts say so:
// when every non-ASCII text decodes cleanly in the narrow code page, the
// file holds that (Chinese drawings written by tools that always say 1252).
TEST(DxfReaderTest, Ansi1252WithNarrowCodePageTexts) {
    setNarrowCodePage("GBK");
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\n"
                               "ANSI_1252\n0\nENDSEC\n";
    struct Case {
        const char* name;
        std::string blockName, text;
        const char* wantName;
        const char* wantText;
        const char* encoding;
    } cases[] = {
        {"GBK names", "\xD0\xAC\xC3\xE6", "\xC7\xB0\xB0\xEF#38", "鞋面", "前帮#38", "GBK"},
        {"Western text", "VAMP", "Caf\xE9", "VAMP", "Café", "CP1252"},
        {"one text not GBK", "\xD0\xAC\xC3\xE6", "Caf\xE9", "Ð¬Ãæ", "Café", "CP1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DxfReader reader;
        ASSERT_EQ(read(reader, header + blocksSection(block(c.blockName, line(0, 0, 1, 0) + text(c.text))) +
                                   entitiesFile(insert(c.blockName, 0, 0))),
                  1)
            << reader.error();
        EXPECT_EQ(reader.encoding(), c.encoding);
        EXPECT_EQ(reader.pieceNames()[0], c.wantName);
        EXPECT_EQ(reader.pieceTexts()[0], c.wantText);
    }
}

TEST(DxfReaderTest, TextOutlinesAreMarkedAndPlacedAtTheText) {
    std::string entities =
        line(0, 0, 1, 0) + "0\nTEXT\n8\n0\n10\n100\n20\n50\n40\n10\n1\nAb\xE4\xB8\xAD\n";
    DxfReader reader;
    // With text output on, each character becomes marked outline contours on the piece. The text
    // is at (100, 50) with height 10.
    reader.enableTextOutput(true);
    ASSERT_EQ(read(reader, entitiesFile(entities)), 1) << reader.error();
    // Machines without a usable font report it as a warning, and the test is skipped rather than
    // failed.
    for (const auto& w : reader.warnings())
        if (w.find("no font") != std::string::npos)
            GTEST_SKIP() << "no font for text outlines on this machine";
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    int marked = 0;
    for (const auto& l : reader.pieces()[0].layers)
        for (const auto& c : l.contours)
            if (c.mark() == 1.0) {
                ++marked;
                minX = std::min(minX, c.minX());
                minY = std::min(minY, c.minY());
                maxX = std::max(maxX, c.maxX());
                maxY = std::max(maxY, c.maxY());
            }
    EXPECT_GE(marked, 4); // A, b (two contours) and the Chinese character
    EXPECT_NEAR(minX, 100, 2);
    EXPECT_NEAR(minY, 49, 2.5); // baseline, with the Chinese character a little below
    EXPECT_NEAR(maxY, 60.5, 2); // about one text height above the baseline
    EXPECT_GT(maxX, 120);
    EXPECT_LT(maxX, 140);
    EXPECT_EQ(reader.pieceTexts()[0], "Ab中");
}

TEST(DxfReaderTest, FailuresSayWhy) {
    std::string points = entitiesFile("0\nPOINT\n8\n0\n10\n1\n20\n1\n0\nHATCH\n8\n0\n");
    std::string selfInsert = blocksSection(block("LOOP", line(0, 0, 1, 0) + insert("LOOP", 1, 0))) +
                             entitiesFile(insert("LOOP", 0, 0));
    // Three levels of 3000 by 3000 arrays would multiply into far more inserts than the reader
    // allows, so the read must fail with the word "expands".
    std::string bomb = blocksSection(block("A", line(0, 0, 1, 0)) +
                                     block("B", insert("A", 0, 0, "70\n3000\n71\n3000\n")) +
                                     block("C", insert("B", 0, 0, "70\n3000\n71\n3000\n"))) +
                       entitiesFile(insert("C", 0, 0));
    struct Case {
        const char* name;
        std::string data;
        bool ok;
        const char* message;
    } cases[] = {
        {"empty", "", false, "empty"},
        {"not dxf", "hello world\nthis is text\n", false, "line 1"},
        {"missing value", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n", false, "line 7"},
        {"nothing drawable", points, false, "1 POINT"},
        {"truncated binary",
         std::string(DxfGroupReader::kBinarySentinel) + std::string("\0\0SECT", 6), false, "byte"},
        {"block inserts itself", selfInsert, true, ""},
        {"arrays beyond the limit", bomb, false, "expands"},
        // Values that are not numbers fail the read at their line, shown escaped.
        {"comma decimal", entitiesFile("0\nLINE\n8\n0\n10\n12,5\n20\n0\n11\n1\n21\n1\n"), false,
         "line 10: the value of group 10 is not a number: \"12,5\""},
        {"trailing letters", entitiesFile("0\nLINE\n8\n0\n10\n0\n20\n12.5abc\n11\n1\n21\n1\n"),
         false, "line 12: the value of group 20 is not a number: \"12.5abc\""},
        {"empty number", entitiesFile("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n\n"), false,
         "group 40 is not a number: \"\""},
        {"out of range", entitiesFile("0\nLINE\n8\n0\n10\n1e400\n20\n0\n11\n1\n21\n1\n"), false,
         "not a number: \"1e400\""},
        {"integer with letters", entitiesFile("0\nLINE\n8\n0\n62\n1x\n10\n0\n20\n0\n11\n1\n21\n1\n"),
         false, "group 62 is not a number: \"1x\""},
        {"raw bytes escaped", entitiesFile("0\nLINE\n8\n0\n10\n\x01\xE9\"\n20\n0\n"), false,
         "not a number: \"\\x01\\xE9\\x22\""},
        {"NUL bytes", entitiesFile(line(0, 0, 1, 0) + std::string(8, '\0') + line(0, 0, 0, 1)), false,
         "NUL byte"},
        {"truncated in a section", "0\nSECTION\n2\nENTITIES\n" + line(0, 0, 1, 0), false,
         "truncated: it ends inside the ENTITIES section"},
        {"absurd coordinates", entitiesFile(line(0, 0, 2e8, 0)), false,
         "larger than any cutting table"},
        {"raw entity type escaped", entitiesFile("0\nHAT\x1b\xFF" "CH\n8\n0\n"), false,
         "1 HAT\\x1B\\xFFCH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DxfReader reader;
        int n = read(reader, c.data);
        EXPECT_EQ(n > 0, c.ok) << reader.error();
        if (!c.ok) {
            EXPECT_NE(reader.error().find(c.message), std::string::npos) << reader.error();
        }
    }
    DxfReader missing;
    // A file that cannot be opened gives a negative result.
    EXPECT_LT(missing.parseFile(std::filesystem::path("/nonexistent/a.dxf")), 0);
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos);

    // A file that reads wrong is named in the message.
    const auto path = std::filesystem::temp_directory_path() / "plaquet-dxf-broken-name.dxf";
    {
        std::ofstream out(path, std::ios::binary);
        out << "0\nSECTION\n2\nENTITIES\n" + line(0, 0, 1, 0);
    }
    DxfReader named;
    EXPECT_LT(named.parseFile(path), 0);
    // rfind with start position 0 checks that the message begins with the file name followed by ":
    // ".
    EXPECT_EQ(named.error().rfind("plaquet-dxf-broken-name.dxf: ", 0), 0u) << named.error();
    std::filesystem::remove(path);
}

// What is not drawn counts where it would have been drawn: in model space and
// in each insert of a block, never in blocks nobody inserts.
TEST(DxfReaderTest, SkippedCountsModelSpaceAndInsertedBlocks) {
    const std::string hatch = "0\nHATCH\n8\n0\n";
    const std::string point = "0\nPOINT\n8\n0\n10\n0\n20\n0\n";
    DxfReader reader;
    // UNUSED is never inserted, so its hatches are not counted. The POINT in USED counts once per
    // insert, giving 2, and the model-space HATCH counts 1. The map comparison also shows that
    // drawn LINEs are not counted.
    ASSERT_GT(reader.parseData(blocksSection(block("UNUSED", line(0, 0, 1, 0) + hatch + hatch) +
                                             block("USED", line(0, 0, 1, 0) + point)) +
                               entitiesFile(hatch + insert("USED", 0, 0) + insert("USED", 5, 0))),
              0)
        << reader.error();
    const std::map<std::string, int> want{{"HATCH", 1}, {"POINT", 2}};
    EXPECT_EQ(reader.skipped(), want);
}

// A chain of blocks, each inserting the next: depth levels in all.
std::string blockChain(int depth) {
    // Block Bi inserts Bi+1, and only the last block holds a line. A depth of 1 is a single block
    // with the line.
    std::string blocks;
    for (int i = 0; i < depth; ++i)
        blocks += block("B" + std::to_string(i),
                        i + 1 < depth ? insert("B" + std::to_string(i + 1), 0, 0) : line(0, 0, 1, 0));
    return blocksSection(blocks) + entitiesFile(insert("B0", 0, 0));
}

// Nesting is walked without recursion, so the file's depth never becomes the
// depth of the call stack; beyond the bound the file is refused saying so,
// not as a block that contains itself.
TEST(DxfReaderTest, NestingIsBoundedWithAClearError) {
    struct Case {
        int depth;
        bool ok;
    } cases[] = {{1, true}, {32, true}, {33, false}, {100'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        DxfReader reader;
        int n = reader.parseData(blockChain(c.depth));
        EXPECT_EQ(n > 0, c.ok) << reader.error();
        if (c.ok) {
            EXPECT_EQ(n, 1);
            expectBox(reader.pieces()[0], {0, 0, 1, 0});
        } else {
            EXPECT_NE(reader.error().find("nested more than 32 levels deep"), std::string::npos)
                << reader.error();
            // The error names the outermost block, B0, where the chain starts.
            EXPECT_NE(reader.error().find("block \"B0\""), std::string::npos) << reader.error();
        }
    }
}

// The point limit holds both for what the file holds and for what its blocks
// draw, and is met before the records are made.
TEST(DxfReaderTest, PointLimitRefusesLargeDrawings) {
    std::string poly = "0\nLWPOLYLINE\n8\n0\n90\n200\n70\n0\n";
    for (int i = 0; i < 200; ++i)
        poly += "10\n" + std::to_string(i) + "\n20\n0\n";
    // 150 columns of one line each, spaced 2, draw 300 points, while the insert itself holds far
    // fewer than 100.
    std::string drawn = blocksSection(block("A", line(0, 0, 1, 0))) +
                        entitiesFile(insert("A", 0, 0, "70\n150\n71\n1\n44\n2\n"));
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    } cases[] = {
        {"one polyline", entitiesFile(poly), "holds more than 100 points"},
        {"inserted in an array", drawn, "more than 100 points once its blocks are drawn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DxfReader reader;
        // The limit of 100 is under both cases' counts: 200 vertices, and 300 drawn points.
        reader.setPointLimit(100);
        EXPECT_LT(reader.parseData(c.data), 0);
        EXPECT_NE(reader.error().find(c.message), std::string::npos) << reader.error();
        // A refused drawing leaves no pieces, which shows the limit is checked before any record
        // is made.
        EXPECT_TRUE(reader.pieces().empty());
        // A reader with no limit set accepts the same data, so the failure comes only from the
        // limit of 100.
        DxfReader unlimited;
        EXPECT_GT(unlimited.parseData(c.data), 0) << unlimited.error();
    }
}

} // namespace
} // namespace plaquet::dxf::test
