// PLT files to outline rings.
#include "libs/vecreader/VecReader.h"

#include "libs/vecreader/HpglInterpreter.h"
#include "libs/vecreader/PenTable.h"
#include "platform/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace plaquet::vec {

namespace {

ContourNode toContour(const HpglStroke& s) {
    ContourNode c;
    c.setClosed(s.closed ? 1 : 0);
    const auto& p = s.points;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const auto& q : p) {
        minX = std::min(minX, q.xMm);
        minY = std::min(minY, q.yMm);
        maxX = std::max(maxX, q.xMm);
        maxY = std::max(maxY, q.yMm);
    }
    bool curves = false;
    c.segments.reserve(p.size());
    for (size_t i = 0; i + 1 < p.size();) {
        // The interpreter writes curves as anchor, control, control, anchor.
        if (!p[i].control && i + 3 < p.size() && p[i + 1].control && p[i + 2].control &&
            !p[i + 3].control) {
            c.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, p[i].xMm, p[i].yMm,
                                                   p[i + 1].xMm, p[i + 1].yMm));
            c.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, p[i + 2].xMm,
                                                   p[i + 2].yMm, p[i + 3].xMm, p[i + 3].yMm));
            curves = true;
            i += 3;
        } else {
            c.segments.push_back(SegmentNode::line(p[i].xMm, p[i].yMm, p[i + 1].xMm, p[i + 1].yMm));
            i += 1;
        }
    }
    c.setKind(curves ? ContourNode::kKindCurves : ContourNode::kKindLines);
    c.setBox(minX, minY, maxX, maxY);
    return c;
}

std::string describeSkipped(const std::map<std::string, int>& skipped) {
    std::string s;
    for (const auto& [name, count] : skipped) {
        if (s.size() > 200) {
            s += ", ...";
            break;
        }
        s += (s.empty() ? "" : ", ") + name + " x" + std::to_string(count);
    }
    return s;
}

}  // namespace

PieceRing hpglToPieceRing(HpglDrawing&& drawing) {
    PieceNode piece;
    std::map<int, size_t> layerOfPen;
    for (auto& s : drawing.strokes) {
        if (s.points.size() < 2)
            continue;
        auto [it, inserted] = layerOfPen.try_emplace(s.pen, piece.layers.size());
        if (inserted) {
            LayerNode layer;
            layer.setOrdinal(static_cast<uint16_t>(std::clamp(s.pen, 0, 65535)));
            auto pc = drawing.penColors.find(s.pen);
            layer.setColor(pc != drawing.penColors.end() ? pc->second : defaultPenColor(s.pen));
            piece.layers.push_back(std::move(layer));
        }
        piece.layers[it->second].contours.push_back(toContour(s));
        // Each stroke's points go as soon as its contour exists: the heap
        // reuses them for the next segments instead of growing by both.
        std::vector<HpglPoint>().swap(s.points);
    }
    if (piece.layers.empty())
        return {};
    std::string text;
    for (const auto& l : drawing.labels)
        text += (text.empty() ? "" : "#") + l;
    piece.layers.front().text = std::move(text);
    PieceRing ring;
    ring.push_back(std::move(piece));
    return ring;
}

VecReadResult readVectorData(std::string_view bytes, double unitsPerInch) {
    VecReadResult r;
    HpglInterpreter interpreter(unitsPerInch);
    HpglDrawing drawing = interpreter.run(bytes);
    r.skipped = drawing.skipped;
    if (!drawing.truncatedReason.empty()) {
        r.error = "the plot is too large to read (" + drawing.truncatedReason + ")";
        return r;
    }
    if (drawing.commandCount == 0) {
        r.error = bytes.empty() ? "the file is empty" : "no HPGL commands found: this is not a PLT plot file";
        return r;
    }
    const size_t commands = drawing.commandCount;
    r.pieces = hpglToPieceRing(std::move(drawing));
    if (r.pieces.empty()) {
        r.error = "the plot draws nothing (" + std::to_string(commands) +
                  " commands read, no pen-down line";
        if (!r.skipped.empty())
            r.error += "; not drawn: " + describeSkipped(r.skipped);
        r.error += ")";
    }
    return r;
}

VecReadResult readVectorFile(const std::filesystem::path& path, int /*flags*/, double unitsPerInch) {
    VecReadResult r;
    std::string bytes;
    r.error = readFileBytes(path, bytes, kMaxPlotFileBytes, "PLT");
    if (!r.error.empty())
        return r;
    r = readVectorData(bytes, unitsPerInch);
    if (!r.ok())
        r.error = path.filename().string() + ": " + r.error;
    return r;
}

}  // namespace plaquet::vec
