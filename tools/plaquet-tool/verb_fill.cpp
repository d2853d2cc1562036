// plaquet-tool fill INSTANCE.json: nests the remaining pieces into the free
// leather of a hide (or packs a strip with --strip) and prints a summary; the
// layout goes to --out as a result file. plaquet-tool fill --project P.plq:
// fills the rest of a saved project's hide (or working area) as the window's
// "自动填充" does and saves the project.
#include "Verb.h"

#include "io/core/HideFile.h"
#include "io/core/ProjectPath.h"
#include "nesting/core/LayoutCheck.h"
#include "nesting/core/NestInstance.h"
#include "settings/MachineParameters.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/core/ProjectFill.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

namespace plaquet::tool {

namespace {

// The whole text must parse, and the range test is written as !(v >= lo && v <= hi) so NaN is
// rejected too; e.g. "--gap 0.05" throws because 0.05 is below 0.1.
double numberArg(const std::string& flag, const std::string& text, double lo, double hi) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= lo && v <= hi))
        throw ToolError(flag + ": expected a number from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    return v;
}

// Line breaks become spaces so error messages built from reader reasons stay on one line.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// The project's placements after the fill: its own pieces, then the fill's.
int fillProject(const std::string& path, const std::string& outPath, const std::string& para,
                const nesting::FillOptions& options, const ProjectFillSettings& given) {
    // As the program with ".zrprj" files enabled: ".plq" files are scrambled.
    const bool scrambledIn = isScrambledProjectPath(path, kProjectTypeWithZrprj);
    // Without --out the project is saved over its input; the scrambled format is decided
    // separately for the target, so input and output can differ.
    const std::string target = outPath.empty() ? path : outPath;
    const bool scrambledOut = isScrambledProjectPath(target, kProjectTypeWithZrprj);
    Project project;
    std::string note;
    const std::string reason = readProjectWithHide(path, scrambledIn, project, note);
    if (!reason.empty())
        throw ToolError(oneLine(path + ": cannot be read: " + reason));
    // A hide note means the hide file was not read, and the fill stops here rather than fill
    // without the hide.
    if (!note.empty())
        throw ToolError(oneLine(path + ": its hide file was not read (" + note +
                                "); nothing filled, nothing written"));
    MachineParameters machine;
    if (!para.empty()) {
        // Only a non-empty --para is probed for existence; an empty one goes straight to load("").
        std::ifstream probe(para, std::ios::binary);
        if (!probe)
            throw ToolError(para + ": no such file");
    }
    machine.load(para);
    ProjectFillSettings settings = given;
    // A zero or negative work size from the machine parameters falls back to 1200 x 900 mm.
    settings.workWidthMm = machine.workWidthMm() > 0 ? machine.workWidthMm() : 1200;
    settings.workHeightMm = machine.workHeightMm() > 0 ? machine.workHeightMm() : 900;
    const ProjectFill fill(project, settings);
    // A non-empty nothingToDo text means there is no fill problem to solve; that text is put into
    // the error.
    if (!fill.nothingToDo().empty())
        throw ToolError(path + ": nothing to fill: " + fill.nothingToDo() + "; nothing written");

    const nesting::FillResult result = nesting::fill(fill.problem(), options);
    // The layout is checked before anything is written; each check error goes to stderr, indented
    // two spaces, and nothing is saved.
    const nesting::CheckReport check = nesting::checkLayout(fill.problem(), result.placements);
    if (!check.feasible) {
        for (const std::string& e : check.errors)
            std::cerr << "  " << e << '\n';
        throw ToolError(path + ": the fill's layout failed its check; nothing written");
    }
    // Added as the window's Accept adds them: counted per foot, each checked
    // against the layout once more.
    CanvasView view;
    LayoutOptions layout;
    layout.machineWidth = settings.workWidthMm;
    layout.machineHeight = settings.workHeightMm;
    // The workspace gets the same work size as the fill settings; placed_before is captured first
    // so the summary can report the count prior to acceptFill.
    LayoutWorkspace workspace(project, view, layout);
    const size_t before = project.placed.size();
    const size_t added = workspace.acceptFill(fill.placed(result.placements));
    // The project is written only when acceptFill added at least one placement, and "written" in
    // the summary mirrors that.
    if (added > 0) {
        const std::string failed = writeProjectWithHide(target, project, scrambledOut);
        if (!failed.empty())
            throw ToolError(oneLine(target + ": cannot be written: " + failed));
    }
    nlohmann::json summary;
    summary["project"] = target;
    summary["placed_before"] = before;
    summary["added"] = added;
    summary["of_pieces"] = result.totalPieces;
    summary["free_area_m2"] = result.freeArea / 1e6;
    // Areas are in square millimetres, so dividing by 1e6 gives square metres; a free area of
    // 2000000 with 1500000 placed reports 2 m² free and utilisation 0.75, and a free area of zero
    // reports 0.0 instead of dividing.
    summary["utilisation_free"] = result.freeArea > 0 ? result.placedArea / result.freeArea : 0.0;
    summary["rounds"] = result.rounds;
    summary["time_s"] = result.seconds;
    summary["written"] = added > 0;
    std::cout << summary.dump() << '\n';
    return 0;
}

