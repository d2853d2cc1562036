// JSON and SVG views of received layouts.
#include "LayoutWriter.h"

#include "io/core/XmlEscape.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace plaquet::companion {

namespace {
// Axis-aligned bounding box that starts inverted, with the minimum at +infinity and the maximum at
// -infinity, so the first add sets both corners. It stays empty until a point is added.
struct Box {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
    void add(double x, double y) {
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    // An empty box is skipped because merging its infinite corners would push this box's maximum
    // to +infinity and its minimum to -infinity.
    void add(const Box& b) {
        if (!b.empty())
            add(b.minX, b.minY), add(b.maxX, b.maxY);
    }
    // Only the x range is tested: every add sets x and y together, so both ranges become non-empty
    // at the same time.
    bool empty() const { return !(minX <= maxX); }
    nlohmann::json json() const {
        // An empty box becomes JSON null; any other box becomes [minX, minY, maxX, maxY].
        return empty() ? nlohmann::json(nullptr) : nlohmann::json{minX, minY, maxX, maxY};
    }
};

// Takes the start and end of every segment in every contour of every layer. For curve pairs these
// points include the control points that layoutSvg writes, so the box can be larger than the drawn
// curve.
Box pieceBox(const PieceNode& p) {
    Box b;
    for (const auto& l : p.layers)
        for (const auto& c : l.contours)
            for (const auto& s : c.segments)
                b.add(s.x0(), s.y0()), b.add(s.x1(), s.y1());
    return b;
}

// Fixed three decimals are used for every SVG coordinate, e.g. 12.3456 becomes "12.346".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// The low byte becomes the first hex pair, so 0x0000FF gives "#ff0000". The buffer holds exactly
// "#rrggbb" and its terminator, because each byte is masked to 0..255.
std::string colour(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb & 0xFF, (rgb >> 8) & 0xFF,
                  (rgb >> 16) & 0xFF);
    return buf;
}

// Group number after the last ':' of the third label field; 0 when none.
int groupOf(const std::string& third) {
    // Splits at the last ':' only, e.g. "38:2" gives 2. std::stoi reads a leading number, so
    // "38:2a" also gives 2. "38:" and "38:x" throw, and the catch turns that into 0.
    auto colon = third.rfind(':');
    if (colon == std::string::npos)
        return 0;
    try {
        return std::stoi(third.substr(colon + 1));
    } catch (...) {
        return 0;
    }
}
} // namespace

// labels is indexed in parallel with pieces, so it must have at least as many entries as pieces.
// Type 22 is reported as "cut".
nlohmann::json layoutJson(const DecodedLayout& layout, uint32_t type) {
    nlohmann::json pieces = nlohmann::json::array();
    Box all;
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const PieceNode& p = layout.pieces[i];
        const LabelBlock& label = layout.labels[i];
        size_t contours = 0, segments = 0;
        for (const auto& l : p.layers) {
            contours += l.contours.size();
            for (const auto& c : l.contours)
                segments += c.segments.size();
        }
        Box box = pieceBox(p);
        all.add(box);
        // The third field is read twice. "size" is the part before the last ':' (the whole text
        // when there is none, since substr takes npos as "to the end"), and "group" is the number
        // after it. For "38:2" that gives "38" and 2.
        std::string third = narrowToUtf8(label.field(2));
        pieces.push_back(
            {{"piece_name", narrowToUtf8(p.name())},
             {"label", {narrowToUtf8(label.field(0)), narrowToUtf8(label.field(1)), third}},
             {"name", narrowToUtf8(label.field(1))},
             {"size", third.substr(0, third.rfind(':'))},
             {"group", groupOf(third)},
             {"exported_mark", p.layers.empty() ? 0 : p.layers[0].exportedMark()},
             {"box", box.json()},
             {"layers", p.layers.size()},
             {"contours", contours},
             {"segments", segments}});
    }
    // "box" is the union of all piece boxes, or null when no piece has a segment.
    return {{"type", type},
            {"cut", type == 22},
            {"count", layout.pieces.size()},
            {"box", all.json()},
            {"pieces", pieces}};
}

