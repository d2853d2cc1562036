// plaquet-tool layout SCRIPT.json [--outlines]: replays a scripted layout
// session on the headless engine and prints the final state as JSON.
#include "Verb.h"

#include "settings/Settings.h"
#include "io/core/DrawingReaders.h"
#include "io/core/FontTextOutliner.h"
#include "io/core/ImportPipeline.h"
#include "io/core/ProjectFile.h"
#include "io/core/ProjectPath.h"
#include "model/Project.h"
#include "model/RingOperations.h"
#include "platform/TextCodec.h"
#include "workspace/core/CanvasView.h"
#include "workspace/core/LayoutWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace plaquet::tool {

namespace {

using json = nlohmann::json;

// Used only to turn the rotate action's degrees into radians.
constexpr double kPi = 3.14159265358979323846;

// Rejects non-numbers, NaN and infinity. Integer JSON values are accepted and widened to double.
double number(const json& v, const std::string& what) {
    if (!v.is_number())
        throw ToolError(what + ": a number is expected");
    const double d = v.get<double>();
    if (!std::isfinite(d))
        throw ToolError(what + ": not a finite number");
    return d;
}

// Needs a JSON integer that fits in int. 3.0 is rejected because JSON stores it as a floating
// value, and 2147483648 fails the range check.
int integer(const json& v, const std::string& what) {
    if (!v.is_number_integer())
        throw ToolError(what + ": an integer is expected");
    const auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        throw ToolError(what + ": out of range");
    return static_cast<int>(i);
}

// Needs an array of exactly two finite numbers. The same helper also reads [width, height] pairs
// and [left, right] count pairs.
std::pair<double, double> point(const json& v, const std::string& what) {
    if (!v.is_array() || v.size() != 2)
        throw ToolError(what + ": a point [x, y] is expected");
    return {number(v[0], what), number(v[1], what)};
}

// A contour from [[x, y], ...]: closed lines through the points.
ContourNode contourFrom(const json& pts, const std::string& what) {
    if (!pts.is_array() || pts.size() < 3)
        throw ToolError(what + ": at least three points [x, y] are expected");
    ContourNode c;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The modulo closes the ring. With four points, i = 3 pairs with point 0, so n points make
        // n segments.
        const auto a = point(pts[i], what), b = point(pts[(i + 1) % pts.size()], what);
        c.segments.push_back(SegmentNode::line(a.first, a.second, b.first, b.second));
    }
    // Always closed, whatever the points; the first and last points are not compared.
    c.setClosed(1);
    return c;
}

