// plaquet-tool read FILE [--dxf-text] [--group] [--summary]: a drawing
// reader's raw result as JSON.
#include "DrawingReaders.h"
#include "JsonText.h"
#include "Verb.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

namespace plaquet::tool {

namespace {

// Uses the reader's UTF-8 name for piece i when `r.names` reaches that far, otherwise converts the
// piece's own name with narrowToUtf8; for example, with two entries in `names`, piece 2 uses its
// own name.
std::string pieceName(const DrawingReadResult& r, size_t i) {
    return i < r.names.size() ? r.names[i] : narrowToUtf8(r.pieces[i].name());
}

// Same fallback as pieceName, taken from `r.texts`; past its end the first layer's text is used,
// and a piece with no layers gets an empty string.
std::string pieceText(const DrawingReadResult& r, size_t i) {
    const PieceNode& p = r.pieces[i];
    return i < r.texts.size() ? r.texts[i]
           : p.layers.empty() ? std::string()
                              : narrowToUtf8(p.layers.front().text);
}

// The result is written straight to the stream, piece by piece, each piece
// released once written: the output never holds the drawing a second time (a
// JSON tree of every segment took several times the drawing's own memory),
// and timing a reader on a large file measures the reader. The summary gives
// segment counts instead of segments.
void writeResult(DrawingReadResult& r, std::ostream& os, bool summary) {
    // All JSON text is built in `out`, which goes to flushText after every segment and after every
    // piece rather than once at the end.
    std::string out = "{\"pieces\":[";
    for (size_t i = 0; i < r.pieces.size(); ++i) {
        if (i > 0)
            out += ',';
        out += "{\"name\":";
        out += dumpCompact(pieceName(r, i));
        out += ",\"text\":";
        out += dumpCompact(pieceText(r, i));
        out += ",\"layers\":[";
        const PieceNode& p = r.pieces[i];
        for (size_t li = 0; li < p.layers.size(); ++li) {
            const LayerNode& l = p.layers[li];
            // The comma goes before every element after the first, so no trailing comma ever needs
            // removing; contours and segments use the same pattern.
            out += li > 0 ? ",{\"ordinal\":" : "{\"ordinal\":";
            // Ordinal and colour are widened to uint64_t, so they are written as unsigned
            // integers.
            appendNumber(out, uint64_t{l.ordinal()});
            out += ",\"color\":";
            appendNumber(out, uint64_t{l.color()});
            out += ",\"contours\":[";
            for (size_t ci = 0; ci < l.contours.size(); ++ci) {
                const ContourNode& c = l.contours[ci];
                out += ci > 0 ? ",{\"closed\":" : "{\"closed\":";
                // The closed flag is written as a number, not as a JSON boolean.
                appendNumber(out, uint64_t{c.closed()});
                out += ",\"kind\":";
                appendNumber(out, uint64_t{c.kind()});
                // The "mark" key is written only for a non-zero mark, so a consumer must read a
                // missing key as 0.
                if (c.mark() != 0) {
                    out += ",\"mark\":";
                    appendNumber(out, c.mark());
                }
                out += ",\"segments\":";
                // With --summary, a contour of 12 segments writes "segments":12 instead of the
                // array; the bbox below is written in both modes.
                if (summary) {
                    appendNumber(out, uint64_t{c.segments.size()});
                } else {
                    out += '[';
                    for (size_t si = 0; si < c.segments.size(); ++si) {
                        const SegmentNode& s = c.segments[si];
                        // Each segment is a five-element array: kind, then x0, y0, x1, y1.
                        out += si > 0 ? ",[" : "[";
                        appendNumber(out, static_cast<int64_t>(s.kind()));
                        for (double v : {s.x0(), s.y0(), s.x1(), s.y1()}) {
                            out += ',';
                            appendNumber(out, v);
                        }
                        out += ']';
                        flushText(out, os);
                    }
                    out += ']';
                }
                out += ",\"bbox\":[";
                appendNumber(out, c.minX());
                out += ',';
                appendNumber(out, c.minY());
                out += ',';
                appendNumber(out, c.maxX());
                out += ',';
                appendNumber(out, c.maxY());
                out += "]}";
            }
            out += "]}";
        }
        out += "]}";
        // The piece is emptied only after pieceName and pieceText have read it. Afterwards
        // `r.pieces` holds only empty pieces, so the same result cannot be written a second time.
        r.pieces[i] = PieceNode{};
        flushText(out, os);
    }
    // The skipped and info members are dumped whole, after every piece has been written.
    out += "],\"skipped\":" + dumpCompact(r.skipped) + ",\"info\":" + dumpCompact(r.info) + "}\n";
    flushText(out, os, true);
}

// Arguments may come in any order. A leading '-' marks an option, and an unknown one throws. The
// first other argument is the file, and a second one throws the usage error.
int read(const std::vector<std::string>& args) {
    DrawingReadOptions options;
    bool summary = false;
    std::string file;
    for (const auto& a : args) {
        if (a == "--dxf-text")
            options.dxfText = true;
        else if (a == "--group")
            options.group = true;
        else if (a == "--summary")
            summary = true;
        else if (!a.empty() && a[0] == '-')
            throw ToolError("unknown option " + a);
        else if (file.empty())
            file = a;
        else
            throw ToolError("usage: plaquet-tool read FILE [--dxf-text] [--group] [--summary]");
    }
    // Only flags were given.
    if (file.empty())
        throw ToolError("usage: plaquet-tool read FILE [--dxf-text] [--group] [--summary]");
    DrawingReadResult r = readDrawing(file, options);
    // --summary affects only the writing; the drawing is read in full either way.
    writeResult(r, std::cout, summary);
    return 0;
}

// Registers the verb at static initialisation under "read", with its usage line.
RegisterVerb reg("read", "read FILE [--dxf-text] [--group] [--summary]", read);

} // namespace
} // namespace plaquet::tool
