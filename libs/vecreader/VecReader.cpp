// PLT files to outline rings.
#include "libs/vecreader/VecReader.h"

#include "libs/vecreader/HpglInterpreter.h"
#include "libs/vecreader/PenTable.h"
#include "libs/curvemath/CurveMath.h"
#include "libs/curvemath/DrawingLimits.h"
#include "platform/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace plaquet::vec {

namespace {

// Walks neighbouring points as pairs, each pair giving one line segment, except where an anchor,
// two controls and an anchor follow one another: that run gives a curve-start node (first anchor
// and first control) and a curve-end node (second control and last anchor). The box grows by each
// line's ends or by the cubic's extent, and the contour is marked as curves if at least one curve
// was found. A stroke of fewer than two points yields no segments.
ContourNode toContour(const HpglStroke& s) {
    ContourNode c;
    c.setClosed(s.closed ? 1 : 0);
    const auto& p = s.points;
    curvemath::Box box;
    bool curves = false;
    c.segments.reserve(p.size());
    // Written as i + 1 < size rather than i < size - 1, so an empty point list cannot wrap around.
    for (size_t i = 0; i + 1 < p.size();) {
        // The interpreter writes curves as anchor, control, control, anchor.
        if (!p[i].control && i + 3 < p.size() && p[i + 1].control && p[i + 2].control &&
            !p[i + 3].control) {
            c.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, p[i].xMm, p[i].yMm,
                                                   p[i + 1].xMm, p[i + 1].yMm));
            c.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, p[i + 2].xMm,
                                                   p[i + 2].yMm, p[i + 3].xMm, p[i + 3].yMm));
            curvemath::addCubicToBox({p[i].xMm, p[i].yMm}, {p[i + 1].xMm, p[i + 1].yMm},
                                     {p[i + 2].xMm, p[i + 2].yMm}, {p[i + 3].xMm, p[i + 3].yMm},
                                     box);
            curves = true;
            // Stops on the closing anchor, not past it, so the next segment starts where the curve
            // ended.
            i += 3;
        } else {
            c.segments.push_back(SegmentNode::line(p[i].xMm, p[i].yMm, p[i + 1].xMm, p[i + 1].yMm));
            box.add({p[i].xMm, p[i].yMm});
            box.add({p[i + 1].xMm, p[i + 1].yMm});
            i += 1;
        }
    }
    c.setKind(curves ? ContourNode::kKindCurves : ContourNode::kKindLines);
    c.setBox(box.minX, box.minY, box.maxX, box.maxY);
    return c;
}

// Joins "name xcount" entries in the map's key order, for example {"AA": 2, "SP": 1} gives "AA x2,
// SP x1". Once the text passes 200 characters it ends with ", ..." so that a file with many
// unknown commands keeps the message short.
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

// Builds a single piece holding one layer per pen, in the order each pen first draws. Strokes with
// fewer than two points are dropped. The piece's labels go onto the first layer, joined by '#'. A
// drawing with no usable stroke gives an empty ring.
PieceRing hpglToPieceRing(HpglDrawing&& drawing) {
    PieceNode piece;
    std::map<int, size_t> layerOfPen;
    for (auto& s : drawing.strokes) {
        if (s.points.size() < 2)
            continue;
        // A new pen is given the index its layer is about to take, and a pen seen before keeps the
        // index it already has.
        auto [it, inserted] = layerOfPen.try_emplace(s.pen, piece.layers.size());
        if (inserted) {
            LayerNode layer;
            // Pen numbers are clamped to 0..65535 so that they fit the 16-bit ordinal.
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

// The checks run in order of precedence: truncation, no commands at all, mostly unreadable bytes,
// and then the interpreter's own error. Only after these are strokes turned into pieces, checked
// for extent and checked for emptiness.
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
    // A plot file is instructions from end to end (labels, comments and the
    // escapes around them included). Other data that happens to hold a few
    // letter pairs of known commands reads as noise, not as a drawing.
    if (drawing.unknownBytes * 2 > bytes.size()) {
        // For example, 1000 bytes with 600 unknown fails here with "only 40%".
        r.error = "not a PLT plot file: only " +
                  std::to_string((bytes.size() - drawing.unknownBytes) * 100 / bytes.size()) +
                  "% of its bytes form HPGL instructions";
        return r;
    }
    if (!drawing.error.empty()) {
        r.error = drawing.error;
        return r;
    }
    const size_t commands = drawing.commandCount;
    // These are copied out now because the drawing is moved into hpglToPieceRing below.
    const size_t damaged = drawing.damagedPe, damagedAt = drawing.firstDamagedPeOffset;
    if (damaged > 0)
        r.notes.push_back(std::to_string(damaged) + " PE (encoded polyline) instruction" +
                          (damaged == 1 ? " was" : "s were") +
                          " left out: their data holds bytes no plot can mean (the first at byte " +
                          std::to_string(damagedAt) +
                          "); the rest of the plot starts from known points and was read");
    r.pieces = hpglToPieceRing(std::move(drawing));
    if (!r.pieces.empty()) {
        // The plot's extent is the union of the contour boxes. If pieceExtentProblem reports
        // anything, the pieces are thrown away and the read fails.
        curvemath::Box box;
        for (const LayerNode& l : r.pieces.front().layers)
            for (const ContourNode& c : l.contours) {
                box.add({c.minX(), c.minY()});
                box.add({c.maxX(), c.maxY()});
            }
        std::string problem =
            curvemath::pieceExtentProblem("the plot", box.minX, box.minY, box.maxX, box.maxY);
        if (!problem.empty()) {
            r.pieces.clear();
            r.error = problem;
            return r;
        }
    }
    // Damaged PE data was the only thing that would have drawn, so the note about it becomes the
    // error.
    if (r.pieces.empty() && !r.notes.empty()) {
        r.error = "the PE (encoded polyline) data is damaged from byte " +
                  std::to_string(damagedAt) + " on: " + std::to_string(damaged) +
                  " PE instructions hold bytes no plot can mean and nothing else draws (the "
                  "file was changed after it was written: re-encoded as text or cut)";
        r.notes.clear();
        return r;
    }
    if (r.pieces.empty()) {
        r.error = "the plot draws nothing (" + std::to_string(commands) +
                  " commands read, no pen-down line";
        if (!r.skipped.empty())
            r.error += "; not drawn: " + describeSkipped(r.skipped);
        r.error += ")";
    }
    return r;
}

// The file size is capped by kMaxPlotFileBytes, the flags are not used, and any error is prefixed
// with the file name.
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
