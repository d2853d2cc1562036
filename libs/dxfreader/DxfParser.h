// Reads the sections of a DXF file (ASCII or binary) into a DxfDocument.
// Unknown sections, tables and entities are passed over; entities that are
// not drawn are counted by type.
#pragma once

#include "libs/dxfreader/DxfDocument.h"
#include "libs/dxfreader/DxfGroupReader.h"
#include "libs/dxfreader/DxfTextDecoder.h"
#include "libs/curvemath/DrawingLimits.h"

#include <string>
#include <string_view>

namespace plaquet::dxf {

class DxfParser {
public:
    explicit DxfParser(std::string fallbackEncoding = "CP1252");

    /// Parses `data` into `doc`. False with `error()` set when the file is not
    /// DXF at all or a group is broken; what was read before stays in `doc`.
    bool parse(std::string_view data, DxfDocument& doc);
    const std::string& error() const { return mError; }
    const DxfTextDecoder& decoder() const { return mDecoder; }
    /// Most points the entities may hold; beyond it the read fails.
    void setPointLimit(size_t points) { mPointLimit = points; }

private:
    struct Scratch;
    void parseHeader();
    /// Moves past the start of the next `type` record of the current section;
    /// false at the section's end (an EOF is left for the caller).
    bool nextRecord(std::string_view type);
    void parseTables();
    void parseBlocks();
    void parseEntities(std::vector<EntityRecord>& out, bool inBlock);
    void skipSection();
    /// Reads one entity whose type group was just read; false at ENDSEC/ENDBLK/EOF.
    void readEntity(std::string_view type, std::vector<EntityRecord>& out, bool inBlock);
    bool readGroups(Scratch& s);
    void finish(Scratch& s, EntityType type, std::vector<EntityRecord>& out);
    uint32_t addString(std::string s);
    void noteSkipped(std::string_view type);

    DxfGroupReader* mReader = nullptr;
    std::string_view mData;
    std::map<std::string, int>* mBlockSkipped = nullptr; // the block being read, if any
    DxfDocument* mDoc = nullptr;
    DxfTextDecoder mDecoder;
    std::string mError;
    size_t mPoints = 0;     // points of the entities read, against the limit
    size_t mPointLimit = curvemath::kMaxDrawingPoints;
    /// Counts `n` more points; false (the read failed) beyond the limit.
    bool countPoints(size_t n) {
        mPoints += n;
        return mPoints <= mPointLimit || failPointLimit();
    }
    bool failPointLimit();
};

} // namespace plaquet::dxf
