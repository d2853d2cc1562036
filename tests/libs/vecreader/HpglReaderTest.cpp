// PLT reading: small plots checked contour by contour, failures with their
// reasons, and hostile input that must neither crash nor leave non-finite
// coordinates.
#include "libs/vecreader/VecReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace plaquet;
using namespace plaquet::vec;

namespace {

// "ordinal:" then one word per contour: c/o (closed/open), L/C (lines only or
// with curves), segment count; layers separated by " | ".
std::string shapeOf(const PieceRing& ring) {
    std::string s;
    for (const auto& piece : ring)
        for (const auto& layer : piece.layers) {
            if (!s.empty())
                s += " | ";
            s += std::to_string(layer.ordinal()) + ":";
            for (const auto& c : layer.contours) {
                s += c.closed() ? " c" : " o";
                s += c.kind() == ContourNode::kKindCurves ? "C" : "L";
                s += std::to_string(c.segments.size());
            }
        }
    return s;
}

struct Box {
    double minX, minY, maxX, maxY;
};

Box boxOf(const PieceRing& ring) {
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& piece : ring)
        for (const auto& layer : piece.layers)
            for (const auto& c : layer.contours)
                for (const auto& s : c.segments) {
                    b.minX = std::min({b.minX, s.x0(), s.x1()});
                    b.minY = std::min({b.minY, s.y0(), s.y1()});
                    b.maxX = std::max({b.maxX, s.x0(), s.x1()});
                    b.maxY = std::max({b.maxY, s.y0(), s.y1()});
                }
    return b;
}

// Polyline-encoded number: sign in the low bit, base 64 (or 32) digits low
// first, the last digit from the terminating range.
std::string pe(long v, bool sevenBit = false) {
    unsigned long n = v < 0 ? (static_cast<unsigned long>(-v) << 1) | 1 : static_cast<unsigned long>(v) << 1;
    const unsigned base = sevenBit ? 32 : 64;
    std::string out;
    while (n >= base) {
        out += static_cast<char>(63 + n % base);
        n /= base;
    }
    out += static_cast<char>((sevenBit ? 95 : 191) + n);
    return out;
}

struct Case {
    const char* name;
    std::string plot;
    double unitsPerInch;
    const char* shape;
    Box box;
    const char* text;
};

class HpglCases : public testing::TestWithParam<Case> {};

TEST_P(HpglCases, ReadsShapeBoxAndText) {
    const Case& c = GetParam();
    VecReadResult r = readVectorData(c.plot, c.unitsPerInch);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0].name(), "");
    EXPECT_EQ(shapeOf(r.pieces), c.shape);
    Box b = boxOf(r.pieces);
    EXPECT_NEAR(b.minX, c.box.minX, 1e-9);
    EXPECT_NEAR(b.minY, c.box.minY, 1e-9);
    EXPECT_NEAR(b.maxX, c.box.maxX, 1e-9);
    EXPECT_NEAR(b.maxY, c.box.maxY, 1e-9);
    EXPECT_EQ(r.pieces[0].layers[0].text, c.text);
}

const std::string kSquarePe = "IN;SP1;PE<=" + pe(1016) + pe(0) + pe(1016) + pe(0) + pe(0) +
                              pe(1016) + pe(-1016) + pe(0) + pe(0) + pe(-1016) + ";";
// Same square in 7-bit mode with one fraction bit (values doubled).
const std::string kSquarePe7 = "IN;SP1;PE7>" + pe(1, true) + "<=" + pe(2032, true) + pe(0, true) +
                               pe(2032, true) + pe(0, true) + "\r\n" + pe(0, true) +
                               pe(2032, true) + pe(-2032, true) + pe(0, true) + pe(0, true) +
                               pe(-2032, true) + ";";