int fillVerb(const std::vector<std::string>& args) {
    std::string instancePath, outPath, projectPath, para;
    ProjectFillSettings projectSettings;
    nesting::FillOptions options;
    bool strip = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw ToolError(a + " needs a value");
            return args[++i];
        };
        // Every numeric option is parsed as a double and then cast, so "--threads 2.7" gives 2;
        // the 9e15 bound keeps a seed below 2^53, where every whole double is exact.
        if (a == "--seconds")
            options.seconds = numberArg(a, value(), 0, 86400);
        else if (a == "--threads")
            options.threads = static_cast<int>(numberArg(a, value(), 1, 64));
        else if (a == "--seed")
            options.seed = static_cast<uint64_t>(numberArg(a, value(), 0, 9e15));
        else if (a == "--rounds")
            options.maxRounds = static_cast<int>(numberArg(a, value(), 0, 1e9));
        else if (a == "--out")
            outPath = value();
        else if (a == "--strip")
            strip = true;
        else if (a == "--project")
            projectPath = value();
        else if (a == "--para")
            para = value();
        else if (a == "--gap")
            projectSettings.gapMm = numberArg(a, value(), 0.1, 100);
        else if (a == "--turns") {
            // parseTurns returning an empty list is treated as invalid input.
            projectSettings.turns = parseTurns(value());
            if (projectSettings.turns.empty())
                throw ToolError("--turns: expected degrees from 0 to 359 as \"0,180\"");
        }
        else if (!a.empty() && a[0] == '-')
            throw ToolError("unknown option " + a);
        else if (instancePath.empty())
            instancePath = a;
        else
            throw ToolError("one instance file only");
    }
    // Project mode rejects an instance file and --strip and hands the remaining options to
    // fillProject.
    if (!projectPath.empty()) {
        if (!instancePath.empty() || strip)
            throw ToolError("--project fills a project: no instance file, no --strip");
        return fillProject(projectPath, outPath, para, options, projectSettings);
    }
    if (instancePath.empty())
        throw ToolError("usage: plaquet-tool fill INSTANCE.json [--seconds S] [--threads N] "
                        "[--seed K] [--rounds R] [--out RESULT.json] [--strip] | fill --project "
                        "P.plq [--seconds S] [--threads N] [--seed K] [--rounds R] [--gap MM] "
                        "[--turns 0,180] [--para para.dat] [--out OTHER.plq]");
    // The whole instance file is read into memory and parsed from the string; readInstance reports
    // failure through an empty result plus the error text.
    std::ifstream in(instancePath, std::ios::binary);
    if (!in)
        throw ToolError("cannot open " + instancePath);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto problem = nesting::readInstance(text.str(), &error);
    if (!problem)
        throw ToolError(instancePath + ": " + error);
    // The --strip flag must match the instance's kind either way, so strip and hide instances
    // cannot be filled in the wrong mode.
    if (strip != problem->strip)
        throw ToolError(instancePath + (problem->strip
                                            ? ": a strip instance; add --strip"
                                            : ": a hide instance; --strip is for strips"));

    const nesting::FillResult result = nesting::fill(*problem, options);
    const nesting::CheckReport check = nesting::checkLayout(*problem, result.placements);
    // The result file is written even when the layout check fails; the flush reports a write
    // failure.
    if (!outPath.empty()) {
        std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
        out << nesting::resultJson(*problem, result, "plaquet-fill") << '\n';
        if (!out.flush())
            throw ToolError("cannot write " + outPath);
    }
    nlohmann::json summary;
    summary["placed_pieces"] = result.placedPieces;
    summary["of_pieces"] = result.totalPieces;
    summary["placed_area_m2"] = result.placedArea / 1e6;
    // Strip summaries give the length and density; hide summaries give the free area and
    // utilisation of the free leather, each 0.0 when the free area is zero.
    if (problem->strip) {
        summary["length"] = result.length;
        summary["density"] = result.freeArea > 0 ? result.placedArea / result.freeArea : 0.0;
    } else {
        summary["free_area_m2"] = result.freeArea / 1e6;
        summary["utilisation_free"] =
            result.freeArea > 0 ? result.placedArea / result.freeArea : 0.0;
    }
    summary["rounds"] = result.rounds;
    summary["time_s"] = result.seconds;
    summary["valid"] = check.feasible;
    std::cout << summary.dump() << '\n';
    for (const std::string& e : check.errors)
        std::cerr << "  " << e << '\n';
    // The summary and errors are printed in both cases; exit code 2 marks a layout that failed its
    // check.
    return check.feasible ? 0 : 2;
}

const RegisterVerb reg("fill",
                       "fill INSTANCE.json [--seconds S] [--threads N] [--seed K] [--rounds R] "
                       "[--out RESULT.json] [--strip] | fill --project P.plq [--seconds S] "
                       "[--threads N] [--seed K] [--rounds R] [--gap MM] [--turns 0,180] "
                       "[--para para.dat] [--out OTHER.plq]",
                       fillVerb);

} // namespace

} // namespace plaquet::tool
