// Building the export drawing from the placed pieces, and its DXF R12 and
// SVG texts.
#include "io/core/LayoutExport.h"

#include "io/core/LayoutSummary.h"
#include "io/core/XmlEscape.h"
#include "model/RingOperations.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace plaquet {

namespace {

// Order in which contour layers follow FRAME and LABEL in the DXF layer table, and in which the
// SVG contour groups are written.
constexpr ContourKind kKinds[] = {ContourKind::Outer, ContourKind::Inner, ContourKind::Hole,
                                  ContourKind::Mark, ContourKind::Text};

// One layer's name, DXF colour index and SVG stroke, used alike for contour kinds and for the
// frame, hide, zone and label layers.
struct LayerStyle {
    const char* name;
    int aci;         ///< DXF colour index
    const char* rgb; ///< SVG stroke
};

LayerStyle styleOf(ContourKind kind) {
    switch (kind) {
    case ContourKind::Outer:
        return {"OUTER", 7, "#000000"};
    case ContourKind::Inner:
        return {"INNER", 4, "#008080"};
    case ContourKind::Hole:
        return {"HOLE", 1, "#ff0000"};
    case ContourKind::Mark:
        return {"MARK", 6, "#ff00ff"};
    case ContourKind::Text:
        return {"TEXT", 5, "#0000ff"};
    }
    // Reached only for a value outside the listed kinds, which then falls back to the outer layer.
    return {"OUTER", 7, "#000000"};
}
constexpr LayerStyle kFrameStyle{kExportFrameLayer, 8, "#808080"};
constexpr LayerStyle kHideStyle{kExportHideLayer, 30, "#a0522d"};
constexpr LayerStyle kZoneStyle{kExportZoneLayer, 1, "#ff0000"};

// Zones keep their layer; the entity's own colour tells the kind.
int zoneAci(const std::string& zone) {
    // Entity colour indices for zone kinds A, B and C; any other kind, such as "defect", gets 1,
    // the same index as the ZONE layer itself.
    if (zone == "A")
        return 3;
    if (zone == "B")
        return 2;
    if (zone == "C")
        return 40;
    return 1;
}

const char* zoneRgb(const std::string& zone) {
    // SVG counterpart of zoneAci; its fallback equals the ZONE group's own stroke.
    if (zone == "A")
        return "#00a000";
    if (zone == "B")
        return "#c0a000";
    if (zone == "C")
        return "#ff8000";
    return "#ff0000";
}
constexpr LayerStyle kLabelStyle{kExportLabelLayer, 3, "#008000"};

// Fixed six decimals (a micrometre is far below any cutter's step); no "-0".
std::string num(double v) {
    // Non-finite values become 0 so the file never holds "nan" or "inf".
    if (!std::isfinite(v))
        v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is written as plain zero.
    if (s == "-0.000000")
        s = "0.000000";
    return s;
}

// Shorter numbers for SVG: trailing zeros dropped.
std::string svgNum(double v) {
    std::string s = num(v);
    // num always prints a decimal point, so the loop stops there: "12.500000" gives "12.5",
    // "3.000000" gives "3" and "0.000000" gives "0".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// Each segment adds both end points, but a point equal to the previous one is skipped, so a chain
// of joined segments lists each corner once.
std::vector<std::pair<double, double>> pointsOf(const ContourNode& contour, bool closed) {
    std::vector<std::pair<double, double>> pts;
    auto add = [&](double x, double y) {
        if (pts.empty() || pts.back().first != x || pts.back().second != y)
            pts.emplace_back(x, y);
    };
    for (const SegmentNode& s : contour.segments) {
        add(s.x0(), s.y0());
        add(s.x1(), s.y1());
    }
    // The closing point repeating the first is dropped, because DXF flag 70 and SVG "Z" close the
    // shape themselves.
    if (closed && pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    return pts;
}

double labelHeight(const PlacementRecord& r) {
    // The shorter side of the placement box sets the height: a 30 by 90 mm box gives 5 mm, sides
    // under 12 mm give the 2 mm floor and sides over 72 mm the 12 mm ceiling.
    const double side = std::min(r.maxX() - r.minX(), r.maxY() - r.minY());
    return std::clamp(side / 6.0, 2.0, 12.0);
}

// Control characters would break a DXF line or an XML text.
std::string printable(std::string s) {
    // Only bytes below 0x20 and 0x7F become spaces; bytes from 0x80 up are kept so multi-byte
    // characters survive.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return s;
}

// Maps an iconv encoding name, in any letter case, to a DXF $DWGCODEPAGE name; an empty result
// tells the caller to fall back.
std::string dwgCodePageOf(const std::string& iconvName) {
    std::string n;
    for (char c : iconvName)
        n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == "GBK" || n == "CP936" || n == "GB2312" || n == "EUC-CN")
        return "ANSI_936";
    if (n == "SHIFT_JIS" || n == "SJIS" || n == "CP932")
        return "ANSI_932";
    if (n == "CP949" || n == "UHC" || n == "EUC-KR")
        return "ANSI_949";
    if (n == "BIG5" || n == "CP950")
        return "ANSI_950";
    if (n == "CP874")
        return "ANSI_874";
    // Windows code pages 1250 to 1259 in either spelling map by number: "windows-1251" gives
    // "ANSI_1251", "cp1252" gives "ANSI_1252".
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        const std::string p = prefix;
        if (n.rfind(p, 0) == 0 && n.size() == p.size() + 4 && n.compare(p.size(), 3, "125") == 0 &&
            std::isdigit(static_cast<unsigned char>(n.back())))
            return "ANSI_" + n.substr(p.size());
    }
    return {};
}

// Decodes one UTF-8 character at i into cp and returns its byte length; an invalid lead byte, or a
// sequence running past the end, counts as one byte and yields U+FFFD.
size_t nextCodePoint(const std::string& s, size_t i, char32_t& cp) {
    const unsigned char c = s[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size())
        len = 1;
    // The lead byte keeps its low 7 - len bits (masks 0x1F, 0x0F, 0x07): "é", bytes C3 A9, gives
    // 3, then (3 << 6) | 0x29 = 0xE9.
    cp = len == 1 ? (c < 0x80 ? c : 0xFFFD) : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return len;
}

// A DXF string in `encoding`; characters it cannot hold become \U+XXXX.
std::string dxfText(const std::string& utf8, const std::string& encoding) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        const size_t len = nextCodePoint(utf8, i, cp);
        const std::string one = utf8.substr(i, len);
        i += len;
        // ASCII is copied directly; only other characters go through the code page, one at a time.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        std::string enc = convertEncoding(one, "UTF-8", encoding.c_str());
        // A conversion giving "?", nothing, or the unchanged UTF-8 bytes is taken as not
        // representable, and the character is written as an escape such as \U+00E9.
        if (enc == "?" || enc.empty() || enc == one) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(cp));
            enc = buf;
        }
        out += enc;
    }
    return out;
}

