// JSON instances and results; see NestInstance.h.
#include "nesting/core/NestInstance.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace plaquet::nesting {

namespace {

using nlohmann::json;

// These limits bound everything read: kMaxPoints caps one outline, kMaxPieces caps both a single
// count and the summed quantities, kMaxTypes caps every list, and kMaxCoordinate caps every number
// read through number(), including gaps, turns and offsets.
constexpr size_t kMaxPoints = 100000;
constexpr long kMaxPieces = 100000;
constexpr size_t kMaxTypes = 10000;
constexpr double kMaxCoordinate = 1e7;

// Every validation failure is thrown as Bad; readInstance and readResult catch it as
// std::exception together with the library's parse errors, so the message ends up in `error`
// either way.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts any JSON number, integer or not, but rejects NaN, infinity and magnitudes above 1e7, so
// 2e7 fails with "out of range".
double number(const json& j, const char* what) {
    if (!j.is_number())
        throw Bad(std::string(what) + ": not a number");
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
        throw Bad(std::string(what) + ": out of range");
    return v;
}

// Only JSON integers pass: 3.0 stored as a floating-point number is rejected as not whole. The
// range is 0 to 100000, which also bounds quality grades and numeric ids.
long count(const json& j, const char* what) {
    if (!j.is_number_integer() && !j.is_number_unsigned())
        throw Bad(std::string(what) + ": not a whole number");
    const long long v = j.get<long long>();
    if (v < 0 || v > kMaxPieces)
        throw Bad(std::string(what) + ": out of range");
    return static_cast<long>(v);
}

// Needs 3 to 100000 points, each a two-element array. A square sent as five points with the first
// repeated at the end is kept as four.
Ring ring(const json& j, const char* what) {
    if (!j.is_array() || j.size() < 3 || j.size() > kMaxPoints)
        throw Bad(std::string(what) + ": an outline needs 3 to 100000 points");
    Ring r;
    r.reserve(j.size());
    for (const json& p : j) {
        if (!p.is_array() || p.size() != 2)
            throw Bad(std::string(what) + ": a point is [x, y]");
        r.push_back({number(p[0], what), number(p[1], what)});
    }
    // A closing point equal to the first adds nothing.
    if (r.size() > 3 && r.front().x == r.back().x && r.front().y == r.back().y)
        r.pop_back();
    // The area must be exactly zero to fail, so collinear or collapsed outlines are rejected while
    // any tiny nonzero area passes.
    if (std::fabs(signedArea(r)) <= 0)
        throw Bad(std::string(what) + ": an outline without area");
    return r;
}

std::vector<double> turns(const json& j, const char* what) {
    std::vector<double> out;
    // The values are kept as given: no dedupe, no reduction to [0, 360).
    if (!j.is_array() || j.empty() || j.size() > 360)
        throw Bad(std::string(what) + ": 1 to 360 turns");
    for (const json& r : j)
        out.push_back(number(r, what));
    return out;
}

// Fails both when the key is absent and when j is not an object, naming the key in the message.
const json& field(const json& j, const char* key) {
    if (!j.is_object() || !j.contains(key))
        throw Bad(std::string("missing \"") + key + "\"");
    return j.at(key);
}

// A strip instance leaves region and obstacles empty and stores each demand under the left foot
// only.
NestProblem readStrip(const json& j) {
    NestProblem p;
    p.strip = true;
    p.stripHeight = number(field(j, "strip_height"), "strip_height");
    if (p.stripHeight <= 0)
        throw Bad("strip_height: must be positive");
    const json& items = field(j, "items");
    if (!items.is_array() || items.size() > kMaxTypes)
        throw Bad("items: a list of at most 10000");
    long pieces = 0;
    for (const json& it : items) {
        PieceType t;
        const json& id = field(it, "id");
        // A numeric id becomes its decimal text, for example 12 becomes "12"; resultJson turns
        // such all-digit names back into numbers.
        t.name = id.is_string() ? id.get<std::string>() : std::to_string(count(id, "id"));
        t.quantity[kLeft] = static_cast<int>(count(field(it, "demand"), "demand"));
        pieces += t.quantity[kLeft];
        // Without allowed_orientations an item may only lie at 0 degrees, replacing PieceType's
        // default of {0, 180}.
        t.rotations = it.contains("allowed_orientations")
                          ? turns(it.at("allowed_orientations"), "allowed_orientations")
                          : std::vector<double>{0};
        t.outline[kLeft] = ring(field(field(it, "shape"), "data"), "shape");
        p.types.push_back(std::move(t));
    }
    // The total is checked after the loop; at most 10000 items of at most 100000 each cannot
    // overflow a long.
    if (pieces > kMaxPieces)
        throw Bad("too many pieces");
    return p;
}

NestProblem readHide(const json& j) {
    NestProblem p;
    // The gap defaults to 2.0 mm and must lie in [0, 1000].
    p.gap = j.contains("gap_mm") ? number(j.at("gap_mm"), "gap_mm") : 2.0;
    if (p.gap < 0 || p.gap > 1000)
        throw Bad("gap_mm: out of range");
    p.region = ring(field(field(j, "hide"), "outline"), "hide");
    // Defects and hand-placed pieces are both optional and both become plain obstacles, with
    // nothing left to tell them apart.
    for (const char* key : {"defects", "placed"})
        if (j.contains(key)) {
            const json& list = j.at(key);
            if (!list.is_array() || list.size() > kMaxTypes)
                throw Bad(std::string(key) + ": a list of at most 10000");
            for (const json& o : list)
                p.obstacles.push_back(ring(field(o, "outline"), key));
        }
    if (j.contains("quality_zones")) {
        const json& list = j.at("quality_zones");
        if (!list.is_array() || list.size() > kMaxTypes)
            throw Bad("quality_zones: a list of at most 10000");
        for (const json& z : list)
            p.zones.push_back({static_cast<int>(count(field(z, "quality"), "quality")),
                               ring(field(z, "outline"), "quality_zones")});
    }
    const json& remaining = field(j, "remaining");
    if (!remaining.is_array() || remaining.size() > kMaxTypes)
        throw Bad("remaining: a list of at most 10000");
    long pieces = 0;
    for (const json& r : remaining) {
        PieceType t;
        const json& name = field(r, "name");
        if (!name.is_string())
            throw Bad("name: not a text");
        t.name = name.get<std::string>();
        t.outline[kLeft] = ring(field(r, "outline_L"), "outline_L");
        // Without outline_R the right foot is the left outline mirrored and moved back to x >= 0.
        t.outline[kRight] = r.contains("outline_R") ? ring(r.at("outline_R"), "outline_R")
                                                    : mirroredX(t.outline[kLeft]);
        // Without rotations_deg the PieceType default of {0, 180} stays.
        if (r.contains("rotations_deg"))
            t.rotations = turns(r.at("rotations_deg"), "rotations_deg");
        const json& q = field(r, "quantity");
        for (int f = 0; f < 2; ++f) {
            const char* foot = f == 0 ? "L" : "R";
            // A foot missing from quantity counts as 0 copies.
            t.quantity[f] = q.contains(foot) ? static_cast<int>(count(q.at(foot), "quantity")) : 0;
            pieces += t.quantity[f];
        }
        if (r.contains("min_quality"))
            t.minQuality = static_cast<int>(count(r.at("min_quality"), "min_quality"));
        p.types.push_back(std::move(t));
    }
    if (pieces > kMaxPieces)
        throw Bad("too many pieces");
    return p;
}

} // namespace

