// plaquet-tool project info FILE / project resave IN OUT: what a project file
// holds, as JSON, and a read-and-write-back round trip.
#include "Verb.h"

#include "io/core/HideFile.h"
#include "io/core/MaterialUse.h"
#include "io/core/ProjectFile.h"
#include "io/core/ProjectPath.h"
#include "io/core/ProjectSession.h"
#include "platform/TextCodec.h"
#include "settings/MachineParameters.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

// The tool reads as a program with ".zrprj" files enabled: ".plq" files are
// scrambled, ".zrprj" files are not.
bool scrambledPath(const std::string& path) {
    return isScrambledProjectPath(path, kProjectTypeWithZrprj);
}

// Replaces line breaks with spaces so each error or note is printed on one line.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// A non-empty reason is fatal. A non-empty note is only printed to standard error, and the project
// is still returned.
Project readOrThrow(const std::string& path) {
    Project project;
    std::string note;
    std::string reason = readProjectWithHide(path, scrambledPath(path), project, note);
    if (!reason.empty())
        throw ToolError(oneLine(path + ": " + kOpenFailedMessage + " " + reason));
    if (!note.empty())
        std::cerr << oneLine(path + ": " + note) << "\n";
    return project;
}

// Layer, contour and segment counts are totals over the piece's layers.
nlohmann::ordered_json pieceJson(const PieceCount& count, const PieceNode& piece) {
    size_t contours = 0, segments = 0;
    for (const auto& layer : piece.layers) {
        contours += layer.contours.size();
        for (const auto& contour : layer.contours)
            segments += contour.segments.size();
    }
    nlohmann::ordered_json j;
    j["name"] = narrowToUtf8(count.name());
    j["size"] = narrowToUtf8(count.sizeText());
    j["left_planned"] = count.leftPlanned();
    j["left_completed"] = count.leftCompleted();
    j["right_planned"] = count.rightPlanned();
    j["right_completed"] = count.rightCompleted();
    j["foot_mode"] = count.footMode();
    j["hidden"] = count.hidden();
    j["layers"] = piece.layers.size();
    j["contours"] = contours;
    j["segments"] = segments;
    return j;
}

int info(const std::vector<std::string>& args) {
    // FILE [--para para.dat]: the work height of the utilisation comes from
    // the machine parameters (1200 x 900 mm without a file).
    std::string file, para;
    for (size_t i = 0; i < args.size(); ++i) {
        // "--para" with nothing after it falls through to the usage error, because it starts with
        // '-'.
        if (args[i] == "--para" && i + 1 < args.size())
            para = args[++i];
        else if (file.empty() && !args[i].empty() && args[i][0] != '-')
            file = args[i];
        else
            throw ToolError("usage: plaquet-tool project info FILE [--para para.dat]");
    }
    if (file.empty())
        throw ToolError("usage: plaquet-tool project info FILE [--para para.dat]");
    MachineParameters machine;
    std::error_code ec;
    // A given para path must name a regular file. Without one, load is still called, with an empty
    // path.
    if (!para.empty() && !std::filesystem::is_regular_file(para, ec))
        throw ToolError(para + ": no such file");
    machine.load(para);
    Project project = readOrThrow(file);
    // Utilisation is measured against the loaded machine work height.
    const MaterialUse use = materialUse(project, machine.workHeightMm());
    nlohmann::ordered_json j;
    j["placed"] = project.placed.size();
    j["used_length_mm"] = use.usedLengthMm;
    j["utilisation_percent"] = use.utilisationPercent;
    j["work_area"] = {machine.workWidthMm(), machine.workHeightMm()};
    // The hide block is printed only when the material use reports onHide. The hole area is the
    // sum of ringArea over every hole.
    if (use.onHide) {
        const Hide& hide = project.leather.hide;
        double holes = 0;
        for (const RingMm& h : hide.holes)
            holes += ringArea(h);
        j["hide"] = {{"area_mm2", ringArea(hide.outline)},
                     {"holes_area_mm2", holes},
                     {"zones", project.leather.zones.size()},
                     {"usable_area_mm2", use.usableHideMm2},
                     {"utilisation_percent", use.hideUtilisationPercent}};
    }
    auto records = nlohmann::ordered_json::array();
    for (const auto& placed : project.placed) {
        const PlacementRecord& r = placed.record;
        records.push_back({{"drawing", r.drawingIndex()},
                           {"piece", r.pieceIndex()},
                           {"foot", r.foot()},
                           {"box", {r.minX(), r.minY(), r.maxX(), r.maxY()}}});
    }
    j["records"] = records;
    auto drawings = nlohmann::ordered_json::array();
    for (const auto& d : project.drawings) {
        nlohmann::ordered_json dj;
        dj["path"] = narrowToUtf8(d.path());
        auto pieces = nlohmann::ordered_json::array();
        // counts and pieces are indexed in parallel.
        for (size_t i = 0; i < d.pieces.size(); ++i)
            pieces.push_back(pieceJson(d.counts[i], d.pieces[i]));
        dj["pieces"] = pieces;
        dj["merged"] = d.mergedCopies.size();
        drawings.push_back(dj);
    }
    j["drawings"] = drawings;
    // Names from damaged or foreign files may not survive the code page
    // conversion cleanly; never let that end the program.
    std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

int resave(const std::vector<std::string>& args) {
    if (args.size() != 2)
        throw ToolError("usage: plaquet-tool project resave IN OUT");
    Project project = readOrThrow(args[0]);
    // Scrambling follows the output path's extension, so resaving a ".zrprj" as ".plq" writes it
    // scrambled.
    std::string reason = writeProjectWithHide(args[1], project, scrambledPath(args[1]));
    if (!reason.empty())
        throw ToolError(oneLine(args[1] + ": " + kSaveFailedMessage + " " + reason));
    nlohmann::ordered_json j;
    j["written"] = args[1];
    std::cout << j.dump() << "\n";
    return 0;
}

int project(const std::vector<std::string>& args) {
    // The first argument chooses the subcommand, and the rest are passed on to it.
    if (!args.empty() && args[0] == "info")
        return info({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "resave")
        return resave({args.begin() + 1, args.end()});
    throw ToolError(
        "usage: plaquet-tool project info FILE [--para para.dat] | project resave IN OUT");
}

const RegisterVerb
    registered("project", "project info FILE [--para para.dat] | project resave IN OUT", project);

} // namespace

} // namespace plaquet::tool
