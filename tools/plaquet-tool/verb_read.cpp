// plaquet-tool read FILE [--dxf-text] [--group] [--summary]: a drawing
// reader's raw result as JSON.
#include "DrawingReaders.h"
#include "Verb.h"

#include "platform/TextCodec.h"

#include <iostream>

namespace plaquet::tool {

namespace {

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
    // The summary of a large drawing is written piece by piece, each piece
    // released once written, so the output never holds the whole drawing a
    // second time; the bytes are those of the compact dump of the whole.
    if (summary)
        std::cout << "{\"pieces\":[";
    nlohmann::ordered_json out;
    out["pieces"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < r.pieces.size(); ++i) {
        const PieceNode& p = r.pieces[i];
        nlohmann::ordered_json jp;
        jp["name"] = i < r.names.size() ? r.names[i] : narrowToUtf8(p.name());
        std::string text = i < r.texts.size() ? r.texts[i]
                           : p.layers.empty() ? std::string()
                                              : narrowToUtf8(p.layers.front().text);
        jp["text"] = text;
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
                if (summary) {
                    jc["segments"] = c.segments.size();
                } else {
                    jc["segments"] = nlohmann::ordered_json::array();
                    for (const SegmentNode& s : c.segments)
                        jc["segments"].push_back({s.kind(), s.x0(), s.y0(), s.x1(), s.y1()});
                }
                jc["bbox"] = {c.minX(), c.minY(), c.maxX(), c.maxY()};
                jl["contours"].push_back(std::move(jc));
            }
            jp["layers"].push_back(std::move(jl));
        }
        if (summary) {
            if (i > 0)
                std::cout << ',';
            std::cout << jp.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            r.pieces[i] = PieceNode{};
        } else {
            out["pieces"].push_back(std::move(jp));
        }
    }
    if (summary) {
        std::cout << "],\"skipped\":" << nlohmann::ordered_json(r.skipped).dump()
                  << ",\"info\":"
                  << nlohmann::ordered_json(r.info).dump(-1, ' ', false,
                                                         nlohmann::json::error_handler_t::replace)
                  << "}\n";
        return 0;
    }
    out["skipped"] = r.skipped;
    out["info"] = r.info;
    std::cout << out.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

RegisterVerb reg("read", "read FILE [--dxf-text] [--group] [--summary]", read);

} // namespace
} // namespace plaquet::tool
