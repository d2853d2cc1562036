// plaquet-tool calibrate: the nine-point calibration from pixel points given
// on the command line, written to a parameter file and printed as JSON.
#include "Verb.h"

#include "calibcore/CalibrateHandler.h"

#include <opencv2/core.hpp>

#include <charconv>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

// The whole text must parse with from_chars, with no trailing characters and a finite result:
// "3.5" gives 3.5, while "3.5px", "", " 3" and "inf" all throw, naming the option given in what.
double number(const std::string& text, const char* what) {
    double v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        throw ToolError(std::string(what) + ": \"" + text + "\" is not a number");
    return v;
}

// "c0,r0;c1,r1;...": pixel column and row (from the top) of each point.
std::vector<CalibPoint> parsePoints(const std::string& text) {
    std::vector<CalibPoint> pts;
    size_t at = 0;
    // Using <= lets an empty piece after a trailing ';' be read as a pair, so "1,2;" fails the
    // comma check on the empty pair, and empty text fails the same way.
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(at, end - at);
        const size_t comma = pair.find(',');
        if (comma == std::string::npos)
            throw ToolError("--points: \"" + pair + "\" is not a column,row pair");
        // Each point is numbered by its position in the list, so the order given on the command
        // line is the grid order the calibration receives.
        const auto n = static_cast<int32_t>(pts.size());
        pts.push_back({n, number(pair.substr(0, comma), "--points"),
                       number(pair.substr(comma + 1), "--points")});
        at = end + 1;
    }
    // The count is checked only after every pair has parsed, so a malformed pair is reported
    // before a wrong number of points.
    if (pts.size() != 9)
        throw ToolError("--points: " + std::to_string(pts.size()) +
                        " points given, the calibration needs 9 in grid order");
    return pts;
}

// Turns CalibrateNinePoint's negative return codes into readable reasons; any other code gets the
// generic text.
const char* calibrateReason(int code) {
    switch (code) {
    case -1: return "the calibration needs exactly 9 points";
    case -2: return "the image size must be at least 1 x 1";
    case -3: return "both grid steps must be above 0";
    case -4: return "the parameter file cannot be written";
    case -5: return "the points are degenerate (no area, or no projective mapping fits them)";
    default: return "calibration failed";
    }
}

// Turns LoadCalibParam's failure codes into reasons for the message about the file just written.
const char* loadReason(int code) {
    switch (code) {
    case -2: return "no nine-point calibration in it (section \"Calib_Param_Proj\" missing or fewer than 9 points)";
    case -3: return "its points give no invertible mapping";
    default: return "cannot be loaded";
    }
}

int calibrate(const std::vector<std::string>& args) {
    const char* usage = "usage: plaquet-tool calibrate --points \"c0,r0;...;c8,r8\" --size W H "
                        "--grid SX SY OX OY --out FILE";
    std::string pointsText, out;
    std::vector<double> size, grid;
    for (size_t i = 0; i < args.size(); ++i) {
        // Returns the n arguments after the option and moves i past them; it throws the usage text
        // when fewer than n remain, e.g. "--size 640" as the last two arguments fails take(2).
        auto take = [&](size_t n) {
            if (i + n >= args.size())
                throw ToolError(usage);
            std::vector<std::string> v(args.begin() + static_cast<long>(i) + 1,
                                       args.begin() + static_cast<long>(i + n) + 1);
            i += n;
            return v;
        };
        if (args[i] == "--points")
            pointsText = take(1)[0];
        else if (args[i] == "--out")
            out = take(1)[0];
        else if (args[i] == "--size")
            for (const auto& s : take(2))
                size.push_back(number(s, "--size"));
        else if (args[i] == "--grid")
            for (const auto& s : take(4))
                grid.push_back(number(s, "--grid"));
        else
            throw ToolError(usage);
    }
    // A repeated --size or --grid appends more values, so the count check rejects it as well.
    if (pointsText.empty() || out.empty() || size.size() != 2 || grid.size() != 4)
        throw ToolError(usage);
    const auto pts = parsePoints(pointsText);
    // Width and height must be whole numbers from 1 to 1000000 before they are cast to int32_t, so
    // the cast cannot overflow or truncate.
    for (double s : size)
        if (s != std::floor(s) || s < 1 || s > 1e6)
            throw ToolError("--size: width and height must be whole numbers from 1 to 1000000");

    tarnel::CalibrateHandler handler;
    const int code = handler.CalibrateNinePoint(out, pts, static_cast<int32_t>(size[0]),
                                                static_cast<int32_t>(size[1]), grid[0], grid[1],
                                                grid[2], grid[3]);
    // Only a return of 1 counts as success; the raw code is printed next to its reason.
    if (code != 1)
        throw ToolError("calibrate: " + std::string(calibrateReason(code)) + " (code " +
                        std::to_string(code) + "); " + out + " left as it was");
    // The file just written is loaded back, so the JSON below describes the record as read from
    // disk through activeRecord.
    const int loaded = handler.LoadCalibParam(out);
    if (loaded != 1)
        throw ToolError("calibrate: " + out + " written but " + loadReason(loaded));

    const tarnel::CalibRecord& r = handler.activeRecord();
    nlohmann::ordered_json j;
    j["result"] = code;
    j["file"] = out;
    nlohmann::ordered_json errors = nlohmann::json::array();
    // Each point's error is the pixel difference between target and source on each axis, divided
    // by that axis's scale; the nine entries match the nine points written.
    for (size_t i = 0; i < 9; ++i)
        errors.push_back({{"point", i},
                          {"x_mm", (r.target[i].col - r.source[i].col) / r.dScalePixToMmX},
                          {"y_mm", (r.target[i].row - r.source[i].row) / r.dScalePixToMmY}});
    j["point_errors_mm"] = errors;
    j["max_error_mm"] = {{"x", r.dMaxErrorMmX}, {"y", r.dMaxErrorMmY}, {"xy", r.dMaxErrorMmXY}};
    j["max_error_px"] = {{"x", r.dMaxErrorPixX}, {"y", r.dMaxErrorPixY}, {"xy", r.dMaxErrorPixXY}};
    j["scale_px_per_mm"] = {{"x", r.dScalePixToMmX}, {"y", r.dScalePixToMmY},
                            {"average", r.dScalePixToMmAverage}};
    j["image_mm"] = {{"min_x", r.dImageShowMmMinX}, {"max_x", r.dImageShowMmMaxX},
                     {"min_y", r.dImageShowMmMinY}, {"max_y", r.dImageShowMmMaxY},
                     {"width", r.dImageShowMmWidth}, {"height", r.dImageShowMmHeight}};
    const auto& h = handler.homography();
    // The nine homography values are taken row by row and printed as a 3 x 3 nested array.
    j["homography_row_col"] = {{h[0], h[1], h[2]}, {h[3], h[4], h[5]}, {h[6], h[7], h[8]}};
    // ordered_json keeps the keys in insertion order, and dump(2) indents by two spaces.
    std::cout << j.dump(2) << "\n";
    return 0;
}

RegisterVerb regCalibrate("calibrate",
                          "calibrate --points \"c0,r0;...;c8,r8\" --size W H --grid SX SY OX OY "
                          "--out FILE",
                          calibrate);

}  // namespace
}  // namespace plaquet::tool
