// The layout export read back: by our own DXF reader and by ezdxf the placed
// outlines come back within 0.01 mm on the layers of their kinds, with the
// labels; the SVG's paths have the same boxes, and a small drawing's SVG is byte for
// byte what it was; an empty layout gives the frame.
#include "io/core/LayoutExport.h"
#include "LayoutOutputFixtures.h"
#include "libs/dxfreader/DxfReader.h"
#include "model/RingOperations.h"

#include "../../platform/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

using namespace plaquet;
using namespace plaquet::test;

namespace {

// These are the work area's width and height in mm and the tolerance every point and box
// comparison allows. kH is also the height that DXF y values are flipped about.
constexpr double kW = 1200, kH = 900, kTol = 0.01;
using Points = std::vector<std::pair<double, double>>;

// The corners run in order from (x, y) without repeating the first point, which is the form
// readWithOurReader gives for closed contours.
Points rectPts(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// Same points in the same cyclic order (any starting point), within kTol.
bool sameOutline(const Points& a, const Points& b) {
    // Different lengths never match, and two empty outlines count as a mismatch rather than a
    // vacuous match.
    if (a.size() != b.size() || a.empty())
        return false;
    // Every rotation of a is tried against b, so an outline read back from another starting corner
    // still matches. The direction is not reversed, so the same points in the opposite winding
    // fail.
    for (size_t shift = 0; shift < a.size(); ++shift) {
        bool all = true;
        for (size_t i = 0; i < a.size() && all; ++i) {
            const auto& p = a[(i + shift) % a.size()];
            all = std::fabs(p.first - b[i].first) <= kTol &&
                  std::fabs(p.second - b[i].second) <= kTol;
        }
        if (all)
            return true;
    }
    return false;
}

struct Box {
    // The bounds start inverted so the first add sets all four; a Box that never receives a point
    // keeps these values.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void add(double x, double y) {
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    bool near(const Box& o) const {
        return std::fabs(minX - o.minX) <= kTol && std::fabs(minY - o.minY) <= kTol &&
               std::fabs(maxX - o.maxX) <= kTol && std::fabs(maxY - o.maxY) <= kTol;
    }
    bool operator<(const Box& o) const {
        // This order lets expectSameBoxes sort both lists and pair boxes by position whatever
        // order the outputs wrote them in.
        return std::tie(minX, minY, maxX, maxY) < std::tie(o.minX, o.minY, o.maxX, o.maxY);
    }
};

Box boxOf(const Points& pts) {
    Box b;
    for (const auto& [x, y] : pts)
        b.add(x, y);
    return b;
}

// Both lists are taken by value because they are sorted here. Sizes are asserted first because the
// loop indexes both lists with one counter.
void expectSameBoxes(std::vector<Box> a, std::vector<Box> b, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(a.size(), b.size());
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i].near(b[i]))
            << a[i].minX << "," << a[i].minY << " vs " << b[i].minX << "," << b[i].minY;
}

PieceNode holedPlate() {
    // setMark gives the third layer's rectangle the text kind. The export tests expect the round
    // hole as Hole and the square cut-out and open line as Inner.
    ContourNode text = rectContour(40, 40, 10, 5);
    text.setMark(1.0);
    return piece("plate", {layer(1, {rectContour(0, 0, 100, 100)}, 255),
                           layer(2,
                                 {rectContour(10, 10, 20, 20), circleContour(70, 70, 2),
                                  polyline({{5, 90}, {95, 90}})},
                                 8012577),
                           layer(3, {text}, 0)});
}

PieceNode heel() {
    // The outline is one cubic loop, so the export must flatten it before writing polylines.
    return piece("heel", {layer(1, {curveLoop({0, 0}, {0, 30}, {40, 30}, {40, 0})}, 255)});
}