// Accumulates DXF text as pairs of lines, group code then value, flipping y with the work height
// given at construction.
class DxfOut {
public:
    explicit DxfOut(double heightMm) : mHeight(heightMm) {}
    void tag(int code, const std::string& value) {
        mText += std::to_string(code);
        mText += '\n';
        mText += value;
        mText += '\n';
    }
    // Writes x, y and z under code, code + 10 and code + 20; with a work height of 500, a table y
    // of 120 is written as 380, and z is always 0.
    void point(int code, double x, double yDown) {
        tag(code, num(x));
        tag(code + 10, num(mHeight - yDown));
        tag(code + 20, num(0));
    }
    // An R12 polyline: a POLYLINE header with 66 = 1 announcing vertices, a zero base point and 70
    // as the closed flag, one VERTEX per point, then SEQEND. A negative aci writes no 62, so the
    // entity takes its layer's colour.
    void polyline(const char* layer, const std::vector<std::pair<double, double>>& pts,
                  bool closed, int aci = -1) {
        tag(0, "POLYLINE");
        tag(8, layer);
        if (aci >= 0)
            tag(62, std::to_string(aci));
        tag(66, "1");
        tag(10, num(0));
        tag(20, num(0));
        tag(30, num(0));
        tag(70, closed ? "1" : "0");
        for (const auto& [x, y] : pts) {
            tag(0, "VERTEX");
            tag(8, layer);
            point(10, x, y);
        }
        tag(0, "SEQEND");
        tag(8, layer);
    }
    std::string& text() { return mText; }

private:
    double mHeight;
    std::string mText;
};

} // namespace

