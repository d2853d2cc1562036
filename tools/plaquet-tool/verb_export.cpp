// plaquet-tool export PROJECT --dxf OUT.dxf --svg OUT.svg: the placed layout
// as DXF R12 and SVG drawings in table millimetres.
#include "Verb.h"

#include "io/core/LayoutExport.h"
#include "io/core/HideFile.h"
#include "io/core/MaterialUse.h"
#include "io/core/ProjectFile.h"
#include "io/core/ProjectPath.h"
#include "io/core/ProjectSession.h"
#include "platform/TextCodec.h"
#include "settings/MachineParameters.h"
#include "settings/Settings.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

constexpr const char* kUsage =
    "export PROJECT [--dxf OUT.dxf] [--svg OUT.svg] [--para para.dat] [--config layout_cfg.ini]";

// Needs a project and at least one of --dxf or --svg; it loads settings and machine parameters,
// reads the project with its hide, builds the drawing for the machine's work area, writes the
// files and prints a one-line JSON summary.
int exportLayout(const std::vector<std::string>& args) {
    std::string projectPath, dxf, svg, para, config;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw ToolError("missing value after " + a);
            return args[++i];
        };
        // Options may come before or after the project path; a second argument that is not an
        // option is a usage error.
        if (a == "--dxf")
            dxf = value();
        else if (a == "--svg")
            svg = value();
        else if (a == "--para")
            para = value();
        else if (a == "--config")
            config = value();
        else if (!a.empty() && a[0] == '-')
            throw ToolError("unknown option " + a);
        else if (projectPath.empty())
            projectPath = a;
        else
            throw ToolError(std::string("usage: plaquet-tool ") + kUsage);
    }
    if (projectPath.empty() || (dxf.empty() && svg.empty()))
        throw ToolError(std::string("usage: plaquet-tool ") + kUsage);

    Settings settings;
    if (!config.empty())
        settings.load(config);
    // The code page from the settings is set before the project is read, and narrowCodePage()
    // later hands the same value to writeLayoutExport.
    setNarrowCodePage(settings.ansi_code_page);
    MachineParameters machine;
    if (!para.empty()) {
        std::error_code ec;
        // A missing --para file is reported here instead of being handed to load.
        if (!std::filesystem::is_regular_file(para, ec))
            throw ToolError(para + ": no such file");
        machine.load(para);
    } else {
        machine.load(""); // the defaults: 1200 x 900 mm
    }

    Project project;
    std::string hideNote;
    std::string reason = readProjectWithHide(
        projectPath, isScrambledProjectPath(projectPath, kProjectTypeWithZrprj), project, hideNote);
    if (!reason.empty())
        throw ToolError(projectPath + ": " + kOpenFailedMessage + " " + reason);

    ContourKindRules rules;
    // The four hole colours from the settings, cast to uint32_t, become the export rules' hole
    // colours.
    rules.holeColors = {uint32_t(settings.hole1_color), uint32_t(settings.hole2_color),
                        uint32_t(settings.hole3_color), uint32_t(settings.hole4_color)};
    LayoutExportDrawing drawing =
        buildLayoutExport(project, machine.workWidthMm(), machine.workHeightMm(), rules);
    reason = writeLayoutExport(drawing, dxf, svg, narrowCodePage());
    if (!reason.empty())
        throw ToolError(reason);

    nlohmann::ordered_json j;
    j["placed"] = drawing.placed;
    j["contours"] = drawing.polylines.size();
    j["labels"] = drawing.labels.size();
    j["work_area"] = {drawing.workWidthMm, drawing.workHeightMm};
    if (!dxf.empty())
        j["dxf"] = dxf;
    if (!svg.empty())
        j["svg"] = svg;
    // With no placed piece the export still succeeds; the frame-only flag and message report this
    // without an error exit.
    j["frame_only"] = drawing.placed == 0;
    if (drawing.placed == 0)
        j["message"] = "no piece is placed: only the work area frame was exported";
    // dump(-1) prints everything on one line, and error_handler_t::replace substitutes invalid
    // UTF-8 in strings instead of throwing during output.
    std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

const RegisterVerb registered("export", kUsage, exportLayout);

} // namespace

} // namespace plaquet::tool
