// Section by section, entity by entity. Each entity's groups are gathered in a
// reusable scratch record and then packed into an EntityRecord and the number
// pool; strings are decoded as they are stored.
//
// Pool layout per entity type:
//   LINE        x1 y1 z1 x2 y2 z2
//   ARC         cx cy cz r startDeg endDeg            (object coordinates)
//   CIRCLE      cx cy cz r                            (object coordinates)
//   ELLIPSE     cx cy cz mx my mz ratio t0 t1          (world coordinates)
//   LWPOLYLINE  x y bulge per vertex                  (object coordinates; the
//               elevation, group 38, in EntityRecord::elevation)
//   POLYLINE    x y bulge per vertex, 2D (object coordinates; the elevation,
//               the z of the POLYLINE or else of its first vertex, in
//               EntityRecord::elevation); x y z per vertex, 3D (world
//               coordinates); flags = polyline flags
//   SPLINE      degree nKnots nControl nFit hasT0 t0x t0y hasT1 t1x t1y
//               knots... (x y z w) per control point... (x y z) per fit point...
//   TEXT/ATTRIB/ATTDEF  x y x2 y2 height rotDeg widthFactor obliqueDeg halign valign
//               generationFlags hasSecondPoint cz
//   MTEXT       x y height rotDeg dirX dirY hasDir attachment width lineSpacing z dirZ
//               (world coordinates)
//   INSERT      x y sx sy rotDeg columns rows columnSpacing rowSpacing cz sz
#include "DxfParser.h"

#include "libs/curvemath/DrawingLimits.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace plaquet::dxf {

namespace {

std::string upperKey(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool entityTypeOf(std::string_view name, EntityType& type) {
    struct Entry {
        std::string_view name;
        EntityType type;
    };
    static constexpr Entry table[] = {
        {"LINE", EntityType::Line},
        {"ARC", EntityType::Arc},
        {"CIRCLE", EntityType::Circle},
        {"ELLIPSE", EntityType::Ellipse},
        {"LWPOLYLINE", EntityType::LwPolyline},
        {"POLYLINE", EntityType::Polyline},
        {"SPLINE", EntityType::Spline},
        {"TEXT", EntityType::Text},
        {"MTEXT", EntityType::MText},
        {"ATTRIB", EntityType::Attrib},
        {"ATTDEF", EntityType::AttDef},
        {"INSERT", EntityType::Insert},
    };
    for (const auto& e : table)
        if (e.name == name) {
            type = e.type;
            return true;
        }
    return false;
}

} // namespace

uint32_t DxfDocument::layerFor(std::string_view name) {
    std::string key = upperKey(name);
    auto it = layerIndex.find(key);
    if (it != layerIndex.end())
        return it->second;
    uint32_t index = static_cast<uint32_t>(layers.size());
    layers.push_back(LayerRecord{std::string(name), 7, -1, true});
    layerIndex.emplace(std::move(key), index);
    return index;
}

struct DxfParser::Scratch {
    EntityType type = EntityType::Line;
    std::string_view layer;
    int aci = 256;
    int32_t trueColor = -1;
    Vec3 ext;
    bool paperSpace = false;
    bool embedded = false; // past "101 Embedded Object": the rest describes another object
    double px[10] = {}, py[10] = {}, pz[10] = {};
    bool hasP[10] = {}, hasZ[10] = {};
    double real[20] = {}; // groups 40..59
    bool hasReal[20] = {};
    int64_t ints[10] = {}; // groups 70..79
    bool hasInt[10] = {};
    int64_t count66 = 0;
    std::string_view text1, text2;
    std::vector<std::string_view> text3;
    // Lists of multi-valued entities. Polyline vertices (x y bulge) go
    // straight into the document's pool from `vertsFirst` on: a polyline of
    // millions of vertices is held once, not in a scratch list and again in
    // the pool.
    std::vector<double>* pool = nullptr;
    size_t vertsFirst = 0;
    bool hasVerts() const { return pool->size() > vertsFirst; }
    std::vector<double> knots, weights;
    struct Point3 {
        double x = 0, y = 0, z = 0;
    };
    std::vector<Point3> control, fit;