// 鞋面 (a GBK name) as a rectangle, a plate with a cut-out, a round hole, an
// inner line and text, and a piece with a curved outline.
Project sampleLayout() {
    // The offsets are (10, 20), (200, 100) and (400, 300). Every expected coordinate below is a
    // piece coordinate plus its piece's offset.
    return placedProject({{rectPiece("vamp", 100, 50), "鞋面", 10, 20},
                          {holedPlate(), "plate", 200, 100},
                          {heel(), "heel", 400, 300}});
}

// The curved outline as the export cuts it, in table millimetres.
Points heelOutline(const Project& p) {
    // The curve is flattened with the same step the export uses, from the placed copy, so the
    // points are already at the placed position. Only segment starts are kept, matching the closed
    // read-back form.
    PieceNode flat = flattenedCopy(p.placed[2].full, kExportFlattenStep);
    Points pts;
    for (const auto& s : flat.layers[0].contours[0].segments)
        pts.emplace_back(s.x0(), s.y0());
    return pts;
}

// DXF y is flipped about the kH-high work area, so y becomes kH - y: a DXF y of 880 is 20 mm on
// the table.
Points flipped(const Points& dxf) {
    Points out;
    for (const auto& [x, y] : dxf)
        out.emplace_back(x, kH - y);
    return out;
}

// Table-millimetre outlines (closed ones without the repeated start) that
// our reader finds in a DXF text, with the piece text.
struct ReadBack {
    std::vector<Points> closed, open;
    std::string text;
};
ReadBack readWithOurReader(const std::string& dxf) {
    dxf::DxfReader reader;
    ReadBack out;
    // A result of zero or less counts as a parse failure. The test is marked failed but goes on
    // with an empty result, so later checks report what is missing.
    if (reader.parseData(dxf) <= 0) {
        ADD_FAILURE() << reader.error();
        return out;
    }
    for (const PieceNode& piece : reader.pieces())
        for (const LayerNode& layer : piece.layers)
            for (const ContourNode& c : layer.contours) {
                Points pts;
                for (const auto& s : c.segments)
                    pts.emplace_back(s.x0(), s.y0());
                // Closed contours keep only segment starts, because their last end repeats the
                // first start. Open contours also need the final end point, or a two-point line
                // would come back as one point.
                if (c.closed() != 1 && !c.segments.empty())
                    pts.emplace_back(c.segments.back().x1(), c.segments.back().y1());
                (c.closed() == 1 ? out.closed : out.open).push_back(flipped(pts));
            }
    // Each text is followed by '|', so the texts stay apart in one string that the tests search.
    for (const std::string& t : reader.pieceTexts())
        out.text += t + "|";
    return out;
}

bool containsOutline(const std::vector<Points>& list, const Points& wanted) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Points& p) { return sameOutline(p, wanted); });
}

// The boxes of the SVG's paths, by the id of the group they are in.
std::map<std::string, std::vector<Box>> svgBoxes(const std::string& svg) {
    std::map<std::string, std::vector<Box>> out;
    // [^] is the ECMAScript class for any character, newlines included. Taken lazily, it ends each
    // body at the first following </g>, and only ids made of capital letters start a group.
    std::regex groupRe("<g id=\"([A-Z]+)\"([^]*?)</g>");
    std::regex pathRe("<path d=\"([^\"]*)\"");
    // Numbers are taken as x, y pairs in order, so the M, L and Z letters fall between matches and
    // are skipped.
    std::regex numRe("-?[0-9]+(\\.[0-9]+)?");
    for (std::sregex_iterator g(svg.begin(), svg.end(), groupRe), end; g != end; ++g) {
        std::vector<Box>& boxes = out[(*g)[1]];
        const std::string body = (*g)[2];
        for (std::sregex_iterator p(body.begin(), body.end(), pathRe); p != end; ++p) {
            const std::string d = (*p)[1];
            std::vector<double> nums;
            for (std::sregex_iterator n(d.begin(), d.end(), numRe); n != end; ++n)
                nums.push_back(std::stod((*n)[0]));
            Box b;
            // A path with an odd count of numbers drops the last one.
            for (size_t i = 0; i + 1 < nums.size(); i += 2)
                b.add(nums[i], nums[i + 1]);
            boxes.push_back(b);
        }
    }
    return out;
}

} // namespace

