// AI reading: PostScript-based and PDF-based drawings checked path by path
// (points, closing, colours), the conversion of path records into one piece,
// and failures with their reasons.
#include "AiTestPdf.h"
#include "libs/aireader/AiConversion.h"
#include "libs/aireader/AiReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

using namespace plaquet;
using namespace plaquet::ai;

namespace {

// One word per path: c/o, the point types (A anchor, C control), @ colour.
std::string shapeOf(const AiPathList& paths) {
    std::string s;
    for (const auto& p : paths) {
        s += s.empty() ? "" : " ";
        s += p.closed ? "c" : "o";
        for (int32_t t : p.types)
            s += t == AiPath::kControl ? 'C' : 'A';
        char hex[16];
        std::snprintf(hex, sizeof hex, "@%06X", p.color);
        s += hex;
    }
    return s;
}

constexpr double kMm = 25.4 / 72;

const char* kPsAi = R"(%!PS-Adobe-3.0 EPSF-3.0
%%Creator: Adobe Illustrator(TM) 5.5
%%BoundingBox: 0 0 200 200
%%EndComments
%%BeginProlog
/m {moveto} def 10 10 m 20 20 l stroke
%%EndProlog
%%BeginSetup
%AI5_Begin_NonPrinting
0 0 m 5 5 L S
%AI5_End_NonPrinting--
%%EndSetup
%AI5_BeginLayer
(Layer 1) Ln
0 0 0 1 k
1 0 0 0 K
0 0 m
72 0 L
72 72 l
0 72 L
f
0 G
*u
0 0 m
36 36 72 36 72 0 c
S
*U
0.5 g
0 0 m 10 10 20 10 v
10 0 20 0 y
s
0 0 m 1 1 L N
0 To 1 0 0 1 0 0 Tp 10 10 m 20 20 l TP (text) Tx TO
%%BeginData: 14 Hex Bytes
0 0 m 9 9 L S
%%EndData
0 1 1 0 (Red) 0.5 x
5 5 m 6 6 L 7 5 L F
1 0 0 XA
0 0 m 1 0 L S
%%Trailer
0 0 m 99 99 L S
)";

TEST(AiReader, PostScriptBodyPathsColoursAndClosing) {
    AiReadResult r = readAiData(kPsAi);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(shapeOf(r.paths),
              "cAAAAA@000000 oACCA@000000 cACCACCAA@000000 cAAAA@8080FF oAA@0000FF");
    EXPECT_DOUBLE_EQ(r.paths[0].x[1], 72 * kMm);
    EXPECT_DOUBLE_EQ(r.paths[0].y[2], 72 * kMm);
    // v takes the current point as first control, y the end point as second.
    EXPECT_DOUBLE_EQ(r.paths[2].x[1], 0);
    EXPECT_DOUBLE_EQ(r.paths[2].x[5], 20 * kMm);
    EXPECT_EQ(r.skipped.at("text"), 1);
    EXPECT_EQ(r.skipped.at("unpainted paths"), 1);
}

TEST(AiReader, EpsPreviewHeaderIsSkipped) {
    std::string ps = kPsAi;
    std::string eps(30, '\0');
    const unsigned char magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    for (int i = 0; i < 4; ++i)
        eps[i] = static_cast<char>(magic[i]);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            eps[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(4, 30);
    put(8, static_cast<uint32_t>(ps.size()));
    AiReadResult r = readAiData(eps + ps + std::string(64, '\x7f'));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.paths.size(), 5u);
}

TEST(AiReader, PdfContentTransformsColoursAndCurves) {
    std::string content =
        "q 2 0 0 2 10 10 cm 1 0 0 RG 0 0 m 36 0 l S Q\n"
        "0 0 1 rg 0 0 36 36 re f\n"
        "0.1 0.2 0.3 0.4 K 0 0 m 10 20 30 40 50 60 c 70 80 90 100 v 10 10 20 20 y h S\n"
        "0 0 m 5 5 l W n\n";
    AiReadResult r = readAiData(test::makePdf(content));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(shapeOf(r.paths), "oAA@0000FF cAAAAA@FF0000 cACCACCACCAA@6B7A8A");
    EXPECT_DOUBLE_EQ(r.paths[0].x[0], 10 * kMm);
    EXPECT_DOUBLE_EQ(r.paths[0].x[1], 82 * kMm);
    EXPECT_DOUBLE_EQ(r.paths[0].y[1], 10 * kMm);
}