const char* exportLayerName(ContourKind kind) {
    return styleOf(kind).name;
}

LayoutExportDrawing buildLayoutExport(const Project& project, double workWidthMm,
                                      double workHeightMm, const ContourKindRules& rules) {
    ContourKindRules r = rules;
    // Marking layers count as on if either the caller's rules or the project say so.
    r.markingLayers = r.markingLayers || project.layoutHasMarkingLayers;
    LayoutExportDrawing out;
    out.workWidthMm = workWidthMm;
    out.workHeightMm = workHeightMm;
    out.placed = project.placed.size();
    for (const PlacedPiece& placed : project.placed) {
        // Each piece is flattened into straight sections so both formats need only polylines;
        // kinds come back indexed by layer, then contour.
        const PieceNode flat = flattenedCopy(placed.full, kExportFlattenStep);
        const auto kinds = classifyContours(flat, r);
        for (size_t l = 0; l < flat.layers.size(); ++l)
            for (size_t c = 0; c < flat.layers[l].contours.size(); ++c) {
                const ContourNode& contour = flat.layers[l].contours[c];
                const ContourKind kind = kinds[l][c];
                // Outer and hole contours are always closed; other kinds are closed when the
                // layout or the contour itself marks them so.
                const bool closed = kind == ContourKind::Outer || kind == ContourKind::Hole ||
                                    closedForLayout(contour) || contour.closed() == 1;
                ExportPolyline line{kind, pointsOf(contour, closed), closed};
                // After repeated points are removed, a contour with fewer than two points draws
                // nothing and is left out.
                if (line.points.size() >= 2)
                    out.polylines.push_back(std::move(line));
            }
        const PlacementRecord& rec = placed.record;
        const int32_t d = rec.drawingIndex(), p = rec.pieceIndex();
        // The contours are already added, so a record with an out-of-range drawing or piece index
        // only loses its label, and placed still counts it.
        if (d < 0 || size_t(d) >= project.drawings.size())
            continue;
        const auto& counts = project.drawings[d].counts;
        if (p < 0 || size_t(p) >= counts.size())
            continue;
        std::string key =
            summaryKey(narrowToUtf8(counts[p].name()), narrowToUtf8(counts[p].sizeText()));
        // summaryKey joins name and size, so only a piece with both empty gets no label.
        if (key.empty())
            continue;
        // The label is centred on the placement box.
        out.labels.push_back({printable(key), (rec.minX() + rec.maxX()) / 2,
                              (rec.minY() + rec.maxY()) / 2, labelHeight(rec)});
    }
    auto pointsOfRing = [](const RingMm& ring) {
        std::vector<std::pair<double, double>> pts;
        for (const PointMm& p : ring)
            pts.emplace_back(p.x, p.y);
        return pts;
    };
    const LeatherHide& leather = project.leather;
    if (!leather.hide.empty()) {
        // Hide lines carry an empty zone; the outline comes before its holes.
        out.hide.push_back({pointsOfRing(leather.hide.outline), {}});
        for (const RingMm& h : leather.hide.holes)
            out.hide.push_back({pointsOfRing(h), {}});
    }
    // Zones with fewer than three points enclose nothing and are skipped.
    for (const Zone& z : leather.zones)
        if (z.outline.size() >= 3)
            out.zones.push_back({pointsOfRing(z.outline), zoneKindName(z.kind)});
    return out;
}