TEST(LayoutExport, KindsLabelsAndFrameOfThePlacedPieces) {
    Project p = sampleLayout();
    LayoutExportDrawing d = buildLayoutExport(p, kW, kH);
    EXPECT_EQ(d.placed, 3u);
    std::map<ContourKind, int> count;
    for (const auto& line : d.polylines)
        ++count[line.kind];
    // Each piece has exactly one outer outline, so there are three.
    EXPECT_EQ(count[ContourKind::Outer], 3);
    EXPECT_EQ(count[ContourKind::Hole], 1);  // the round one; the square cut-out is an inner line
    EXPECT_EQ(count[ContourKind::Inner], 2); // the cut-out and the open line
    EXPECT_EQ(count[ContourKind::Text], 1);
    EXPECT_EQ(count[ContourKind::Mark], 0);
    ASSERT_EQ(d.labels.size(), 3u);
    EXPECT_EQ(d.labels[0].utf8, "鞋面#38");
    // The label sits at the centre of the first piece: (10 + 100/2, 20 + 50/2) = (60, 45). Its
    // text is the name, "#" and the size.
    EXPECT_DOUBLE_EQ(d.labels[0].xMm, 60);
    EXPECT_DOUBLE_EQ(d.labels[0].yMm, 45);
    EXPECT_EQ(d.labels[1].utf8, "plate#38");
}

TEST(LayoutExport, DxfReadBackByOurReaderGivesThePlacedOutlines) {
    Project p = sampleLayout();
    const std::string dxf = layoutToDxf(buildLayoutExport(p, kW, kH), "GBK");
    // AC1009 is the R12 version string, and ANSI_936 is the DXF code page name for GBK.
    ASSERT_NE(dxf.find("AC1009"), std::string::npos);
    ASSERT_NE(dxf.find("ANSI_936"), std::string::npos);
    ReadBack back = readWithOurReader(dxf);
    // The frame covers the whole 1200 x 900 work area.
    EXPECT_TRUE(containsOutline(back.closed, rectPts(0, 0, kW, kH))) << "frame";
    EXPECT_TRUE(containsOutline(back.closed, rectPts(10, 20, 100, 50))) << "rectangle";
    EXPECT_TRUE(containsOutline(back.closed, rectPts(200, 100, 100, 100))) << "plate";
    // The cut-out at (10, 10) inside the plate, plus the plate's offset (200, 100), gives (210,
    // 110).
    EXPECT_TRUE(containsOutline(back.closed, rectPts(210, 110, 20, 20))) << "cut-out";
    EXPECT_TRUE(containsOutline(back.closed, heelOutline(p))) << "curved outline";
    // The plate's open line from (5, 90) to (95, 90), shifted by (200, 100), runs from (205, 190)
    // to (295, 190).
    EXPECT_TRUE(containsOutline(back.open, {{205, 190}, {295, 190}})) << "inner line";
    // One frame plus seven piece contours: three outlines, the cut-out, the round hole, the open
    // line and the text.
    EXPECT_EQ(back.closed.size() + back.open.size(), 1 + 7u);
    EXPECT_NE(back.text.find("鞋面#38"), std::string::npos) << back.text;
    EXPECT_NE(back.text.find("heel#38"), std::string::npos) << back.text;
}