TEST(AiReader, PdfFormsColourSpacesAndSkippedContent) {
    std::string icc = test::pdfStream("/N 3", "not a real profile");
    std::string form = test::pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 50 50] "
                                       "/Matrix [1 0 0 1 100 0]",
                                       "0 0 10 10 re f /Fm1 Do");
    std::string resources = "<< /ColorSpace << /CS0 [/ICCBased 4 0 R] >> /XObject << /Fm1 5 0 R >> >>";
    std::string content = "/CS0 cs 0 1 0 scn /Fm1 Do\n"
                          "BT /F1 12 Tf (0 0 m 5 5 l S) Tj ET\n"
                          "BI /W 2 /H 1 /BPC 8 /CS /G ID \x01m l S\xff EI\n"
                          "0 0 m 3 3 l S\n";
    // The form draws itself: the recursion must stop, not hang or overflow.
    AiReadResult r = readAiData(test::makePdf(content, resources, {icc, form}));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(shapeOf(r.paths), "cAAAAA@00FF00 oAA@000000");
    EXPECT_DOUBLE_EQ(r.paths[0].x[0], 100 * kMm);
    EXPECT_EQ(r.skipped.at("text"), 1);
    EXPECT_EQ(r.skipped.at("images"), 1);
    EXPECT_EQ(r.skipped.at("forms nested too deep"), 1);
}

TEST(AiReader, FailuresSayWhy) {
    struct Bad {
        std::string bytes;
        const char* reason;
    };
    for (const Bad& b : {
             Bad{"", "empty"},
             Bad{"GIF89a....", "neither a PDF-based nor a PostScript-based AI file"},
             Bad{"%PDF-1.4\nthis is no pdf at all", "cannot read the PDF structure"},
             Bad{test::makePdf("BT (hello) Tj ET"), "holds only text (1 text object) and no paths"},
             Bad{"%!PS-Adobe-3.0\n%%EndSetup\n0 To (x) Tx TO\n",
                 "holds only text (1 text object) and no paths"},
             // An empty page is no proof of missing PDF content; Illustrator's
             // private data beside it is.
             Bad{test::makePdf("q Q"), "the page draws no paths"},
             Bad{test::makePdf("q Q") + "\n%AI12_CompressedData\n", "saved without PDF content"},
             // Other programs' PostScript: named, with what it holds.
             Bad{"%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: cairo 1.16.0 (https://cairographics.org)\n"
                 "%%EndSetup\n0 0 1 rg\n10 10 m 90 10 l 90 90 l h\nf\n20 20 m 30 20 l 30 30 l "
                 "h\nf\n",
                 "written by cairo 1.16.0 (https://cairographics.org), not an Illustrator file: it "
                 "holds 2 filled paths without strokes"},
         }) {
        AiReadResult r = readAiData(b.bytes);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.paths.empty());
        EXPECT_NE(r.error.find(b.reason), std::string::npos) << r.error;
    }
    AiReadResult missing = generateShapes("/nonexistent/x.ai");
    EXPECT_NE(missing.error.find("cannot open /nonexistent/x.ai"), std::string::npos);
}