// A synthetic drawing: {"path": ..., "pieces": [{"name", "size", "outline" or
// "rect", "inner", "planned", "completed", "foot_mode", "hidden"}]}.
DrawingRecord drawingFrom(const json& d, size_t index) {
    const std::string where = "drawings[" + std::to_string(index) + "]";
    if (!d.is_object() || !d.contains("pieces") || !d["pieces"].is_array())
        throw ToolError(where + ": an object with \"pieces\" is expected");
    DrawingRecord rec;
    // The path defaults to "synthetic", and the name to "piece".
    rec.setPath(d.value("path", std::string("synthetic")));
    for (size_t i = 0; i < d["pieces"].size(); ++i) {
        const json& p = d["pieces"][i];
        const std::string pw = where + ".pieces[" + std::to_string(i) + "]";
        if (!p.is_object())
            throw ToolError(pw + ": an object is expected");
        LayerNode layer;
        // Every synthetic piece has one layer with ordinal 1. Its first contour is the outline,
        // followed by any inner contours in the order given.
        layer.setOrdinal(1);
        if (p.contains("rect")) {
            // "rect" [w, h] becomes the corners (0,0), (w,0), (w,h), (0,h). It is checked first,
            // so it wins when "outline" is also present.
            const auto [w, h] = point(p["rect"], pw + ".rect");
            if (!(w > 0 && h > 0))
                throw ToolError(pw + ".rect: width and height must be positive");
            layer.contours.push_back(contourFrom(json{{0, 0}, {w, 0}, {w, h}, {0, h}}, pw));
        } else if (p.contains("outline")) {
            layer.contours.push_back(contourFrom(p["outline"], pw + ".outline"));
        } else {
            throw ToolError(pw + ": \"outline\" or \"rect\" is expected");
        }
        if (p.contains("inner")) {
            if (!p["inner"].is_array())
                throw ToolError(pw + ".inner: a list of contours is expected");
            for (const json& c : p["inner"])
                layer.contours.push_back(contourFrom(c, pw + ".inner"));
        }
        PieceNode piece;
        piece.setName(p.value("name", std::string("piece")));
        piece.layers.push_back(layer);
        // Pieces of a drawing start at their own box's minimum corner.
        const Bounds b = pieceBounds(piece);
        // Factors of 1 leave the size unchanged, so this only shifts the piece. An outline
        // spanning x 5..15 ends up at 0..10.
        scaleOffset(piece.layers, 1, 1, -b.minX, -b.minY);
        pieceBounds(piece);
        rec.pieces.push_back(piece);

        // Size defaults to "10". planned and completed are [left, right] pairs, cast to int32_t by
        // truncation, so 2.7 becomes 2.
        PieceCount count = PieceCount::withDefaults(p.value("name", std::string("piece")),
                                                    p.value("size", std::string("10")));
        if (p.contains("planned")) {
            const auto [l, r] = point(p["planned"], pw + ".planned");
            count.setLeftPlanned(static_cast<int32_t>(l));
            count.setRightPlanned(static_cast<int32_t>(r));
        }
        if (p.contains("completed")) {
            const auto [l, r] = point(p["completed"], pw + ".completed");
            count.setLeftCompleted(static_cast<int32_t>(l));
            count.setRightCompleted(static_cast<int32_t>(r));
        }
        if (p.contains("foot_mode"))
            count.setFootMode(integer(p["foot_mode"], pw + ".foot_mode"));
        if (p.contains("hidden"))
            count.setHidden(integer(p["hidden"], pw + ".hidden"));
        rec.counts.push_back(count);
    }
    // Runs once, after every piece and count has been pushed.
    rec.rebuildWorkingPieces();
    return rec;
}

// Any layout_cfg.ini keys: written under every section of the settings
// file (each key belongs to one), then read by the settings store.
Settings settingsFrom(const json& s) {
    // A null value (the script has no "settings") gives a default Settings with no temporary file.
    Settings settings;
    if (s.is_null())
        return settings;
    if (!s.is_object())
        throw ToolError("settings: an object of layout_cfg.ini keys is expected");
    std::ostringstream ini;
    for (const char* section : {"layout_set", "mark_size", "import_set", "other_set", "prj_type"}) {
        ini << "[" << section << "]\n";
        // Strings are written raw and other values as their JSON text. {"layout_dis": 5} becomes
        // "layout_dis=5" and true becomes "true".
        for (const auto& [key, value] : s.items())
            ini << key << "=" << (value.is_string() ? value.get<std::string>() : value.dump())
                << "\n";
    }
    // mkstemp replaces the X's with a unique name and opens the file. The file is removed whether
    // or not the write succeeded, and it is loaded only after a complete write.
    char path[] = "/tmp/plaquet-layout-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        throw ToolError("cannot create a temporary settings file");
    const std::string text = ini.str();
    // A single write call; a short write counts as failure.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (written)
        settings.load(path);
    std::remove(path);
    if (!written)
        throw ToolError("cannot write a temporary settings file");
    return settings;
}

// Lists each contour as the start points of its segments. It skips contours with mark 1.0, with
// fewer than two segments, or whose last end lies more than 1 from the first start by |dx| + |dy|.
// For example, a gap of 0.6 in x and 0.5 in y sums to 1.1 and is skipped.
json outlinesOf(const PieceNode& piece) {
    json out = json::array();
    for (const auto& layer : piece.layers)
        for (const auto& c : layer.contours) {
            const auto& segs = c.segments;
            if (c.mark() == 1.0 || segs.size() < 2)
                continue;
            if (std::fabs(segs.back().x1() - segs.front().x0()) +
                    std::fabs(segs.back().y1() - segs.front().y0()) >
                1.0)
                continue;
            json pts = json::array();
            for (const auto& s : segs)
                pts.push_back({s.x0(), s.y0()});
            out.push_back(pts);
        }
    return out;
}

