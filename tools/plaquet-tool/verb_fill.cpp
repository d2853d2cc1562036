// plaquet-tool fill INSTANCE.json: nests the remaining pieces into the free
// leather of a hide (or packs a strip with --strip) and prints a summary; the
// layout goes to --out as a result file.
#include "Verb.h"

#include "nesting/core/LayoutCheck.h"
#include "nesting/core/NestInstance.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

namespace plaquet::tool {

namespace {

double numberArg(const std::string& flag, const std::string& text, double lo, double hi) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= lo && v <= hi))
        throw ToolError(flag + ": expected a number from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    return v;
}

int fillVerb(const std::vector<std::string>& args) {
    std::string instancePath, outPath;
    nesting::FillOptions options;
    bool strip = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw ToolError(a + " needs a value");
            return args[++i];
        };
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
            throw ToolError("--project: filling a saved project is not available yet");
        else if (!a.empty() && a[0] == '-')
            throw ToolError("unknown option " + a);
        else if (instancePath.empty())
            instancePath = a;
        else
            throw ToolError("one instance file only");
    }
    if (instancePath.empty())
        throw ToolError("usage: plaquet-tool fill INSTANCE.json [--seconds S] [--threads N] "
                        "[--seed K] [--rounds R] [--out RESULT.json] [--strip]");
    std::ifstream in(instancePath, std::ios::binary);
    if (!in)
        throw ToolError("cannot open " + instancePath);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto problem = nesting::readInstance(text.str(), &error);
    if (!problem)
        throw ToolError(instancePath + ": " + error);
    if (strip != problem->strip)
        throw ToolError(instancePath + (problem->strip
                                            ? ": a strip instance; add --strip"
                                            : ": a hide instance; --strip is for strips"));

    const nesting::FillResult result = nesting::fill(*problem, options);
    const nesting::CheckReport check = nesting::checkLayout(*problem, result.placements);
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
    return check.feasible ? 0 : 2;
}

const RegisterVerb reg("fill",
                       "fill INSTANCE.json [--seconds S] [--threads N] [--seed K] [--rounds R] "
                       "[--out RESULT.json] [--strip]",
                       fillVerb);

} // namespace

} // namespace plaquet::tool
