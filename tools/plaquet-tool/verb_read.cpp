// plaquet-tool read FILE [--dxf-text] [--group] [--summary]: a drawing
// reader's raw result as JSON.
#include "DrawingReaders.h"
#include "Verb.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

namespace plaquet::tool {

namespace {

std::string pieceName(const DrawingReadResult& r, size_t i) {
    return i < r.names.size() ? r.names[i] : narrowToUtf8(r.pieces[i].name());
}

std::string pieceText(const DrawingReadResult& r, size_t i) {
    const PieceNode& p = r.pieces[i];
    return i < r.texts.size() ? r.texts[i]
           : p.layers.empty() ? std::string()
                              : narrowToUtf8(p.layers.front().text);
}

std::string dumpCompact(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A number as the compact dump writes it: shortest round trip, a ".0" on
// integral values, null for what JSON cannot hold.
void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
    if (std::find_if(buf, end, [](char c) { return c == '.' || c == 'e'; }) == end)
        out += ".0";
}

void appendNumber(std::string& out, uint64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The summary of a large drawing (segment counts instead of segments) is
// written straight to the stream, piece by piece, each piece released once
// written: the output never holds the drawing a second time, and timing a
// reader on a large file measures the reader rather than a JSON tree.
void writeSummary(DrawingReadResult& r, std::ostream& os) {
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
            out += li > 0 ? ",{\"ordinal\":" : "{\"ordinal\":";
            appendNumber(out, uint64_t{l.ordinal()});
            out += ",\"color\":";
            appendNumber(out, uint64_t{l.color()});
            out += ",\"contours\":[";
            for (size_t ci = 0; ci < l.contours.size(); ++ci) {
                const ContourNode& c = l.contours[ci];
                out += ci > 0 ? ",{\"closed\":" : "{\"closed\":";
                appendNumber(out, uint64_t{c.closed()});
                out += ",\"kind\":";
                appendNumber(out, uint64_t{c.kind()});
                if (c.mark() != 0) {
                    out += ",\"mark\":";
                    appendNumber(out, c.mark());
                }
                out += ",\"segments\":";
                appendNumber(out, uint64_t{c.segments.size()});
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
        r.pieces[i] = PieceNode{};
        if (out.size() > (size_t{1} << 16)) {
            os.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        }
    }
    out += "],\"skipped\":" + dumpCompact(r.skipped) + ",\"info\":" + dumpCompact(r.info) + "}\n";
    os.write(out.data(), static_cast<std::streamsize>(out.size()));
}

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
    if (file.empty())
        throw ToolError("usage: plaquet-tool read FILE [--dxf-text] [--group] [--summary]");
    DrawingReadResult r = readDrawing(file, options);
    if (summary) {
        writeSummary(r, std::cout);
        return 0;
    }
    nlohmann::ordered_json out;
    out["pieces"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < r.pieces.size(); ++i) {
        const PieceNode& p = r.pieces[i];
        nlohmann::ordered_json jp;
        jp["name"] = pieceName(r, i);
        jp["text"] = pieceText(r, i);
        jp["layers"] = nlohmann::ordered_json::array();
        for (const LayerNode& l : p.layers) {
            nlohmann::ordered_json jl;
            jl["ordinal"] = l.ordinal();
            jl["color"] = l.color();
            jl["contours"] = nlohmann::ordered_json::array();
            for (const ContourNode& c : l.contours) {
                nlohmann::ordered_json jc;
                jc["closed"] = c.closed();
                jc["kind"] = c.kind();
                if (c.mark() != 0)
                    jc["mark"] = c.mark();
                jc["segments"] = nlohmann::ordered_json::array();
                for (const SegmentNode& s : c.segments)
                    jc["segments"].push_back({s.kind(), s.x0(), s.y0(), s.x1(), s.y1()});
                jc["bbox"] = {c.minX(), c.minY(), c.maxX(), c.maxY()};
                jl["contours"].push_back(std::move(jc));
            }
            jp["layers"].push_back(std::move(jl));
        }
        out["pieces"].push_back(std::move(jp));
    }
    out["skipped"] = r.skipped;
    out["info"] = r.info;
    std::cout << out.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

RegisterVerb reg("read", "read FILE [--dxf-text] [--group] [--summary]", read);

} // namespace
} // namespace plaquet::tool