// The presence of strip_height alone picks the kind; any other object is read as a hide instance.
std::optional<NestProblem> readInstance(std::string_view text, std::string* error) {
    try {
        const json j = json::parse(text);
        if (!j.is_object())
            throw Bad("not a JSON object");
        return j.contains("strip_height") ? readStrip(j) : readHide(j);
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

std::string resultJson(const NestProblem& problem, const FillResult& result,
                       const std::string& solver) {
    json out;
    out["solver"] = solver;
    // Time is rounded to milliseconds, so 1.23456 s is written as 1.235.
    out["time_s"] = std::round(result.seconds * 1000) / 1000;
    json list = json::array();
    for (const Placement& p : result.placements) {
        json e;
        if (problem.strip) {
            const std::string& name = problem.types[p.type].name;
            // Only a nonempty, all-digit name is written back as a JSON number, so a strip id read
            // as 12 comes out as 12 again.
            const bool numeric = !name.empty() && name.find_first_not_of("0123456789") == name.npos;
            e["id"] = numeric ? json(std::stol(name)) : json(name);
        } else {
            e["name"] = problem.types[p.type].name;
            e["foot"] = p.foot == kLeft ? "L" : "R";
        }
        e["rotation_deg"] = p.rotation;
        e["dx"] = p.dx;
        e["dy"] = p.dy;
        list.push_back(std::move(e));
    }
    if (problem.strip) {
        out["length"] = result.length;
        // Density and utilisation are placedArea / freeArea, or 0 when freeArea is not positive.
        out["density"] = result.freeArea > 0 ? result.placedArea / result.freeArea : 0.0;
    } else {
        out["placed_pieces"] = result.placedPieces;
        out["utilisation_free"] = result.freeArea > 0 ? result.placedArea / result.freeArea : 0.0;
    }
    out["placements"] = std::move(list);
    // The output is indented with one space per level.
    return out.dump(1);
}

// Matches each entry to a type by name: strip results by "id", hide results by "name". Nothing
// here checks that the placements are valid.
std::optional<std::vector<Placement>> readResult(const NestProblem& problem, std::string_view text,
                                                 std::string* error) {
    try {
        const json j = json::parse(text);
        const json& list = field(j, "placements");
        if (!list.is_array() || list.size() > static_cast<size_t>(kMaxPieces))
            throw Bad("placements: a list");
        std::vector<Placement> out;
        for (const json& e : list) {
            Placement p;
            const json& key = problem.strip ? field(e, "id") : field(e, "name");
            const std::string name =
                key.is_string() ? key.get<std::string>() : std::to_string(count(key, "id"));
            p.type = -1;
            // The scan has no early exit, so on duplicate names the last matching type wins.
            for (size_t t = 0; t < problem.types.size(); ++t)
                if (problem.types[t].name == name)
                    p.type = static_cast<int>(t);
            if (p.type < 0)
                throw Bad("unknown piece " + name);
            if (!problem.strip) {
                const json& foot = field(e, "foot");
                // Anything other than the string "R", including a non-string value, counts as the
                // left foot.
                p.foot = foot.is_string() && foot.get<std::string>() == "R" ? kRight : kLeft;
            }
            p.rotation =
                e.contains("rotation_deg") ? number(e.at("rotation_deg"), "rotation_deg") : 0.0;
            p.dx = number(field(e, "dx"), "dx");
            p.dy = number(field(e, "dy"), "dy");
            out.push_back(p);
        }
        return out;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

} // namespace plaquet::nesting