std::string layoutToDxf(const LayoutExportDrawing& drawing, const std::string& narrowCodePage) {
    std::string dwgCodePage = dwgCodePageOf(narrowCodePage);
    std::string encoding = narrowCodePage;
    // Without a DXF name for the code page, the file declares ANSI_1252 and labels are converted
    // to CP1252, so the declaration and the bytes agree.
    if (dwgCodePage.empty()) {
        dwgCodePage = "ANSI_1252";
        encoding = "CP1252";
    }
    const double w = drawing.workWidthMm, h = drawing.workHeightMm;
    DxfOut o(h);
    o.tag(0, "SECTION");
    o.tag(2, "HEADER");
    o.tag(9, "$ACADVER");
    o.tag(1, "AC1009");
    o.tag(9, "$DWGCODEPAGE");
    o.tag(3, dwgCodePage);
    o.tag(9, "$EXTMIN");
    // Extents go through the y flip: table (0, h) becomes (0, 0) and (w, 0) becomes (w, h). The
    // limits below are already in file coordinates and are written unflipped.
    o.point(10, 0, h);
    o.tag(9, "$EXTMAX");
    o.point(10, w, 0);
    o.tag(9, "$LIMMIN");
    o.tag(10, num(0));
    o.tag(20, num(0));
    o.tag(9, "$LIMMAX");
    o.tag(10, num(w));
    o.tag(20, num(h));
    o.tag(0, "ENDSEC");

    o.tag(0, "SECTION");
    o.tag(2, "TABLES");
    o.tag(0, "TABLE");
    o.tag(2, "LTYPE");
    // A single line type, CONTINUOUS, which every layer below refers to.
    o.tag(70, "1");
    o.tag(0, "LTYPE");
    o.tag(2, "CONTINUOUS");
    o.tag(70, "0");
    o.tag(3, "Solid line");
    o.tag(72, "65");
    o.tag(73, "0");
    o.tag(40, num(0));
    o.tag(0, "ENDTAB");
    o.tag(0, "TABLE");
    o.tag(2, "LAYER");
    std::vector<LayerStyle> layers{kFrameStyle, kLabelStyle};
    for (ContourKind k : kKinds)
        layers.push_back(styleOf(k));
    // HIDE and ZONE layers exist only when there is something to draw on them.
    const bool onHide = !drawing.hide.empty() || !drawing.zones.empty();
    if (onHide) {
        layers.push_back(kHideStyle);
        layers.push_back(kZoneStyle);
    }
    // The count includes layer "0", written ahead of the listed layers.
    o.tag(70, std::to_string(layers.size() + 1));
    o.tag(0, "LAYER");
    o.tag(2, "0");
    o.tag(70, "0");
    o.tag(62, "7");
    o.tag(6, "CONTINUOUS");
    for (const LayerStyle& s : layers) {
        o.tag(0, "LAYER");
        o.tag(2, s.name);
        o.tag(70, "0");
        o.tag(62, std::to_string(s.aci));
        o.tag(6, "CONTINUOUS");
    }
    o.tag(0, "ENDTAB");
    o.tag(0, "ENDSEC");

    o.tag(0, "SECTION");
    o.tag(2, "ENTITIES");
    // The frame is given in table coordinates and flipped by point like every other entity.
    o.polyline(kExportFrameLayer, {{0, 0}, {w, 0}, {w, h}, {0, h}}, true);
    for (const ExportHideLine& line : drawing.hide)
        o.polyline(kExportHideLayer, line.points, true);
    // Zones share the ZONE layer; each carries its kind's colour from zoneAci.
    for (const ExportHideLine& line : drawing.zones)
        o.polyline(kExportZoneLayer, line.points, true, zoneAci(line.zone));
    for (const ExportPolyline& line : drawing.polylines)
        o.polyline(styleOf(line.kind).name, line.points, line.closed);
    // Both alignment points are set to the label centre, since with a non-zero 72 DXF readers
    // place the text by the second point (code 11).
    for (const ExportLabel& label : drawing.labels) {
        o.tag(0, "TEXT");
        o.tag(8, kExportLabelLayer);
        o.point(10, label.xMm, label.yMm);
        o.tag(40, num(label.heightMm));
        // Converted to the chosen code page, with escapes for characters it lacks.
        o.tag(1, dxfText(label.utf8, encoding));
        o.tag(72, "4"); // middle: centred both ways on the alignment point
        o.point(11, label.xMm, label.yMm);
    }
    o.tag(0, "ENDSEC");
    o.tag(0, "EOF");
    // Moves the accumulated text out rather than copying it.
    return std::move(o.text());
}