// `prefix` and `megabytes` of blank content after it, deflated.
std::string deflatedBlanks(size_t megabytes, std::string prefix = {}) {
    z_stream z{};
    deflateInit(&z, 1);
    std::string in(1 << 20, ' '), out;
    char buf[1 << 16];
    for (size_t i = 0; i <= megabytes; ++i) {
        const bool last = i == megabytes;
        if (i == 0 && !prefix.empty()) {
            z.next_in = reinterpret_cast<Bytef*>(prefix.data());
            z.avail_in = static_cast<uInt>(prefix.size());
            do {
                z.next_out = reinterpret_cast<Bytef*>(buf);
                z.avail_out = sizeof buf;
                deflate(&z, Z_NO_FLUSH);
                out.append(buf, sizeof buf - z.avail_out);
            } while (z.avail_out == 0);
        }
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = last ? 0 : static_cast<uInt>(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// Decoded content has one budget for the whole file, spent as it is decoded:
// a stream listed many times or one large stream is refused once the budget
// runs out, not decoded whole and compared afterwards.
TEST(AiReader, DecodedContentHasOneBudgetForTheFile) {
    const std::string stream = test::pdfStream("/Filter /FlateDecode", deflatedBlanks(40));
    const std::string large = deflatedBlanks(300);
    std::string listed = "[";
    for (int i = 0; i < 8; ++i)
        listed += "4 0 R ";
    listed += "5 0 R]";
    struct Case {
        const char* name;
        std::string pdf;
    } cases[] = {
        {"one stream listed eight times", test::makePdf("0 0 m 10 0 l S", "<<>>", {stream}, listed)},
        {"one large stream",
         test::makePdf("0 0 m 10 0 l S", "<<>>",
                       {test::pdfStream("/Filter /FlateDecode", large)}, "[4 0 R 5 0 R]")},
        {"a form drawn after the page's content",
         test::makePdf("/F Do", "<< /XObject << /F 4 0 R >> >>",
                       {test::pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                        "/Filter /FlateDecode",
                                        large)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AiReadResult r = readAiData(c.pdf);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("decode to more than 256 MB"), std::string::npos) << r.error;
    }
    // Within the budget, the same streams read.
    AiReadResult fine = readAiData(test::makePdf("0 0 m 10 0 l S", "<<>>", {stream}, "[4 0 R 4 0 R 5 0 R]"));
    EXPECT_TRUE(fine.ok()) << fine.error;
}

// A PDF 1.5 file whose page takes its resources (object 6) from a compressed
// object stream (object 5) holding `blankMegabytes` of blanks after it; the
// cross-reference is a stream (object 7).
std::string pdfWithObjectStream(size_t blankMegabytes) {
    const std::string packed = deflatedBlanks(blankMegabytes, "6 0\n<< >>");
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 6 0 R /Contents 4 0 R >>",
        "<< /Length 14 >>\nstream\n0 0 m 10 0 l S\nendstream",
        test::pdfStream("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", packed),
    };
    std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(static_cast<uint32_t>(pdf.size()));
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const uint32_t xrefAt = static_cast<uint32_t>(pdf.size());
    // Entries of 1 + 4 + 2 bytes: type, offset (or object stream), generation (or index).
    std::string rows;
    auto row = [&rows](int type, uint32_t field, uint16_t second) {
        rows += static_cast<char>(type);
        for (int shift : {24, 16, 8, 0})
            rows += static_cast<char>((field >> shift) & 0xFF);
        rows += static_cast<char>(second >> 8);
        rows += static_cast<char>(second & 0xFF);
    };
    row(0, 0, 65535);
    for (uint32_t off : offsets)
        row(1, off, 0);
    row(2, 5, 0);      // object 6: the first object of stream 5
    row(1, xrefAt, 0); // object 7: this cross-reference stream
    pdf += "7 0 obj\n" +
           test::pdfStream("/Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R", rows) +
           "\nendobj\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    return pdf;
}

// The PDF library decodes an object stream whole when it first needs an
// object from it: such a stream is measured against the file's budget first.
TEST(AiReader, ObjectStreamsCountAgainstTheBudgetBeforeTheyAreDecoded) {
    AiReadResult small = readAiData(pdfWithObjectStream(1));
    EXPECT_TRUE(small.ok()) << small.error;
    EXPECT_EQ(small.paths.size(), 1u);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    AiReadResult bomb = readAiData(pdfWithObjectStream(300));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_FALSE(bomb.ok());
    EXPECT_NE(bomb.error.find("decode to more than 256 MB"), std::string::npos) << bomb.error;
    // Refused without holding the decoded stream (maximum resident size in KB).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
}

// Illustrator 9 and later write their EPS paths with mo, li, cv and cp.
TEST(AiReader, LaterEpsPathOperatorsRead) {
    AiReadResult r = readAiData("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 9.0\n"
                                "%%EndSetup\n0 0 0 1 k\n0 0 mo\n72 0 li\n72 36 72 72 0 72 cv\ncp\nf\n"
                                "1 0 0 0 K\n0 0 mo\n10 10 li\nS\n0 0 mo 5 5 li np\n");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(shapeOf(r.paths), "cAACCAA@000000 oAA@FFFF00");
}

// Clipping paths (the artboard of later EPS, "cp clp"; masks of older files,
// "W n") outline nothing: the logo inside keeps its own size.
TEST(AiReader, ClippingPathsAreNoOutlines) {
    AiReadResult r = readAiData("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 17.0\n"
                                "%%EndSetup\n0 0 mo\n1000 0 li\n1000 800 li\n0 800 li\ncp\nclp\n"
                                "0 0 0 1 k\n10 10 mo\n20 10 li\n20 30 li\ncp\nf\n"
                                "0 0 m 500 0 L 500 500 L 0 500 L W n\n"
                                "0 0 m 5 0 L 5 5 L W N\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.paths.size(), 1u);
    EXPECT_EQ(shapeOf(r.paths), "cAAAA@000000");
    auto [minX, maxX] = std::minmax_element(r.paths[0].x.begin(), r.paths[0].x.end());
    EXPECT_DOUBLE_EQ(*minX, 10 * kMm);
    EXPECT_DOUBLE_EQ(*maxX, 20 * kMm);
    EXPECT_EQ(r.skipped.at("clipping paths"), 3);
    EXPECT_EQ(r.skipped.count("unpainted paths"), 0u);
}

// Contours are boxed by their curves, not by their control points, and a
// drawing no cutting table could hold is refused.
TEST(AiReader, TightBoxesAndSaneSizes) {
    AiReadResult r = readAiData("%!PS-Adobe-3.0\n%%EndSetup\n0 0 m\n0 72 72 72 72 0 c\nS\n");
    ASSERT_TRUE(r.ok()) << r.error;
    PieceRing ring = aiPathsToPieceRing(r.paths);
    const ContourNode& c = ring[0].layers[0].contours[0];
    EXPECT_NEAR(c.maxY(), 0.75 * 72 * kMm, 1e-9);
    EXPECT_NEAR(c.maxX(), 72 * kMm, 1e-9);

    for (const char* body : {"0 0 m\n1e30 1e30 L\nS\n", "0 0 m\n0 4e6 1 4e6 1 0 c\nS\n"}) {
        AiReadResult huge = readAiData(std::string("%!PS-Adobe-3.0\n%%EndSetup\n") + body);
        EXPECT_FALSE(huge.ok()) << body;
        EXPECT_NE(huge.error.find("larger than any cutting table"), std::string::npos) << huge.error;
    }
}

AiPath path(std::string types, uint32_t color = 0, bool closed = false) {
    AiPath p;
    for (size_t i = 0; i < types.size(); ++i) {
        p.x.push_back(static_cast<double>(i));
        p.y.push_back(static_cast<double>(i * i));
        p.types.push_back(types[i] == 'C' ? AiPath::kControl : AiPath::kAnchor);
    }
    p.color = color;
    p.closed = closed;
    return p;
}

std::string kinds(const ContourNode& c) {
    std::string s;
    for (const auto& seg : c.segments)
        s += static_cast<char>('0' + seg.kind());
    return s;
}

TEST(AiConversion, SegmentKindsFromPointTypes) {
    struct Case {
        const char* types;
        const char* kinds;
        uint32_t contourKind;
    };
    const Case cases[] = {
        {"AAA", "00", ContourNode::kKindLines},
        {"ACCA", "12", ContourNode::kKindCurves},
        {"AACCAA", "0120", ContourNode::kKindCurves},
        {"ACCACCA", "1212", ContourNode::kKindCurves},
        // Controls that are not a pair between anchors are plain points.
        {"ACA", "00", ContourNode::kKindLines},
        {"ACC", "00", ContourNode::kKindLines},
        {"CCA", "00", ContourNode::kKindLines},
        {"ACCCA", "0000", ContourNode::kKindLines},
    };
    for (const auto& c : cases) {
        PieceRing ring = aiPathsToPieceRing({path(c.types)});
        ASSERT_EQ(ring.size(), 1u) << c.types;
        const ContourNode& contour = ring[0].layers[0].contours[0];
        EXPECT_EQ(kinds(contour), c.kinds) << c.types;
        EXPECT_EQ(contour.kind(), c.contourKind) << c.types;
    }
    // The segment of a kind-2 half starts at the second control point.
    const PieceRing halves = aiPathsToPieceRing({path("ACCA")});
    const auto& seg = halves[0].layers[0].contours[0].segments;
    EXPECT_EQ(seg[1].x0(), 2);
    EXPECT_EQ(seg[1].y1(), 9);
}

TEST(AiConversion, OnePieceLayersByColourInFirstAppearance) {
    PieceRing ring = aiPathsToPieceRing(
        {path("AA", 0xFF), path("A", 0x00FF00), path("AAAA", 0xFF0000, true), path("AAA", 0xFF)});
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].name(), "");
    const auto& layers = ring[0].layers;
    ASSERT_EQ(layers.size(), 2u);  // the one-point path makes no contour and no layer
    EXPECT_EQ(layers[0].color(), 0xFFu);
    EXPECT_EQ(layers[0].ordinal(), 1);
    EXPECT_EQ(layers[0].contours.size(), 2u);
    EXPECT_EQ(layers[1].color(), 0xFF0000u);
    EXPECT_EQ(layers[1].ordinal(), 2);
    EXPECT_EQ(layers[1].contours[0].closed(), 1u);
    EXPECT_EQ(layers[1].contours[0].maxY(), 9);
    EXPECT_TRUE(aiPathsToPieceRing({}).empty());
}

}  // namespace
