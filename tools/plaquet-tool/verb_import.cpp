// plaquet-tool import FILE [options]: the whole import without windows, the
// naming options standing in for the DXF import settings dialog.
#include "JsonText.h"
#include "Verb.h"

#include "io/core/DrawingReaders.h"
#include "io/core/FontTextOutliner.h"
#include "io/core/ImportPipeline.h"
#include "model/RingOperations.h"
#include "platform/TextCodec.h"

#include <charconv>
#include <iostream>

namespace plaquet::tool {

namespace {

constexpr const char* kUsage =
    "import FILE [--config layout_cfg.ini] [--txt-type N] [--split-ch S] [--parts 0,2] "
    "[--dat-name 0|1]";

int32_t parseInt(const std::string& text, const char* what) {
    int32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw ToolError(std::string("not a number for ") + what + ": " + text);
    return v;
}

// The record is written straight to the stream, piece by piece, each piece
// released once written: a JSON tree of every contour held several times the
// drawing's own memory at the end of an import, more than the import itself.
void writeRecord(DrawingRecord& record, const std::vector<std::string>& notes, std::ostream& os) {
    std::string out = "{\"path\":" + dumpCompact(record.displayPath()) +
                      ",\"notes\":" + dumpCompact(notes) + ",\"pieces\":[";
    for (size_t i = 0; i < record.pieces.size(); ++i) {
        const PieceCount& count = record.counts[i];
        out += i > 0 ? ",{\"name\":" : "{\"name\":";
        out += dumpCompact(narrowToUtf8(count.name()));
        out += ",\"size\":";
        out += dumpCompact(narrowToUtf8(count.sizeText()));
        const std::pair<const char*, int64_t> quantities[] = {
            {"left_planned", count.leftPlanned()},   {"left_completed", count.leftCompleted()},
            {"right_planned", count.rightPlanned()}, {"right_completed", count.rightCompleted()},
            {"foot_mode", count.footMode()},         {"hidden", count.hidden()}};
        for (const auto& [key, value] : quantities) {
            out += ",\"";
            out += key;
            out += "\":";
            appendNumber(out, value);
        }
        Bounds box;
        for (const LayerNode& l : record.workingPieces[i].layers)
            for (const ContourNode& c : l.contours)
                box.add(segmentsBounds(c.segments));
        out += ",\"box\":[";
        for (double v : {box.minX, box.minY, box.maxX, box.maxY}) {
            appendNumber(out, v);
            out += ',';
        }
        out.back() = ']';
        out += ",\"layers\":[";
        const PieceNode& piece = record.pieces[i];
        for (size_t li = 0; li < piece.layers.size(); ++li) {
            const LayerNode& l = piece.layers[li];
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
                out += ",\"mark\":";
                appendNumber(out, c.mark());
                out += ",\"segments\":";
                appendNumber(out, uint64_t{c.segments.size()});
                out += ",\"bbox\":[";
                for (double v : {c.minX(), c.minY(), c.maxX(), c.maxY()}) {
                    appendNumber(out, v);
                    out += ',';
                }
                out.back() = ']';
                out += '}';
                flushText(out, os);
            }
            out += "]}";
        }
        out += "]}";
        record.pieces[i] = PieceNode{};
        record.workingPieces[i] = PieceNode{};
        flushText(out, os);
    }
    out += "]}\n";
    flushText(out, os, true);
}

int importFile(const std::vector<std::string>& args) {
    std::string file, config;
    std::optional<int32_t> txtType, datName;
    std::optional<std::string> splitCh;
    std::optional<std::vector<int32_t>> parts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw ToolError("missing value after " + a);
            return args[++i];
        };
        if (a == "--config")
            config = value();
        else if (a == "--txt-type")
            txtType = parseInt(value(), "--txt-type");
        else if (a == "--split-ch")
            splitCh = value();
        else if (a == "--dat-name")
            datName = parseInt(value(), "--dat-name");
        else if (a == "--parts") {
            std::vector<int32_t> list;
            std::string v = value();
            size_t start = 0;
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                list.push_back(parseInt(v.substr(start, comma - start), "--parts"));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            parts = list;
        } else if (!a.empty() && a[0] == '-')
            throw ToolError("unknown option " + a);
        else if (file.empty())
            file = a;
        else
            throw ToolError(std::string("usage: plaquet-tool ") + kUsage);
    }
    if (file.empty())
        throw ToolError(std::string("usage: plaquet-tool ") + kUsage);

    Settings settings;
    if (!config.empty())
        settings.load(config);
    setNarrowCodePage(settings.ansi_code_page);

    // The naming options stand in for the naming dialog; without a sample
    // the import sets its own (no name text), as in the window.
    if (txtType)
        settings.txt_type = *txtType;
    if (splitCh)
        settings.split_ch = *splitCh;
    if (parts)
        settings.chosenParts = *parts;
    if (datName)
        settings.dat_name = *datName;
    std::string error;
    std::vector<std::string> notes;
    std::optional<DrawingRecord> record = importDrawing(
        plaquet::DrawingReaders::standard(), file, settings, fontTextOutliner(), error, &notes);
    if (!record)
        throw ToolError(error);

    writeRecord(*record, notes, std::cout);
    return 0;
}

RegisterVerb reg("import", kUsage, importFile);

}  // namespace
}  // namespace plaquet::tool