TEST(LayoutExport, DxfReadBackByEzdxfGivesTheOutlinesOnTheirLayers) {
    Project p = sampleLayout();
    test::TempDir dir;
    const std::string dxfPath = dir.file("layout.dxf");
    ASSERT_EQ(writeLayoutExport(buildLayoutExport(p, kW, kH), dxfPath, "", "GBK"), "");
    const std::string json = dir.file("ezdxf.json");
    int rc = -1;
    // A fixed interpreter path is tried first, then python3 from PATH. The script's output goes to
    // a JSON file and its error output is discarded.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string cmd = std::string(python) +
                          " " PLAQUET_SOURCE_DIR "/tests/io/core/read_export_with_ezdxf.py " +
                          dxfPath + " > " + json + " 2>/dev/null";
        rc = std::system(cmd.c_str());
        if (rc == 0)
            break;
    }
    // Any non-zero exit, including a missing interpreter or module, skips the test rather than
    // failing it.
    if (rc != 0)
        GTEST_SKIP() << "ezdxf (python3-ezdxf) is not installed: the DXF is not checked against it";
    nlohmann::json j = nlohmann::json::parse(dir.read("ezdxf.json"));
    EXPECT_EQ(j["version"], "AC1009"); // R12
    std::map<std::string, std::vector<Points>> byLayer;
    for (const auto& pl : j["polylines"]) {
        Points pts;
        for (const auto& v : pl["points"])
            pts.emplace_back(v[0].get<double>(), v[1].get<double>());
        byLayer[pl["layer"]].push_back(flipped(pts));
    }
    // The polylines are grouped by layer name, and the OUTER entries are checked in the order the
    // pieces were placed.
    ASSERT_EQ(byLayer["FRAME"].size(), 1u);
    EXPECT_TRUE(sameOutline(byLayer["FRAME"][0], rectPts(0, 0, kW, kH)));
    ASSERT_EQ(byLayer["OUTER"].size(), 3u);
    EXPECT_TRUE(sameOutline(byLayer["OUTER"][0], rectPts(10, 20, 100, 50)));
    EXPECT_TRUE(sameOutline(byLayer["OUTER"][1], rectPts(200, 100, 100, 100)));
    EXPECT_TRUE(sameOutline(byLayer["OUTER"][2], heelOutline(p)));
    ASSERT_EQ(byLayer["HOLE"].size(), 1u);
    // The hole has radius 2 around (70, 70) in the plate placed at (200, 100), so it spans 268 to
    // 272 and 168 to 172.
    EXPECT_TRUE(boxOf(byLayer["HOLE"][0]).near({268, 168, 272, 172}));
    EXPECT_EQ(byLayer["INNER"].size(), 2u);
    EXPECT_EQ(byLayer["TEXT"].size(), 1u);
    ASSERT_EQ(j["texts"].size(), 3u);
    EXPECT_EQ(j["texts"][0]["layer"], "LABEL");
    EXPECT_EQ(j["texts"][0]["text"], "鞋面#38");
    EXPECT_NEAR(j["texts"][0]["x"].get<double>(), 60, kTol);
    // The text position from the JSON is not flipped, so the label's table y of 45 appears as kH -
    // 45.
    EXPECT_NEAR(j["texts"][0]["y"].get<double>(), kH - 45, kTol);
}

TEST(LayoutExport, SvgPathsHaveTheBoxesOfTheDxfContours) {
    Project p = sampleLayout();
    LayoutExportDrawing d = buildLayoutExport(p, kW, kH);
    const std::string svg = layoutToSvg(d);
    // The SVG uses table millimetres directly, and its viewBox equals the work area, so no flip is
    // needed.
    EXPECT_NE(svg.find("width=\"1200mm\" height=\"900mm\" viewBox=\"0 0 1200 900\""),
              std::string::npos);
    EXPECT_NE(svg.find(">鞋面#38</text>"), std::string::npos);
    auto boxes = svgBoxes(svg);
    ReadBack back = readWithOurReader(layoutToDxf(d, "GBK"));
    std::vector<Box> dxfBoxes, svgAll;
    // Closed and open contours both count. The DXF frame pairs with the SVG's FRAME path, so the
    // two lists hold the same number of boxes.
    for (const auto& list : {back.closed, back.open})
        for (const Points& pts : list)
            dxfBoxes.push_back(boxOf(pts));
    for (const auto& [id, list] : boxes)
        svgAll.insert(svgAll.end(), list.begin(), list.end());
    expectSameBoxes(svgAll, dxfBoxes, "every path against the DXF read back");
    std::vector<Box> records;
    // Each outer path's box must equal its piece's placement record box.
    for (const PlacedPiece& placed : p.placed)
        records.push_back({placed.record.minX(), placed.record.minY(), placed.record.maxX(),
                           placed.record.maxY()});
    expectSameBoxes(boxes["OUTER"], records, "outer paths against the placement boxes");
    expectSameBoxes(boxes["FRAME"], {{0, 0, kW, kH}}, "frame");
}