    void reset(EntityType t) {
        type = t;
        layer = {};
        aci = 256;
        trueColor = -1;
        ext = Vec3{};
        paperSpace = false;
        embedded = false;
        std::fill(std::begin(hasP), std::end(hasP), false);
        std::fill(std::begin(hasZ), std::end(hasZ), false);
        std::fill(std::begin(px), std::end(px), 0.0);
        std::fill(std::begin(py), std::end(py), 0.0);
        std::fill(std::begin(pz), std::end(pz), 0.0);
        std::fill(std::begin(hasReal), std::end(hasReal), false);
        std::fill(std::begin(real), std::end(real), 0.0);
        std::fill(std::begin(hasInt), std::end(hasInt), false);
        std::fill(std::begin(ints), std::end(ints), 0);
        count66 = 0;
        text1 = text2 = {};
        text3.clear();
        knots.clear();
        weights.clear();
        control.clear();
        fit.clear();
    }
    double r(int code, double fallback) const {
        return hasReal[code - 40] ? real[code - 40] : fallback;
    }
    int64_t i(int code, int64_t fallback) const {
        return hasInt[code - 70] ? ints[code - 70] : fallback;
    }
};

DxfParser::DxfParser(std::string fallbackEncoding) : mDecoder(std::move(fallbackEncoding)) {}

uint32_t DxfParser::addString(std::string s) {
    mDoc->strings.push_back(std::move(s));
    return static_cast<uint32_t>(mDoc->strings.size() - 1);
}

bool DxfParser::failPointLimit() {
    mReader->failHere("the drawing holds more than " + std::to_string(mPointLimit) +
                      " points, more than a drawing may have");
    return false;
}

void DxfParser::noteSkipped(std::string_view type) {
    ++(mBlockSkipped ? *mBlockSkipped : mDoc->skipped)[std::string(type)];
}

bool DxfParser::parse(std::string_view data, DxfDocument& doc) {
    DxfGroupReader reader(data);
    mReader = &reader;
    mData = data;
    mDoc = &doc;
    mError.clear();
    // Rough sizes from the file size, so the big arrays seldom move.
    doc.pool.reserve(data.size() / 24);
    doc.modelEntities.reserve(data.size() / 160);
    DxfGroup g;
    bool sawAnything = false;
    std::string lastSection;
    while (reader.next(g)) {
        sawAnything = true;
        if (g.code != 0)
            continue; // stray groups between sections
        if (g.is("SECTION")) {
            if (!reader.next(g))
                break;
            if (g.code != 2) {
                reader.pushBack();
                continue;
            }
            std::string name = upperKey(g.text);
            lastSection = name;
            if (name == "HEADER")
                parseHeader();
            else if (name == "TABLES")
                parseTables();
            else if (name == "BLOCKS")
                parseBlocks();
            else if (name == "ENTITIES")
                parseEntities(doc.modelEntities, false);
            else
                skipSection();
        } else if (g.is("EOF")) {
            break;
        } else {
            EntityType t;
            if (entityTypeOf(g.text, t)) {
                // Entities without a section around them: read them as model space.
                reader.pushBack();
                parseEntities(doc.modelEntities, false);
            }
        }
    }
    if (!reader.error().empty()) {
        mError = reader.error();
        return false;
    }
    if (!sawAnything) {
        mError = "the file is empty";
        return false;
    }
    // A file that opened a section must close it: one that stops inside a
    // section lost its end, and what it held there cannot be trusted whole.
    if (!lastSection.empty() && reader.lastMarker() != "ENDSEC" && reader.lastMarker() != "EOF") {
        mError = "the file is truncated: it ends inside the " + escapeBytes(lastSection, 40) +
                 " section (no ENDSEC, no EOF)";
        return false;
    }
    return true;
}

void DxfParser::skipSection() {
    DxfGroup g;
    while (mReader->next(g))
        if (g.code == 0 && (g.is("ENDSEC") || g.is("EOF"))) {
            if (g.is("EOF"))
                mReader->pushBack();
            return;
        }
}

void DxfParser::parseHeader() {
    DxfGroup g;
    std::string var;
    while (mReader->next(g)) {
        if (g.code == 0) {
            if (!g.is("ENDSEC"))
                mReader->pushBack();
            return;
        }
        if (g.code == 9) {
            var = upperKey(g.text);
            continue;
        }
        if (var == "$ACADVER" && g.code == 1) {
            mDoc->version = upperKey(g.text);
            mDecoder.setVersion(mDoc->version);
        } else if (var == "$DWGCODEPAGE" && g.code == 3) {
            mDoc->codePage = std::string(g.text);
            mDecoder.setCodePage(g.text);
            // Many writers put ANSI_1252 in every header whatever the texts
            // hold; Chinese drawings then hold their names in the system's
            // narrow code page, where they read right. When every non-ASCII
            // text decodes cleanly there, that is what the file holds.
            const std::string narrow = narrowCodePage();
            if (upperKey(g.text) == "ANSI_1252" && !mReader->isBinary() &&
                mDecoder.encoding() != "UTF-8" && !narrow.empty() && upperKey(narrow) != "CP1252" &&
                DxfTextDecoder::everyNonAsciiLineDecodes(mData, narrow.c_str())) {
                mDecoder.setEncoding(narrow);
                mDoc->warnings.push_back("$DWGCODEPAGE says ANSI_1252, but every text reads as " +
                                         narrow + ": read as " + narrow);
            }
        } else if (var == "$INSUNITS" && g.code == 70) {
            mDoc->insUnits = static_cast<int>(g.toInt(-1));
        }
    }
}

bool DxfParser::nextRecord(std::string_view type) {
    DxfGroup g;
    while (mReader->next(g)) {
        if (g.code != 0)
            continue;
        if (g.is("ENDSEC"))
            return false;
        if (g.is("EOF")) {
            mReader->pushBack();
            return false;
        }
        if (g.is(type))
            return true;
    }
    return false;
}

void DxfParser::parseTables() {
    DxfGroup g;
    while (nextRecord("LAYER")) {
        std::string_view name;
        int aci = 7;
        int flags = 0;
        int32_t trueColor = -1;
        while (mReader->next(g)) {
            if (g.code == 0) {
                mReader->pushBack();
                break;
            }
            switch (g.code) {
            case 2:
                name = g.text;
                break;
            case 62:
                aci = static_cast<int>(g.toInt(7));
                break;
            case 70:
                flags = static_cast<int>(g.toInt(0));
                break;
            case 420:
                trueColor = static_cast<int32_t>(g.toInt(0) & 0xFFFFFF);
                break;
            default:
                break;
            }
        }
        uint32_t index = mDoc->layerFor(name);
        LayerRecord& layer = mDoc->layers[index];
        layer.aci = aci == 0 ? 7 : std::abs(aci);
        layer.trueColor = trueColor;
        layer.visible = aci >= 0 && (flags & 1) == 0;
    }
}

void DxfParser::parseBlocks() {
    DxfGroup g;
    while (nextRecord("BLOCK")) {
        BlockRecord block;
        std::string_view name, name3;
        int flags = 0;
        while (mReader->next(g)) {
            if (g.code == 0) {
                mReader->pushBack();
                break;
            }
            if (g.code == 2)
                name = g.text;
            else if (g.code == 3)
                name3 = g.text;
            else if (g.code == 10)
                block.base.x = g.toDouble();
            else if (g.code == 20)
                block.base.y = g.toDouble();
            else if (g.code == 30)
                block.baseZ = g.toDouble();
            else if (g.code == 70)
                flags = static_cast<int>(g.toInt(0));
        }
        if (name.empty())
            name = name3;
        block.name = mDecoder.decode(name);
        block.external = (flags & 4) != 0;
        block.begin = static_cast<uint32_t>(mDoc->blockEntities.size());
        // What a block cannot draw counts only where the block is inserted.
        mBlockSkipped = &block.skipped;
        parseEntities(mDoc->blockEntities, true);
        mBlockSkipped = nullptr;
        block.end = static_cast<uint32_t>(mDoc->blockEntities.size());
        std::string key = upperKey(name);
        auto it = mDoc->blockIndex.find(key);
        if (it != mDoc->blockIndex.end()) {
            mDoc->warnings.push_back("block \"" + block.name +
                                     "\" is defined twice; the last definition is used");
            mDoc->blocks[it->second] = std::move(block);
        } else {
            mDoc->blockIndex.emplace(std::move(key), static_cast<uint32_t>(mDoc->blocks.size()));
            mDoc->blocks.push_back(std::move(block));
        }
    }
}

void DxfParser::parseEntities(std::vector<EntityRecord>& out, bool inBlock) {
    DxfGroup g;
    while (mReader->next(g)) {
        if (g.code != 0)
            continue;
        if (g.is("ENDSEC")) {
            if (inBlock)
                mReader->pushBack(); // a block without ENDBLK: let the blocks loop end
            return;
        }
        if (g.is("EOF") || (inBlock && g.is("BLOCK"))) {
            mReader->pushBack();
            return;
        }
        if (g.is("ENDBLK")) {
            if (inBlock)
                return;
            continue;
        }
        std::string_view type = g.text;
        readEntity(type, out, inBlock);
    }
}

bool DxfParser::readGroups(Scratch& s) {
    DxfGroup g;
    const bool isLw = s.type == EntityType::LwPolyline;
    const bool isSpline = s.type == EntityType::Spline;
    while (mReader->next(g)) {
        const int code = g.code;
        if (code == 0) {
            mReader->pushBack();
            return true;
        }
        if (code == 101) {
            s.embedded = true;
            continue;
        }
        if (s.embedded)
            continue;
        if (code == 8) {
            s.layer = g.text;
        } else if (code == 62) {
            s.aci = static_cast<int>(g.toInt(256));
        } else if (code == 420) {
            s.trueColor = static_cast<int32_t>(g.toInt(0) & 0xFFFFFF);
        } else if (code == 67) {
            s.paperSpace = g.toInt(0) == 1;
        } else if (code == 66) {
            s.count66 = g.toInt(0);
        } else if (code == 210) {
            s.ext.x = g.toDouble();
        } else if (code == 220) {
            s.ext.y = g.toDouble();
        } else if (code == 230) {
            s.ext.z = g.toDouble(1);
        } else if (code == 1) {
            s.text1 = g.text;
        } else if (code == 2) {
            s.text2 = g.text;
        } else if (code == 3) {
            s.text3.push_back(g.text);
        } else if (isLw && code == 10) {
            if (!countPoints(1))
                return false;
            s.pool->push_back(g.toDouble());
            s.pool->push_back(0);
            s.pool->push_back(0);
        } else if (isLw && code == 20) {
            if (s.hasVerts())
                (*s.pool)[s.pool->size() - 2] = g.toDouble();
        } else if (isLw && code == 42) {
            if (s.hasVerts())
                s.pool->back() = g.toDouble();
        } else if (isSpline && code == 40) {
            s.knots.push_back(g.toDouble());
        } else if (isSpline && code == 41) {
            s.weights.push_back(g.toDouble(1));
        } else if (isSpline && code == 10) {
            if (!countPoints(1))
                return false;
            s.control.push_back({g.toDouble(), 0, 0});
        } else if (isSpline && code == 20) {
            if (!s.control.empty())
                s.control.back().y = g.toDouble();
        } else if (isSpline && code == 30) {
            if (!s.control.empty())
                s.control.back().z = g.toDouble();
        } else if (isSpline && code == 11) {
            if (!countPoints(1))
                return false;
            s.fit.push_back({g.toDouble(), 0, 0});
        } else if (isSpline && code == 21) {
            if (!s.fit.empty())
                s.fit.back().y = g.toDouble();
        } else if (isSpline && code == 31) {
            if (!s.fit.empty())
                s.fit.back().z = g.toDouble();
        } else if (code >= 10 && code <= 39) {
            int k = code % 10;
            if (code < 20) {
                s.px[k] = g.toDouble();
                s.hasP[k] = true;
            } else if (code < 30) {
                s.py[k] = g.toDouble();
                s.hasP[k] = true;
            } else {
                s.pz[k] = g.toDouble();
                s.hasZ[k] = true;
            }
        } else if (code >= 40 && code <= 59) {
            s.real[code - 40] = g.toDouble();
            s.hasReal[code - 40] = true;
        } else if (code >= 70 && code <= 79) {
            s.ints[code - 70] = g.toInt(0);
            s.hasInt[code - 70] = true;
        }
    }
    return false;
}

void DxfParser::readEntity(std::string_view typeName, std::vector<EntityRecord>& out,
                           bool inBlock) {
    static thread_local Scratch s;
    EntityType type;
    const size_t line = mReader->groupStart();
    if (!entityTypeOf(typeName, type)) {
        // Not drawn: consume its groups and count it.
        std::string name(typeName);
        DxfGroup g;
        while (mReader->next(g))
            if (g.code == 0) {
                mReader->pushBack();
                break;
            }
        if (name != "SEQEND" && name != "VIEWPORT")
            noteSkipped(escapeBytes(name, 40)); // the type as written, shown safely
        return;
    }
    s.reset(type);
    s.pool = &mDoc->pool;
    s.vertsFirst = mDoc->pool.size();
    readGroups(s);
    if (type == EntityType::Polyline) {
        // The vertices follow as VERTEX entities up to SEQEND.
        const int64_t plFlags = s.i(70, 0);
        const bool is3d = (plFlags & 8) != 0;
        bool firstVertex = true;
        DxfGroup g;
        Scratch v;
        while (mReader->next(g)) {
            if (g.code != 0)
                continue;
            if (g.is("VERTEX")) {
                if (!countPoints(1))
                    break;
                v.reset(EntityType::Line);
                readGroups(v);
                int64_t vf = v.i(70, 0);
                if ((vf & 16) != 0 || ((vf & 128) != 0 && (vf & 64) == 0))
                    continue; // spline frame points and polyface face records
                s.pool->push_back(v.px[0]);
                s.pool->push_back(v.py[0]);
                // A 3D polyline's vertices are points in space: their z takes
                // the place of the bulge, which they cannot have.
                s.pool->push_back(is3d ? v.pz[0] : v.r(42, 0));
                // The plane of a 2D polyline is the POLYLINE's elevation;
                // writers that leave it out put it in the vertices.
                if (firstVertex && !s.hasZ[0])
                    s.pz[0] = v.pz[0];
                firstVertex = false;
                continue;
            }
            if (g.is("SEQEND")) {
                readGroups(v);
                break;
            }
            mReader->pushBack(); // SEQEND missing
            break;
        }
        if ((plFlags & (16 | 64)) != 0) {
            noteSkipped(plFlags & 64 ? "POLYLINE (polyface mesh)" : "POLYLINE (polygon mesh)");
            mDoc->pool.resize(s.vertsFirst);
            return;
        }
    }
    if (s.paperSpace && !inBlock) {
        noteSkipped("paper space entity");
        mDoc->pool.resize(s.vertsFirst);
        if (type == EntityType::Insert && s.count66) {
            // Its attributes belong to it; read them away.
            DxfGroup g;
            while (mReader->next(g))
                if (g.code == 0 &&
                    (g.is("SEQEND") || g.is("ENDSEC") || g.is("EOF") || g.is("ENDBLK"))) {
                    if (!g.is("SEQEND"))
                        mReader->pushBack();
                    break;
                }
        }
        return;
    }
    size_t index = out.size();
    finish(s, type, out);
    if (out.size() > index)
        out.back().line = line;
    if (type == EntityType::Insert && s.count66 && out.size() > index) {
        DxfGroup g;
        uint32_t attribs = 0;
        while (mReader->next(g)) {
            if (g.code != 0)
                continue;
            if (g.is("ATTRIB")) {
                size_t before = out.size();
                readEntity("ATTRIB", out, inBlock);
                attribs += static_cast<uint32_t>(out.size() - before);
                continue;
            }
            if (g.is("SEQEND")) {
                Scratch end;
                readGroups(end);
                break;
            }
            mReader->pushBack();
            break;
        }
        out[index].attribs = attribs;
    }
}

void DxfParser::finish(Scratch& s, EntityType type, std::vector<EntityRecord>& out) {
    EntityRecord e;
    e.type = type;
    e.aci = static_cast<int16_t>(std::clamp(s.aci, -32768, 32767));
    e.trueColor = s.trueColor;
    e.layer = mDoc->layerFor(s.layer.empty() ? std::string_view("0") : s.layer);
    e.extrusion = s.ext;
    e.flags = static_cast<uint32_t>(s.i(70, 0));
    std::vector<double>& pool = mDoc->pool;
    e.first = static_cast<uint32_t>(pool.size());
    auto put = [&](std::initializer_list<double> values) { pool.insert(pool.end(), values); };
    switch (type) {
    case EntityType::Line:
        put({s.px[0], s.py[0], s.pz[0], s.px[1], s.py[1], s.pz[1]});
        break;
    case EntityType::Arc:
        put({s.px[0], s.py[0], s.pz[0], s.r(40, 0), s.r(50, 0), s.r(51, 360)});
        break;
    case EntityType::Circle:
        put({s.px[0], s.py[0], s.pz[0], s.r(40, 0)});
        break;
    case EntityType::Ellipse:
        put({s.px[0], s.py[0], s.pz[0], s.px[1], s.py[1], s.pz[1], s.r(40, 1), s.r(41, 0),
             s.r(42, 2 * 3.14159265358979323846)});
        break;
    case EntityType::LwPolyline:
    case EntityType::Polyline:
        e.first = static_cast<uint32_t>(s.vertsFirst); // read there already
        e.elevation = type == EntityType::LwPolyline ? s.pz[8] : s.pz[0];
        break;
    case EntityType::Spline: {
        double degree = static_cast<double>(s.i(71, 3));
        put({degree, double(s.knots.size()), double(s.control.size()), double(s.fit.size()),
             s.hasP[2] ? 1.0 : 0.0, s.px[2], s.py[2], s.hasP[3] ? 1.0 : 0.0, s.px[3], s.py[3]});
        pool.insert(pool.end(), s.knots.begin(), s.knots.end());
        for (size_t i = 0; i < s.control.size(); ++i)
            put({s.control[i].x, s.control[i].y, s.control[i].z,
                 i < s.weights.size() ? s.weights[i] : 1.0});
        for (const auto& f : s.fit)
            put({f.x, f.y, f.z});
        break;
    }
    case EntityType::Text:
    case EntityType::Attrib:
    case EntityType::AttDef: {
        double valign = type == EntityType::Text ? double(s.i(73, 0)) : double(s.i(74, 0));
        put({s.px[0], s.py[0], s.px[1], s.py[1], s.r(40, 2.5), s.r(50, 0), s.r(41, 1), s.r(51, 0),
             double(s.i(72, 0)), valign, double(s.i(71, 0)), s.hasP[1] ? 1.0 : 0.0, s.pz[0]});
        std::string_view raw = s.text1;
        if (type == EntityType::AttDef && raw.empty())
            raw = s.text2;
        std::string text = mDecoder.decodeSingleLine(raw);
        e.text = addString(std::move(text));
        mDoc->annotationTexts.push_back(e.text);
        break;
    }
    case EntityType::MText: {
        put({s.px[0], s.py[0], s.r(40, 2.5), s.r(50, 0), s.px[1], s.py[1], s.hasP[1] ? 1.0 : 0.0,
             double(s.i(71, 1)), s.r(41, 0), s.r(44, 1), s.pz[0], s.pz[1]});
        std::string raw;
        for (auto part : s.text3)
            raw += part;
        raw += s.text1;
        std::vector<std::string> paragraphs = mDecoder.decodeMText(raw);
        std::string joined;
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            if (i)
                joined += '\n';
            joined += paragraphs[i];
        }
        e.text = addString(std::move(joined));
        mDoc->annotationTexts.push_back(e.text);
        break;
    }
    case EntityType::Insert:
        put({s.px[0], s.py[0], s.r(41, 1), s.r(42, 1), s.r(50, 0), double(s.i(70, 1)),
             double(s.i(71, 1)), s.r(44, 0), s.r(45, 0), s.pz[0], s.r(43, 1)});
        e.text = addString(std::string(s.text2)); // raw block name, looked up as written
        break;
    }
    e.count = static_cast<uint32_t>(pool.size() - e.first);
    out.push_back(e);
}

} // namespace plaquet::dxf