INSTANTIATE_TEST_SUITE_P(
    Plots, HpglCases,
    testing::Values(
        Case{"ClosedSquare", "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;", 1016, "1: cL4",
             {0, 0, 25.4, 25.4}, ""},
        Case{"RelativeLowercaseSpaces", "in;sp2;pu100 100;pr;pd100,0 0,100;pa;pu;", 1016,
             "2: oL2", {2.5, 2.5, 5, 5}, ""},
        Case{"UnitsPerInch", "IN;PU0,0;PD1000,0,1000,10;", 100, "1: oL2", {0, 0, 254, 2.54}, ""},
        Case{"PensAreLayersInFirstUse",
             "IN;SP3;PU0,0;PD40,0;SP1;PD40,40;SP3;PU0,0;PD0,40;", 1016, "3: oL1 oL1 | 1: oL1",
             {0, 0, 1, 1}, ""},
        Case{"RepeatedPointsDropped", "IN;PU0,0;PD0,0,40,0,40,0,40,40;", 1016, "1: oL2",
             {0, 0, 1, 1}, ""},
        Case{"DotIsKeptAsPunchMark", "IN;PU40,40;PD40,40;PU;PD;PU;", 1016, "1: oL1",
             {1, 1, 1, 1}, ""},
        Case{"Circle", "IN;PU1016,1016;CI1016;", 1016, "1: cC8", {0, 0, 50.8, 50.8}, ""},
        Case{"ArcInsideRun", "IN;PU0,0;PD1016,0;AA1016,1016,90;PD0,1016;", 1016, "1: oC4",
             {0, 0, 50.8, 25.4}, ""},
        Case{"RelativeArcClockwise", "IN;PU0,0;PD;AR0,1016,-180;", 1016, "1: oC4",
             {-25.4, 0, 0, 50.8}, ""},
        Case{"UserScale", "IN;IP0,0,1016,2032;SC0,10,0,10;PU0,0;PD10,10;", 1016, "1: oL1",
             {0, 0, 25.4, 50.8}, ""},
        Case{"ScaledCircleIsAnEllipse", "IN;IP0,0,1016,2032;SC-10,10,-10,10;PA0,0;CI10;", 1016,
             "1: cC8", {0, 0, 25.4, 50.8}, ""},
        Case{"PolygonDrawnOnceForFillAndEdge",
             "IN;PU0,0;PM0;PD1016,0,1016,1016;PM1;PU2032,0;PD3048,0,3048,1016;PM2;FP;EP;", 1016,
             "1: cL3 cL3", {0, 0, 76.2, 25.4}, ""},
        Case{"EncodedPolyline", kSquarePe, 1016, "1: cL4", {25.4, 0, 50.8, 25.4}, ""},
        Case{"EncodedPolyline7BitFraction", kSquarePe7, 1016, "1: cL4", {25.4, 0, 50.8, 25.4}, ""},
        Case{"EdgeRectangle", "IN;PU0,0;EA1016,508;ER-1016,-508;", 1016, "1: cL4 cL4",
             {-25.4, -12.7, 25.4, 12.7}, ""},
        Case{"Wedge", "IN;PU0,0;EW1016,0,90;", 1016, "1: cC4", {0, 0, 25.4, 25.4}, ""},
        Case{"Bezier", "IN;PU0,0;PD;BZ0,1016,1016,1016,1016,0;", 1016, "1: oC2",
             {0, 0, 25.4, 25.4}, ""},
        Case{"EscapesJobLanguageAndComments",
             "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n\x1b%0BIN;CO\"PD9999,9999\";"
             "\x1b.I81;;17:SP1;PU0,0;PD1016,0;\x1b%0A",
             1016, "1: oL1", {0, 0, 25.4, 0}, ""},
        Case{"LabelsBecomeText",
             "IN;LBvamp\x03;DT#;LB38#;CO unquoted PD remark;PU0,0;PD1016,0;", 1016, "1: oL1",
             {0, 0, 25.4, 0}, "vamp#38"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that ends less than one plotter unit (0.025 mm at 1016 units per
// inch) from its start is closed and ends on its start; one unit or more is
// an opening. The same at another resolution (100 units per inch).
TEST(HpglReader, RunsEndingWithinOneUnitOfTheirStartClose) {
    struct Gap {
        const char* lastPoint;
        double unitsPerInch;
        bool closed;
    } cases[] = {
        {"0.63,0", 1016, true}, {"0.99,0", 1016, true},    {"0.6,0.79", 1016, true},
        {"1,0", 1016, false},   {"0.6,0.81", 1016, false}, {"2,0", 1016, false},
        {"0.99,0", 100, true},  {"1,0", 100, false},
    };
    for (const Gap& g : cases) {
        const std::string plot =
            std::string("IN;PU0,0;PD400,0,400,400,0,400,") + g.lastPoint + ";PU;";
        SCOPED_TRACE(plot + " at " + std::to_string(g.unitsPerInch));
        VecReadResult r = readVectorData(plot, g.unitsPerInch);
        ASSERT_TRUE(r.ok()) << r.error;
        const ContourNode& c = r.pieces[0].layers[0].contours[0];
        EXPECT_EQ(c.closed(), g.closed ? 1u : 0u);
        if (g.closed) {
            EXPECT_EQ(c.segments.back().x1(), 0.0);
            EXPECT_EQ(c.segments.back().y1(), 0.0);
        }
    }
}

// PE data with bytes no encoding produces (a plot re-encoded as text) is
// never read as numbers: the instruction is left out, and what follows
// reads only when it starts from a known point.
TEST(HpglReader, DamagedEncodedPolylinesAreLeftOutOrRefused) {
    const std::string good = "PE<=" + pe(0) + pe(0) + pe(1016) + pe(0) + pe(0) + pe(1016) + ";";
    std::string damaged = "PE<=" + pe(2032) + pe(0) + pe(1016) + "\x85" + pe(0) + pe(0) + ";";
    const std::string prefix = "IN;SP1;";
    {
        // Damaged, then a plot that moves absolutely with the pen up: read,
        // with a note that counts what was left out and where.
        const std::string plot = prefix + damaged + damaged + good + "PU0,0;PD0,1016;";
        VecReadResult r = readVectorData(plot, 1016);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(shapeOf(r.pieces), "1: oL2 oL1");
        ASSERT_EQ(r.notes.size(), 1u);
        const size_t at = prefix.size() + damaged.find('\x85');
        EXPECT_NE(r.notes[0].find("2 PE (encoded polyline) instructions were left out"),
                  std::string::npos)
            << r.notes[0];
        EXPECT_NE(r.notes[0].find("byte " + std::to_string(at)), std::string::npos) << r.notes[0];
    }
    struct Refused {
        const char* name;
        std::string plot;
    } refused[] = {
        // Drawing on from where the damaged data left the pen.
        {"pen down after", prefix + damaged + "PD0,1016;"},
        {"relative PE after", prefix + damaged + "PE" + pe(1016) + pe(0) + ";"},
        {"relative move after", prefix + damaged + "PR;PU10,10;PA;PD0,0;"},
        {"circle after", prefix + damaged + "CI100;"},
        // Nothing but damaged data.
        {"all damaged", prefix + damaged + damaged},
        // Bytes 0x80 to 0x9F: a plot written again through a text encoding.
        {"re-encoded", prefix + "PE<=" + pe(1016) + "\xc2\x9f" + pe(0) + ";PD0,0;"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        VecReadResult r = readVectorData(c.plot, 1016);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.pieces.empty());
        EXPECT_NE(
            r.error.find("PE (encoded polyline) data is damaged from byte " +
                         std::to_string(prefix.size() +
                                        c.plot.substr(prefix.size()).find_first_of("\x85\x9f"))),
            std::string::npos)
            << r.error;
    }
    // Undamaged PE, flags sent with the high bit set (eight-bit channels).
    const std::string highFlags =
        std::string("IN;SP1;PE\xbc\xbd") + pe(0) + pe(0) + pe(1016) + pe(0) + ";";
    VecReadResult r = readVectorData(highFlags, 1016);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(shapeOf(r.pieces), "1: oL1");
}

TEST(HpglReader, LayerColoursComeFromPenTableOrPc) {
    VecReadResult r = readVectorData(
        "IN;PC2,10,20,300;SP4;PU0,0;PD10,0;SP2;PD10,10;SP9;PD0,10;", 1016);
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& layers = r.pieces[0].layers;
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].color(), 0x00FFFFu);  // pen 4 yellow, Windows RGB
    EXPECT_EQ(layers[1].color(), 10u | (20u << 8) | (255u << 16));
    EXPECT_EQ(layers[2].ordinal(), 9);
}

TEST(HpglReader, FailuresSayWhy) {
    struct Bad {
        std::string plot;
        const char* reason;
    };
    for (const Bad& b : {Bad{"", "empty"},
                         Bad{std::string("\x00\x01\x7f\xff\x10\x89", 6), "not a PLT"},
                         Bad{"IN;SP1;PU100,100;PU;SP0;", "draws nothing"},
                         Bad{"IN;SP1;PU0,0;LBlabel only\x03;RO45;", "RO x1"},
                         // Numbers HPGL cannot hold are told as such, at their byte.
                         Bad{"IN;SP1;PU0,0;PD1e30,1e30;", "the number 1e30 at byte 15 is beyond the range"},
                         Bad{"IN;SP1;PU0,0;CI1e30;", "the number 1e30 at byte 15 is beyond"},
                         Bad{"IN;PU0,0;PD" + std::string(40, '9') + ",0;", "is beyond the range"},
                         // In range, but no cutting table is that large.
                         Bad{"IN;PU0,0;PD;PR" + [] {
                             std::string moves;
                             for (int i = 0; i < 100; ++i)
                                 moves += "1000000000,0,";
                             return moves + "0,0;";
                         }(), "larger than any cutting table"}}) {
        VecReadResult r = readVectorData(b.plot, 1016);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.pieces.empty());
        EXPECT_NE(r.error.find(b.reason), std::string::npos) << r.error;
    }
    VecReadResult missing = readVectorFile("/nonexistent/x.plt", 0, 1016);
    EXPECT_NE(missing.error.find("cannot open /nonexistent/x.plt"), std::string::npos)
        << missing.error;
}

// Bytes that are not a plot are refused, however many letter pairs of known
// commands they happen to hold; a real plot with its labels, comments and
// escapes reads.
TEST(HpglReader, OnlyHpglIsAcceptedAsAPlot) {
    std::string noise(1 << 20, '\0');
    unsigned seed = 17;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    VecReadResult r = readVectorData(noise, 1016);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("not a PLT plot file"), std::string::npos) << r.error;

    EXPECT_NE(r.error.find("HPGL instructions"), std::string::npos) << r.error;

    r = readVectorData("\x1b%-1BBPIN;CO\"a comment with words\";SP1;PU0,0;PD100,0,100,100;"
                       "LBsome label text\x03;PG;\x1b%-12345X",
                       1016);
    EXPECT_TRUE(r.ok()) << r.error;
}