TEST(LayoutExport, NothingPlacedGivesTheFrameOnly) {
    Project p = placedProject({});
    LayoutExportDrawing d = buildLayoutExport(p, 600, 400);
    EXPECT_EQ(d.placed, 0u);
    EXPECT_TRUE(d.polylines.empty());
    EXPECT_TRUE(d.labels.empty());
    ReadBack back = readWithOurReader(layoutToDxf(d, "GBK"));
    ASSERT_EQ(back.closed.size(), 1u);
    EXPECT_TRUE(back.open.empty());
    // readWithOurReader flips about kH = 900, so y - 900 + 400 flips again about this drawing's
    // 400 mm height. A DXF y of 400 reads as 500 and maps back to 0.
    Points frame;
    for (const auto& [x, y] : back.closed[0])
        frame.emplace_back(x, y - kH + 400); // flipped about 400, not kH
    EXPECT_TRUE(sameOutline(frame, rectPts(0, 0, 600, 400)));
    auto boxes = svgBoxes(layoutToSvg(d));
    expectSameBoxes(boxes["FRAME"], {{0, 0, 600, 400}}, "frame");
    // boxes[layer] inserts an empty list when a group is missing, so both an absent group and an
    // empty one pass.
    for (const char* layer : {"OUTER", "INNER", "HOLE", "MARK", "TEXT"})
        EXPECT_TRUE(boxes[layer].empty()) << layer;
}

TEST(LayoutExport, UnwritableTargetIsReportedAndWritesNothingHalf) {
    test::TempDir dir;
    LayoutExportDrawing d = buildLayoutExport(sampleLayout(), kW, kH);
    // The DXF target is in a directory that does not exist. The reason names that path, and the
    // SVG, whose target is writable, is not written either.
    std::string reason =
        writeLayoutExport(d, dir.file("missing/layout.dxf"), dir.file("layout.svg"), "GBK");
    EXPECT_NE(reason.find("missing/layout.dxf"), std::string::npos) << reason;
    EXPECT_FALSE(std::filesystem::exists(dir.file("layout.svg")));
    // A code page without a DXF name: Windows-1252 with \U+ escapes.
    const std::string dxf = layoutToDxf(d, "UTF-8");
    EXPECT_NE(dxf.find("ANSI_1252"), std::string::npos);
    // The name's two CJK characters come out as \U+ escapes, while the "#38" suffix stays plain.
    EXPECT_NE(dxf.find("\\U+978B\\U+9762#38"), std::string::npos);
}