std::string layoutSvg(const DecodedLayout& layout) {
    Box all;
    for (const auto& p : layout.pieces)
        all.add(pieceBox(p));
    // A layout with no segments gets a 100 by 100 box, so the viewBox still has a positive size.
    if (all.empty())
        all.add(0, 0), all.add(100, 100);
    const double margin = 10;
    // viewBox and width/height use the same numbers, so one user unit is one millimetre with a 10
    // mm margin. For a box 0..200 by 0..100 this gives viewBox "-10.000 -10.000 220.000 120.000"
    // and a width of 220mm. The white rect starts at the viewBox origin and fills it.
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" +
        num(all.minX - margin) + " " + num(all.minY - margin) + " " +
        num(all.maxX - all.minX + 2 * margin) + " " + num(all.maxY - all.minY + 2 * margin) +
        "\" width=\"" + num(all.maxX - all.minX + 2 * margin) + "mm\" height=\"" +
        num(all.maxY - all.minY + 2 * margin) + "mm\">\n" + "<rect x=\"" + num(all.minX - margin) +
        "\" y=\"" + num(all.minY - margin) + "\" width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const PieceNode& p = layout.pieces[i];
        svg += "<g>\n";
        for (const auto& l : p.layers) {
            // White outlines are drawn black so they show on the white background.
            uint32_t rgb = l.color() == 0xFFFFFF ? 0 : l.color();
            for (const auto& c : l.contours) {
                if (c.segments.empty())
                    continue;
                // The path starts at the first segment's start. Later straight segments add only
                // their end points, so segments are taken as chained end to start.
                std::string d = "M" + num(c.segments[0].x0()) + " " + num(c.segments[0].y0());
                for (size_t k = 0; k < c.segments.size(); ++k) {
                    const SegmentNode& s = c.segments[k];
                    // A curve start followed by a curve end becomes one cubic Bézier curve. The
                    // start's end point and the end's start point are the control points, and the
                    // end's end point is the target. ++k consumes the pair. A lone curve start
                    // becomes a straight line to its end point.
                    if (s.kind() == SegmentNode::kCurveStart && k + 1 < c.segments.size() &&
                        c.segments[k + 1].kind() == SegmentNode::kCurveEnd) {
                        const SegmentNode& e = c.segments[k + 1];
                        d += " C" + num(s.x1()) + " " + num(s.y1()) + " " + num(e.x0()) + " " +
                             num(e.y0()) + " " + num(e.x1()) + " " + num(e.y1());
                        ++k;
                    } else {
                        d += " L" + num(s.x1()) + " " + num(s.y1());
                    }
                }
                if (c.closed())
                    d += " Z";
                svg += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour(rgb) +
                       "\" stroke-width=\"0.5\"/>\n";
            }
        }
        // The label is centred on the piece's box. A piece without segments gets no label. The
        // text is escaped because labels can hold XML special characters.
        Box box = pieceBox(p);
        if (!box.empty()) {
            std::string text = narrowToUtf8(layout.labels[i].field(1)) + " " +
                               narrowToUtf8(layout.labels[i].field(2));
            svg += "<text x=\"" + num((box.minX + box.maxX) / 2) + "\" y=\"" +
                   num((box.minY + box.maxY) / 2) +
                   "\" font-size=\"5\" text-anchor=\"middle\" fill=\"#c00000\">" + xmlEscape(text) +
                   "</text>\n";
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

nlohmann::json crossesJson(const CalibrationCrosses& crosses) {
    nlohmann::json list = nlohmann::json::array();
    // Each cross becomes a two-element [x, y] array, and the block is tagged with type 23.
    for (const auto& [x, y] : crosses)
        list.push_back({x, y});
    return {{"type", 23}, {"crosses", list}};
}

} // namespace plaquet::companion
