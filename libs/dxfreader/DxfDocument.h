// What the parser keeps of a DXF file: header values, layers, blocks and the
// entities of model space and of the blocks, in compact typed records whose
// numbers live in one shared pool.
#pragma once

#include "libs/dxfreader/Outline.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace plaquet::dxf {

enum class EntityType : uint8_t {
    Line,
    Arc,
    Circle,
    Ellipse,
    LwPolyline,
    Polyline, // 2D or 3D polyline with its vertices
    Spline,
    Text,
    MText,
    Attrib,
    AttDef,
    Insert,
};

struct Vec3 {
    double x = 0, y = 0, z = 1;
};

/// One entity. Its numbers are `count` doubles from `first` in the pool; the
/// layout per type is written down beside DxfParser's readers.
struct EntityRecord {
    EntityType type = EntityType::Line;
    int16_t aci = 256;          // 256 BYLAYER, 0 BYBLOCK
    int32_t trueColor = -1;     // 0xRRGGBB, -1 when absent
    uint32_t layer = 0;         // index into DxfDocument::layers
    uint32_t flags = 0;         // group 70 (and type-specific flags)
    uint32_t first = 0;         // pool offset
    uint32_t count = 0;         // pool length
    uint32_t text = UINT32_MAX; // index into DxfDocument::strings (texts, block names)
    uint32_t attribs = 0;       // INSERT: number of ATTRIB records that follow it
    Vec3 extrusion;
    double elevation = 0; // polylines: the z of their plane in object coordinates
    size_t line = 0; // where the entity starts, for messages
};

struct LayerRecord {
    std::string name;
    int aci = 7;
    int32_t trueColor = -1;
    bool visible = true; // off (negative colour) or frozen layers are not drawn
};

struct BlockRecord {
    std::string name;
    Vec2 base;
    double baseZ = 0;
    uint32_t begin = 0, end = 0; // entity range in DxfDocument::blockEntities
    bool external = false;
    std::map<std::string, int> skipped; // its entities not drawn, by type
};

struct DxfDocument {
    std::string version; // $ACADVER, "" when the file has none
    int insUnits = -1;   // $INSUNITS, -1 when absent
    std::string codePage;
    std::vector<LayerRecord> layers;
    std::unordered_map<std::string, uint32_t> layerIndex;
    std::vector<BlockRecord> blocks;
    std::unordered_map<std::string, uint32_t> blockIndex;
    std::vector<EntityRecord> modelEntities;
    std::vector<EntityRecord> blockEntities;
    std::vector<double> pool;
    std::vector<std::string> strings;   // decoded UTF-8
    std::map<std::string, int> skipped; // entity type -> count not drawn (model space)
    std::vector<std::string> warnings;
    /// Text of every annotation, for the units note of pattern files.
    std::vector<uint32_t> annotationTexts;

    uint32_t layerFor(std::string_view name);
};

} // namespace plaquet::dxf
