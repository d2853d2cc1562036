// plaquet-tool map PARA.DAT: machine millimetres from standard input to
// projector pixels, through the mapping the projector window draws with.
#include "Verb.h"

#include "projection/core/ProjectorMap.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>

namespace plaquet::tool {

namespace {

// Skips spaces and tabs, then parses a double with from_chars. p advances only on success, and a
// leading '+' is rejected.
bool parseNumber(const char*& p, const char* end, double& out) {
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const auto [next, ec] = std::from_chars(p, end, out);
    if (ec != std::errc() || next == p)
        return false;
    p = next;
    return true;
}

int mapVerb(const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw ToolError("usage: plaquet-tool map PARA.DAT");
    const std::string& path = args[0];
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError("cannot open " + path);
    constexpr size_t kMax = ProjectorCalibration::kSize + kMaxCalibrationCells * CalibrationCell::kSize;
    std::string bytes(kMax + 1, '\0');
    // Reading one byte past the largest block-plus-grid size means an oversized file is never cut
    // down to exactly the maximum.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() < ProjectorCalibration::kSize)
        throw ToolError(path + ": " + std::to_string(bytes.size()) +
                        " bytes, shorter than the 96-byte calibration block");
    const auto data = decodeProjectorCalibration(bytes);
    if (!data)
        throw ToolError(path + ": the grid the block claims is missing, cut short or larger than " +
                        std::to_string(kMaxCalibrationCells) + " cells");
    const ProjectorMap map(*data);

    std::ios::sync_with_stdio(false);
    std::string line, out;
    int lineNumber = 0;
    int bad = 0;
    // Each input line gives one output line. That line is "x y" in pixels, or "fail" when the line
    // is malformed or mapWithOffsets returns nothing. Only malformed lines count towards exit
    // status 1.
    while (std::getline(std::cin, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const char* p = line.data();
        const char* end = p + line.size();
        double x = 0, y = 0;
        bool ok = parseNumber(p, end, x) && parseNumber(p, end, y);
        while (ok && p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (!ok || p != end) {
            std::cerr << "line " << lineNumber << ": expected two numbers \"x y\" in mm\n";
            ++bad;
            out += "fail\n";
        } else if (const auto px = map.mapWithOffsets(x, y)) {
            out += std::to_string(px->x);
            out += ' ';
            out += std::to_string(px->y);
            out += '\n';
        } else {
            out += "fail\n";
        }
        // Output is buffered and written in chunks once it passes 65536 bytes.
        if (out.size() > 1 << 16) {
            std::cout << out;
            out.clear();
        }
    }
    std::cout << out << std::flush;
    return bad ? 1 : 0;
}

RegisterVerb reg("map", "map PARA.DAT < points", mapVerb);

} // namespace
} // namespace plaquet::tool