// RO turns the plot counter-clockwise; IN turns it back.
TEST(HpglReader, RotationTurnsThePlot) {
    struct Case {
        const char* plot;
        Box box;
    } cases[] = {
        {"IN;PU0,0;PD2032,0,2032,1016;", {0, 0, 50.8, 25.4}},
        {"IN;RO90;PU0,0;PD2032,0,2032,1016;", {-25.4, 0, 0, 50.8}},
        {"IN;RO180;PU0,0;PD2032,0,2032,1016;", {-50.8, -25.4, 0, 0}},
        {"IN;RO270;PU0,0;PD2032,0,2032,1016;", {0, -50.8, 25.4, 0}},
        {"RO90;IN;PU0,0;PD2032,0,2032,1016;", {0, 0, 50.8, 25.4}},
    };
    for (const auto& c : cases) {
        VecReadResult r = readVectorData(c.plot, 1016);
        ASSERT_TRUE(r.ok()) << c.plot << ": " << r.error;
        Box b = boxOf(r.pieces);
        EXPECT_NEAR(b.minX, c.box.minX, 1e-9) << c.plot;
        EXPECT_NEAR(b.minY, c.box.minY, 1e-9) << c.plot;
        EXPECT_NEAR(b.maxX, c.box.maxX, 1e-9) << c.plot;
        EXPECT_NEAR(b.maxY, c.box.maxY, 1e-9) << c.plot;
    }
}