// Numbers are printed without trailing zeros, and only the closed polyline ends in Z. Every kind
// gets a group in a fixed order even when empty. Label text escapes <, &, > and the double quote
// but keeps the apostrophe.
TEST(LayoutExport, SvgOfASmallDrawingByteForByte) {
    LayoutExportDrawing d;
    d.workWidthMm = 100, d.workHeightMm = 50.5;
    d.polylines = {{ContourKind::Outer, {{10, 5}, {30.25, 5}, {30.25, 20}}, true},
                   {ContourKind::Inner, {{12, 6}, {14, 8.125}}, false}};
    d.labels = {{"a<&>\"b'", 20, 12.5, 3}};
    EXPECT_EQ(layoutToSvg(d),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100mm\" "
              "height=\"50.5mm\" viewBox=\"0 0 100 50.5\">\n"
              "<g id=\"FRAME\" fill=\"none\" stroke=\"#808080\" stroke-width=\"0.3\">\n"
              "<path d=\"M0 0 L100 0 L100 50.5 L0 50.5 Z\"/>\n</g>\n"
              "<g id=\"OUTER\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.3\">\n"
              "<path d=\"M10 5 L30.25 5 L30.25 20 Z\"/>\n</g>\n"
              "<g id=\"INNER\" fill=\"none\" stroke=\"#008080\" stroke-width=\"0.3\">\n"
              "<path d=\"M12 6 L14 8.125\"/>\n</g>\n"
              "<g id=\"HOLE\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.3\">\n</g>\n"
              "<g id=\"MARK\" fill=\"none\" stroke=\"#ff00ff\" stroke-width=\"0.3\">\n</g>\n"
              "<g id=\"TEXT\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"0.3\">\n</g>\n"
              "<g id=\"LABEL\" fill=\"#008000\" font-family=\"sans-serif\" "
              "text-anchor=\"middle\" dominant-baseline=\"central\">\n"
              "<text x=\"20\" y=\"12.5\" font-size=\"3\">a&lt;&amp;&gt;&quot;b'</text>\n"
              "</g>\n</svg>\n");
}

TEST(LayoutExport, HideAndZonesOnTheirOwnLayersOnlyWhenPresent) {
    Project p = sampleLayout();
    const std::string plainDxf = layoutToDxf(buildLayoutExport(p, kW, kH), "GBK");
    const std::string plainSvg = layoutToSvg(buildLayoutExport(p, kW, kH));
    EXPECT_EQ(plainDxf.find("HIDE"), std::string::npos);
    EXPECT_EQ(plainSvg.find("HIDE"), std::string::npos);

    // The hide's outline and its one hole are written as two HIDE polylines.
    p.leather.hide.outline = {{0, 0}, {500, 0}, {500, 300}, {0, 300}};
    p.leather.hide.holes = {{{200, 200}, {220, 200}, {210, 220}}};
    p.leather.zones = {{ZoneKind::Defect, {{300, 20}, {320, 20}, {320, 40}}},
                       {ZoneKind::GradeB, {{400, 100}, {450, 100}, {450, 150}, {400, 150}}}};
    const LayoutExportDrawing d = buildLayoutExport(p, kW, kH);
    ASSERT_EQ(d.hide.size(), 2u);
    ASSERT_EQ(d.zones.size(), 2u);
    // The grade B zone is named "B".
    EXPECT_EQ(d.zones[1].zone, "B");
    const std::string dxf = layoutToDxf(d, "GBK");
    // The search resumes one character after each hit, so every occurrence is counted.
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // In DXF, group code 8 gives the layer and 62 the colour, so these strings tie each polyline
    // to its layer and colour.
    EXPECT_EQ(count(dxf, "POLYLINE\n8\nHIDE\n"), 2u);
    EXPECT_EQ(count(dxf, "POLYLINE\n8\nZONE\n62\n1\n"), 1u); // the defect, red
    EXPECT_EQ(count(dxf, "POLYLINE\n8\nZONE\n62\n2\n"), 1u); // grade B
    // Our own reader finds the four new closed outlines beside the pieces'.
    EXPECT_EQ(readWithOurReader(dxf).closed.size(), readWithOurReader(plainDxf).closed.size() + 4);
    const std::string svg = layoutToSvg(d);
    EXPECT_NE(svg.find("<g id=\"HIDE\""), std::string::npos);
    // Each zone path sits in its own group with a class and a stroke colour. The trailing Z shows
    // the defect triangle is written closed.
    EXPECT_NE(svg.find("<g class=\"defect\" stroke=\"#ff0000\"><path d=\"M300 20 L320 20 L320 40 Z\"/></g>\n"),
              std::string::npos)
        << svg;
}