int layout(const std::vector<std::string>& args) {
    std::string scriptPath;
    bool withOutlines = false;
    // The first non-flag argument is the script. Any further argument is a usage error.
    for (const auto& a : args) {
        if (a == "--outlines")
            withOutlines = true;
        else if (scriptPath.empty())
            scriptPath = a;
        else
            throw ToolError("usage: plaquet-tool layout SCRIPT.json [--outlines]");
    }
    if (scriptPath.empty())
        throw ToolError("usage: plaquet-tool layout SCRIPT.json [--outlines]");
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in)
        throw ToolError("cannot open " + scriptPath);
    json script;
    try {
        script = json::parse(in);
    } catch (const json::parse_error& e) {
        throw ToolError(scriptPath + ": not valid JSON: " + e.what());
    }
    if (!script.is_object())
        throw ToolError(scriptPath + ": a JSON object is expected");

    // A script without "settings" gets the defaults. The fields copied into options turn nonzero
    // integers into true.
    const Settings settings = settingsFrom(script.value("settings", json()));
    LayoutOptions options;
    options.layoutDis = settings.layout_dis;
    options.autoLeftRight = settings.auto_leftright != 0;
    options.flagExport = settings.flag_export != 0;
    options.rotateAng1 = settings.rotate_ang1;
    options.rotateAng2 = settings.rotate_ang2;
    // Without "machine", the LayoutOptions defaults keep the work area.
    if (script.contains("machine")) {
        const auto [w, h] = point(script["machine"], "machine");
        if (!(w > 0 && h > 0))
            throw ToolError("machine: width and height must be positive");
        options.machineWidth = w;
        options.machineHeight = h;
    }
    CanvasView view;
    // Defaults to 1.0 mm per pixel. number() has already rejected NaN, so only zero or negative
    // values reach this check.
    view.mmPerPixel =
        script.contains("mm_per_pixel") ? number(script["mm_per_pixel"], "mm_per_pixel") : 1.0;
    if (!(view.mmPerPixel > 0))
        throw ToolError("mm_per_pixel: must be positive");

    Project project;
    // Drawings are appended in a fixed order: those in the project file first, then the imported
    // "drawing" files, then the synthetic "drawings". Indices in "take" follow that order.
    if (script.contains("project")) {
        const std::string path = script["project"].get<std::string>();
        const std::string error =
            readProjectFile(path, isScrambledProjectPath(path, settings.type), project);
        if (!error.empty())
            throw ToolError(path + ": " + error);
    }
    if (script.contains("drawing")) {
        // Drawing files through the window's import, with the script's settings.
        const json& d = script["drawing"];
        std::vector<std::string> files;
        if (d.is_string())
            files.push_back(d.get<std::string>());
        else if (d.is_array() && std::all_of(d.begin(), d.end(),
                                             [](const json& f) { return f.is_string(); }))
            for (const auto& f : d)
                files.push_back(f.get<std::string>());
        else
            throw ToolError("drawing: a file name or a list of file names is expected");
        // Set just before the imports, as the import verb does.
        setNarrowCodePage(settings.ansi_code_page);
        for (const std::string& file : files) {
            std::string error;
            auto record = importDrawing(DrawingReaders::standard(), file, settings,
                                        fontTextOutliner(), error);
            if (!record)
                throw ToolError("drawing: " + error);
            project.drawings.push_back(std::move(*record));
        }
    }
    if (script.contains("drawings")) {
        if (!script["drawings"].is_array())
            throw ToolError("drawings: a list is expected");
        for (size_t i = 0; i < script["drawings"].size(); ++i)
            project.drawings.push_back(drawingFrom(script["drawings"][i], i));
    }
    // The workspace starts with nothing selected, even if the project file stored a selection.
    project.selection.clear();

    LayoutWorkspace ws(project, view, options);
    // The workspace reads this counter instead of real time, and each action advances it by
    // exactly one, so replays repeat exactly.
    int64_t clock = 1000000000;
    ws.setClock([&clock] { return clock; });
    // Millimetres are divided by mmPerPixel and rounded. At 0.5 mm per pixel, 10.3 mm becomes 20.6
    // and then 21. Results of 1e9 pixels or more throw, which keeps the int cast in range.
    auto px = [&](std::pair<double, double> mm) {
        auto one = [&](double v) {
            const double p = std::round(v / view.mmPerPixel);
            if (!(std::fabs(p) < 1e9))
                throw ToolError("a point lies too far out for the view");
            return static_cast<int>(p);
        };
        return PointPx{one(mm.first), one(mm.second)};
    };

    json drops = json::array();
    json messages = json::array();
    const json actions = script.value("actions", json::array());
    if (!actions.is_array())
        throw ToolError("actions: a list is expected");
    for (size_t i = 0; i < actions.size(); ++i) {
        const json& a = actions[i];
        const std::string where = "actions[" + std::to_string(i) + "]";
        // Keys are tested in the order of this chain. Only the first one that matches is acted on,
        // and any other keys in the object are ignored.
        if (!a.is_object() || a.empty())
            throw ToolError(where + ": an object with one action is expected");
        ++clock;
        if (a.contains("take")) {
            // Both indices must be integers and takePiece must accept them; anything else throws.
            const auto t = a["take"];
            if (!t.is_array() || t.size() != 2 ||
                !ws.takePiece(integer(t[0], where), integer(t[1], where)))
                throw ToolError(where + ": take needs [drawing, piece] of an existing piece");
        } else if (a.contains("drop")) {
            // The pointer is moved to from, which defaults to to, then pressed, moved to to and
            // released. A group move succeeds when the mode leaves MovingGroup; otherwise the drop
            // succeeds when a placement was added.
            const PointPx to = px(point(a["drop"], where + ".drop"));
            const PointPx from = a.contains("from") ? px(point(a["from"], where + ".from")) : to;
            const bool grouped = ws.canvasMode() == CanvasMode::MovingGroup;
            const size_t before = project.placed.size();
            ws.mouseMove(from);
            ws.leftDown(from);
            ws.mouseMove(to);
            ws.leftUp(to);
            drops.push_back(grouped ? ws.canvasMode() != CanvasMode::MovingGroup
                                    : project.placed.size() > before);
        } else if (a.contains("move")) {
            ws.mouseMove(px(point(a["move"], where + ".move")));
        } else if (a.contains("rotate")) {
            // Converts degrees to radians: 90 becomes pi/2.
            ws.rotate(number(a["rotate"], where + ".rotate") * kPi / 180);
        } else if (a.contains("mirror")) {
            const std::string m = a["mirror"].is_string() ? a["mirror"].get<std::string>() : "";
            if (m != "x" && m != "y")
                throw ToolError(where + ".mirror: \"x\" or \"y\" is expected");
            ws.mirror(m == "x");
        } else if (a.contains("foot")) {
            const int foot = integer(a["foot"], where + ".foot");
            if (foot != 1 && foot != 2)
                throw ToolError(where + ".foot: 1 or 2 is expected");
            const auto& d = project.drawings;
            const int cd = ws.currentDrawing(), cp = ws.currentPiece();
            // hasCurrentPiece is checked first, so cd and cp are used to index only when it holds.
            // The piece is mirrored as "x" only when its foot mode differs and switchFoot
            // succeeds.
            if (ws.hasCurrentPiece() && d[cd].counts[cp].footMode() != foot && ws.switchFoot())
                ws.mirror(true);
        } else if (a.contains("remove") || a.contains("right")) {
            // "remove" and "right" are the same right click at the given point.
            const PointPx p = px(point(a.contains("remove") ? a["remove"] : a["right"], where));
            ws.rightDown(p);
            ws.rightUp(p);
        } else if (a.contains("right_double")) {
            const PointPx p = px(point(a["right_double"], where));
            ws.rightDoubleClick(p);
            // Only "yes" answers affirmatively; a missing answer counts as "no".
            ws.answerClearLayout(a.value("answer", std::string("no")) == "yes");
        } else if (a.contains("middle")) {
            const PointPx p = px(point(a["middle"], where));
            ws.middleDown(p);
            ws.middleUp(p);
        } else if (a.contains("band")) {
            const json& b = a["band"];
            if (!b.is_array() || b.size() != 2)
                throw ToolError(where + ".band: [[x0, y0], [x1, y1]] is expected");
            // Uses the same press-move-release sequence as drop, but records nothing in drops.
            const PointPx p0 = px(point(b[0], where)), p1 = px(point(b[1], where));
            ws.mouseMove(p0);
            ws.leftDown(p0);
            ws.mouseMove(p1);
            ws.leftUp(p1);
        } else if (a.contains("menu")) {
            const std::string m = a["menu"].is_string() ? a["menu"].get<std::string>() : "";
            // "at" moves the pointer first, so the command acts at that point.
            if (a.contains("at"))
                ws.mouseMove(px(point(a["at"], where + ".at")));
            if (m == "replace")
                ws.command(CanvasCommand::Replace);
            else if (m == "copy")
                ws.command(CanvasCommand::Copy);
            else if (m == "delete")
                ws.command(CanvasCommand::Delete);
            else
                throw ToolError(where + ".menu: \"replace\", \"copy\" or \"delete\" is expected");
        } else if (a.contains("undo")) {
            ws.undo();
        } else if (a.contains("clear")) {
            // Asked and answered Yes at a point outside every piece.
            Bounds all;
            // The point is 10 mm left of and above the union of all placed boxes, or the origin if
            // nothing is placed.
            for (const auto& p : project.placed) {
                all.add(p.record.minX(), p.record.minY());
                all.add(p.record.maxX(), p.record.maxY());
            }
            const PointPx p =
                px({all.empty ? 0.0 : all.minX - 10, all.empty ? 0.0 : all.minY - 10});
            ws.rightDoubleClick(p);
            ws.answerClearLayout(true);
        } else if (a.contains("key")) {
            const std::string k = a["key"].is_string() ? a["key"].get<std::string>() : "";
            // "ctrl+z" holds Control around the z press and release. Without the prefix, the whole
            // string is looked up.
            const bool ctrl = k.rfind("ctrl+", 0) == 0;
            const std::string name = ctrl ? k.substr(5) : k;
            static const std::map<std::string, WorkspaceKey> keys = {
                {"space", WorkspaceKey::Space}, {"left", WorkspaceKey::Left},
                {"right", WorkspaceKey::Right}, {"up", WorkspaceKey::Up},
                {"down", WorkspaceKey::Down},   {"z", WorkspaceKey::Z}};
            auto it = keys.find(name);
            if (it == keys.end())
                throw ToolError(where + ".key: unknown key \"" + k + "\"");
            if (ctrl)
                ws.keyDown(WorkspaceKey::Control);
            ws.keyDown(it->second);
            ws.keyUp(it->second);
            if (ctrl)
                ws.keyUp(WorkspaceKey::Control);
        } else {
            // The error names the object's first key.
            throw ToolError(where + ": unknown action " + a.begin().key());
        }
        // Requests are collected after every action. A zero id adds no message; each message
        // records the action's index.
        const WorkspaceRequests r = ws.takeRequests();
        if (r.overlayTextId)
            messages.push_back({{"action", i}, {"overlay", r.overlayTextId}});
        if (r.messageBoxTextId)
            messages.push_back({{"action", i}, {"message_box", r.messageBoxTextId}});
    }

    nlohmann::ordered_json out;
    out["drops"] = drops;
    nlohmann::ordered_json placed = nlohmann::ordered_json::array();
    for (const auto& p : project.placed) {
        nlohmann::ordered_json e;
        e["drawing"] = p.record.drawingIndex();
        e["piece"] = p.record.pieceIndex();
        e["foot"] = p.record.foot();
        e["box"] = {p.record.minX(), p.record.minY(), p.record.maxX(), p.record.maxY()};
        if (withOutlines)
            e["outlines"] = outlinesOf(p.working);
        placed.push_back(e);
    }
    out["placed"] = placed;
    json counts = json::array();
    for (const auto& d : project.drawings) {
        json per = json::array();
        // Each piece gives [left planned, left completed, right planned, right completed, foot
        // mode], grouped per drawing in project order.
        for (const auto& c : d.counts)
            per.push_back({c.leftPlanned(), c.leftCompleted(), c.rightPlanned(), c.rightCompleted(),
                           c.footMode()});
        counts.push_back(per);
    }
    out["counts"] = counts;
    out["mode"] = static_cast<int>(ws.canvasMode());
    out["selection"] = ws.selection();
    out["messages"] = messages;
    // Unlike the import verb, this dump has no replace handler for invalid UTF-8.
    std::cout << out.dump(2) << "\n";
    return 0;
}

RegisterVerb reg("layout", "layout SCRIPT.json [--outlines]", layout);

} // namespace
} // namespace plaquet::tool