std::string layoutToSvg(const LayoutExportDrawing& drawing) {
    const double w = drawing.workWidthMm, h = drawing.workHeightMm;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // A viewBox equal to the millimetre size makes one user unit one millimetre, so table
    // coordinates go in unchanged with y down.
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + svgNum(w) +
         "mm\" height=\"" + svgNum(h) + "mm\" viewBox=\"0 0 " + svgNum(w) + " " + svgNum(h) +
         "\">\n";
    // Opens a layer group with no fill and a 0.3 stroke in the style's colour; each caller writes
    // the closing tag.
    auto group = [&](const LayerStyle& style) {
        s += std::string("<g id=\"") + style.name + "\" fill=\"none\" stroke=\"" + style.rgb +
             "\" stroke-width=\"0.3\">\n";
    };
    // One path per contour: M to the first point, L to each next one, and Z when closed.
    auto path = [&](const std::vector<std::pair<double, double>>& pts, bool closed) {
        s += "<path d=\"";
        for (size_t i = 0; i < pts.size(); ++i) {
            s += i == 0 ? "M" : " L";
            s += svgNum(pts[i].first) + " " + svgNum(pts[i].second);
        }
        s += closed ? " Z\"/>\n" : "\"/>\n";
    };
    group(kFrameStyle);
    path({{0, 0}, {w, 0}, {w, h}, {0, h}}, true);
    s += "</g>\n";
    // The hide and zone groups appear together, only when either has content, as the DXF layers
    // do.
    if (!drawing.hide.empty() || !drawing.zones.empty()) {
        group(kHideStyle);
        for (const ExportHideLine& line : drawing.hide)
            path(line.points, true);
        s += "</g>\n";
        group(kZoneStyle);
        for (const ExportHideLine& line : drawing.zones) {
            // Each zone in its kind's colour, the kind named for scripts.
            s += std::string("<g class=\"") + line.zone + "\" stroke=\"" + zoneRgb(line.zone) + "\">";
            path(line.points, true);
            // Puts the closing tag before the path's trailing newline, so each zone reads as one
            // line: the group, its path, and its end tag.
            s.insert(s.size() - 1, "</g>");
        }
        s += "</g>\n";
    }
    // A group is written for every kind, even one without contours, in kKinds order.
    for (ContourKind kind : kKinds) {
        group(styleOf(kind));
        for (const ExportPolyline& line : drawing.polylines)
            if (line.kind == kind)
                path(line.points, line.closed);
        s += "</g>\n";
    }
    // A middle anchor and central baseline put each text's centre at (x, y), as 72 = 4 does in the
    // DXF.
    s += std::string("<g id=\"") + kExportLabelLayer + "\" fill=\"" + kLabelStyle.rgb +
         "\" font-family=\"sans-serif\" text-anchor=\"middle\" dominant-baseline=\"central\">\n";
    for (const ExportLabel& label : drawing.labels)
        s += "<text x=\"" + svgNum(label.xMm) + "\" y=\"" + svgNum(label.yMm) + "\" font-size=\"" +
             svgNum(label.heightMm) + "\">" + xmlEscape(label.utf8) + "</text>\n";
    s += "</g>\n</svg>\n";
    return s;
}

std::string writeLayoutExport(const LayoutExportDrawing& drawing, const std::string& dxfPath,
                              const std::string& svgPath, const std::string& narrowCodePage) {
    // The DXF is written before the SVG; a DXF failure returns without trying the SVG.
    if (!dxfPath.empty()) {
        std::string reason = writeFileAtomically(dxfPath, layoutToDxf(drawing, narrowCodePage));
        if (!reason.empty())
            return dxfPath + ": " + reason;
    }
    if (!svgPath.empty()) {
        std::string reason = writeFileAtomically(svgPath, layoutToSvg(drawing));
        if (!reason.empty())
            return svgPath + ": " + reason;
    }
    return {};
}

} // namespace plaquet
