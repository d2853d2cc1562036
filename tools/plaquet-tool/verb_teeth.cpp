// plaquet-tool teeth: cuts tooth codes into one closed outline through the
// tooth-code module, as the size-mark editor does, and prints the result.
#include "Verb.h"

#include "platform/ProgramFolder.h"
#include "sizemarks/core/ToothCodeLibrary.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

// Shared by the usage errors and the verb's registration.
constexpr const char* kUsage =
    "teeth --outline \"x y;x y;...\" --at X Y --pattern VUH [--inward|--outward] [--width W] "
    "[--height H] [--spacing D] [--half-spacing HD] [--tolerance MM]";

// The whole text must be consumed and the value must be finite. "1.5mm" fails because parsing
// stops at 'm', " 2" fails on the leading space, and "inf" parses but is refused by isfinite.
double parseReal(const std::string& text, const char* what) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        throw ToolError(std::string("not a number for ") + what + ": " + text);
    return v;
}

// The text is split on ';' and each item gives x and y separated by spaces. Items that are empty
// or only spaces are skipped, so a trailing ';' is harmless. For example, "0 0;10 0;10 10" gives
// three line segments, the last one running back to (0,0).
ContourNode parseOutline(const std::string& text) {
    std::vector<std::pair<double, double>> pts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        // When no ';' is left, substr with npos takes the rest of the text.
        std::string item = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        size_t a = item.find_first_not_of(' ');
        if (a == std::string::npos)
            continue;
        // x runs from the first non-space to the next space. y runs from the next non-space after
        // that to the last non-space. With a single number, `b` is npos and the item is refused. A
        // third number ends up inside y's text, and parseReal rejects it.
        size_t space = item.find(' ', a);
        size_t b = space == std::string::npos ? space : item.find_first_not_of(' ', space);
        if (b == std::string::npos)
            throw ToolError("an outline point needs x and y: \"" + item + "\"");
        size_t bEnd = item.find_last_not_of(' ') + 1;
        pts.emplace_back(parseReal(item.substr(a, space - a), "--outline"),
                         parseReal(item.substr(b, bEnd - b), "--outline"));
    }
    if (pts.size() < 3)
        throw ToolError("the outline needs at least three points");
    // A point repeated at the end is dropped because the wrap-around segment already closes the
    // outline. Keeping it would add a zero-length segment.
    if (pts.front() == pts.back())
        pts.pop_back();
    ContourNode c;
    // Segment i runs from point i to point i + 1; the modulo joins the last point back to the
    // first.
    for (size_t i = 0; i < pts.size(); ++i) {
        auto [x0, y0] = pts[i];
        auto [x1, y1] = pts[(i + 1) % pts.size()];
        c.segments.push_back(SegmentNode::line(x0, y0, x1, y1));
    }
    c.setClosed(1);
    return c;
}

// Options may come in any order. `value` takes the next argument and advances `i`, and it throws
// when none is left. Settings not given keep ToothParams' defaults, and the tolerance defaults to
// 5 mm.
int teeth(const std::vector<std::string>& args) {
    std::optional<ContourNode> outline;
    std::optional<std::pair<double, double>> at;
    std::string pattern;
    toothcode::ToothParams params;
    double toleranceMm = 5.0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw ToolError("missing value after " + a);
            return args[++i];
        };
        if (a == "--outline")
            outline = parseOutline(value());
        else if (a == "--at") {
            // --at consumes two arguments, x and then y.
            double x = parseReal(value(), "--at");
            double y = parseReal(value(), "--at");
            at = {x, y};
        } else if (a == "--pattern")
            pattern = value();
        else if (a == "--inward")
            params.inward = 1;
        else if (a == "--outward")
            params.inward = 0;
        else if (a == "--width")
            params.width = parseReal(value(), "--width");
        else if (a == "--height")
            params.height = parseReal(value(), "--height");
        else if (a == "--spacing")
            params.spacing = parseReal(value(), "--spacing");
        else if (a == "--half-spacing")
            params.halfSpacing = parseReal(value(), "--half-spacing");
        else if (a == "--tolerance")
            toleranceMm = parseReal(value(), "--tolerance");
        else
            throw ToolError("unknown option " + a + "; usage: plaquet-tool " + kUsage);
    }
    // The outline, the click point and the pattern are required.
    if (!outline || !at || pattern.empty())
        throw ToolError(std::string("usage: plaquet-tool ") + kUsage);
    // Refuses 0 and negative values; the division below needs a positive tolerance.
    if (!(toleranceMm > 0))
        throw ToolError("--tolerance must be above 0");
    // The check leaves at least one byte of `params.pattern` free after the copied letters. The
    // length travels separately in patternLength, because memcpy writes no terminator.
    if (pattern.size() >= sizeof params.pattern)
        throw ToolError("the tooth pattern is longer than 1023 letters");
    std::memcpy(params.pattern, pattern.data(), pattern.size());
    params.patternLength = static_cast<int32_t>(pattern.size());

    // The library object comes from ToothCodeLibrary::process() and loads the module from the
    // program folder. On failure, its error text is passed on.
    ToothCodeLibrary& library = ToothCodeLibrary::process();
    if (!library.load(programFolder()))
        throw ToolError("the tooth-code module cannot be loaded: " + library.error());
    // The module judges the click in pixels; one pixel is the tolerance / 10.
    double mmPerPixel = toleranceMm / toothcode::kClickTolerancePx;
    ToothCodeLibrary::Outcome r = library.generate(*outline, params, at->first, at->second, mmPerPixel);
    // An outcome without a contour means no marks were cut, and `r.message` gives the module's
    // reason.
    if (!r.contour)
        throw ToolError("no marks: " + r.message);

    nlohmann::ordered_json out;
    // The outline is printed as the start point of each segment, which lists each vertex of the
    // closed result once.
    out["out"] = {r.outXMm, r.outYMm};
    out["segments"] = r.contour->segments.size();
    nlohmann::ordered_json pts = nlohmann::ordered_json::array();
    for (const SegmentNode& s : r.contour->segments)
        pts.push_back({s.x0(), s.y0()});
    out["outline"] = std::move(pts);
    std::cout << out.dump() << "\n";
    return 0;
}

RegisterVerb reg("teeth", kUsage, teeth);

} // namespace
} // namespace plaquet::tool