// Contour boxes hold the curve, not its control points.
TEST(HpglReader, CurveBoxesAreTight) {
    VecReadResult r = readVectorData("IN;PU0,0;PD;BZ0,1016,1016,1016,1016,0;", 1016);
    ASSERT_TRUE(r.ok()) << r.error;
    const ContourNode& c = r.pieces[0].layers[0].contours[0];
    EXPECT_NEAR(c.maxY(), 0.75 * 25.4, 1e-9);
    EXPECT_NEAR(c.maxX(), 25.4, 1e-9);
}

TEST(HpglReader, HostileNumbersStayFinite) {
    const char* plots[] = {
        "PU0,0;PD1e400,5;PD99999999999999999999999999,1;PR-inf,nan,5,5;",
        "SC0,0,0,0;PD1,1;IP0,0,0,0;SC0,1,0,1;PD5,5;",
        "PU1,1;PD;AA0,0,1e30;AR5,5,-1e30;CI99999999999999;EW1e300,1e300,1e300;",
        "PE????????????????????????????????????????????????\xff\xff;PD1,1;",
        "SC0,1e-300,0,1e-300,2;PD1,1,2,2;CI1;",
        "PD1,1;PM0;PD2,2;PM0;PM1;PM2;EP;FP;PM0;CI5;",
    };
    for (const char* plot : plots) {
        VecReadResult r = readVectorData(plot, 1016);
        for (const auto& piece : r.pieces)
            for (const auto& layer : piece.layers)
                for (const auto& c : layer.contours) {
                    EXPECT_TRUE(std::isfinite(c.minX()) && std::isfinite(c.maxY())) << plot;
                    for (const auto& s : c.segments)
                        ASSERT_TRUE(std::isfinite(s.x0()) && std::isfinite(s.y0()) &&
                                    std::isfinite(s.x1()) && std::isfinite(s.y1()))
                            << plot;
                }
    }
}

TEST(HpglReader, NonPositiveUnitsFallBackToDefault) {
    for (double upi : {0.0, -5.0, double(NAN)}) {
        VecReadResult r = readVectorData("PU0,0;PD1016,0;", upi);
        ASSERT_TRUE(r.ok());
        EXPECT_DOUBLE_EQ(boxOf(r.pieces).maxX, 25.4);
    }
}

}  // namespace
