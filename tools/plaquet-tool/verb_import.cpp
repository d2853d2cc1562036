// plaquet-tool import FILE [options]: the whole import without windows, the
// naming options standing in for the DXF import settings dialog.
#include "Verb.h"

#include "io/core/DrawingReaders.h"
#include "io/core/FontTextOutliner.h"
#include "io/core/ImportPipeline.h"
#include "model/RingOperations.h"
#include "platform/TextCodec.h"

#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

// The usage text is also the registered help line and the error for a missing FILE or a second
// positional argument.
constexpr const char* kUsage =
    "import FILE [--config layout_cfg.ini] [--txt-type N] [--split-ch S] [--parts 0,2] "
    "[--dat-name 0|1]";

// The whole string must parse as a decimal int32_t. "12x", "3 ", an empty string or a value beyond
// the int32_t range makes it throw a ToolError that names the option.
int32_t parseInt(const std::string& text, const char* what) {
    int32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw ToolError(std::string("not a number for ") + what + ": " + text);
    return v;
}

// Options may come in any order. The settings file is loaded first, and then each option that was
// given overrides its field. After that the import pipeline runs and every imported piece is
// printed as JSON.
int importFile(const std::vector<std::string>& args) {
    std::string file, config;
    std::optional<int32_t> txtType, datName;
    std::optional<std::string> splitCh;
    std::optional<std::vector<int32_t>> parts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Each call consumes the next argument by advancing the loop index, so an option's value
        // is never read again as a positional argument. An option given last, with nothing after
        // it, throws.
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
            // Splits on commas and passes each field through parseInt, so "0,2" gives {0, 2}. An
            // empty field, as in "0,,2" or "0,", fails as "not a number". The loop ends at the
            // npos break after the last field.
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
    // The narrow code page comes from the loaded settings. It is set before both the import and
    // the narrowToUtf8 conversions below.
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
    // On failure there is no record and error holds the reason, which becomes the ToolError. The
    // notes are printed whether or not they are empty.
    std::optional<DrawingRecord> record = importDrawing(
        plaquet::DrawingReaders::standard(), file, settings, fontTextOutliner(), error, &notes);
    if (!record)
        throw ToolError(error);

    nlohmann::ordered_json out;
    out["path"] = record->displayPath();
    out["notes"] = notes;
    out["pieces"] = nlohmann::ordered_json::array();
    // counts, pieces and workingPieces are indexed in parallel by i. The box is taken from the
    // working copy, while the layers are listed from pieces.
    for (size_t i = 0; i < record->pieces.size(); ++i) {
        const PieceCount& count = record->counts[i];
        PieceNode piece = record->pieces[i];
        nlohmann::ordered_json jp;
        jp["name"] = narrowToUtf8(count.name());
        jp["size"] = narrowToUtf8(count.sizeText());
        jp["left_planned"] = count.leftPlanned();
        jp["left_completed"] = count.leftCompleted();
        jp["right_planned"] = count.rightPlanned();
        jp["right_completed"] = count.rightCompleted();
        jp["foot_mode"] = count.footMode();
        jp["hidden"] = count.hidden();
        PieceNode working = record->workingPieces[i];
        Bounds box = pieceBounds(working);
        jp["box"] = {box.minX, box.minY, box.maxX, box.maxY};
        jp["layers"] = nlohmann::ordered_json::array();
        for (const LayerNode& l : piece.layers) {
            nlohmann::ordered_json jl;
            jl["ordinal"] = l.ordinal();
            jl["color"] = l.color();
            jl["contours"] = nlohmann::ordered_json::array();
            for (const ContourNode& c : l.contours)
                jl["contours"].push_back({{"closed", c.closed()},
                                          {"kind", c.kind()},
                                          {"mark", c.mark()},
                                          {"segments", c.segments.size()},
                                          {"bbox", {c.minX(), c.minY(), c.maxX(), c.maxY()}}});
            jp["layers"].push_back(std::move(jl));
        }
        out["pieces"].push_back(std::move(jp));
    }
    // The indent is one space. The replace handler substitutes invalid UTF-8 in converted names
    // instead of throwing during the dump.
    std::cout << out.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

// This is a namespace-scope object, so it is constructed during static initialisation, before main
// runs.
RegisterVerb reg("import", kUsage, importFile);

}  // namespace
}  // namespace plaquet::tool
