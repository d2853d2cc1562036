// JSON written as text, piece by piece, for the verbs whose output can be as
// large as a drawing: a JSON tree of every contour takes several times the
// drawing's own memory. The numbers come out as the compact dump writes them,
// so the text parses to the tree the verbs would otherwise have built.
#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

namespace plaquet::tool {

inline std::string dumpCompact(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Shortest round trip, a ".0" on integral values, null for what JSON cannot
// hold.
inline void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
    if (std::find_if(buf, end, [](char c) { return c == '.' || c == 'e'; }) == end)
        out += ".0";
}

inline void appendNumber(std::string& out, uint64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

inline void appendNumber(std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

/// Writes `out` to `os` and empties it once it has grown past 64 kB (always
/// when `now`), so the text in hand stays small.
inline void flushText(std::string& out, std::ostream& os, bool now = false) {
    if (!now && out.size() <= (size_t{1} << 16))
        return;
    os.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
}

} // namespace plaquet::tool
