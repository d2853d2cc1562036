// Writing and checked reading of project files.
#include "io/core/ProjectFile.h"

#include "model/ByteReader.h"
#include "model/RingCodec.h"
#include "model/RingOperations.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace plaquet {

namespace {

void scramble(char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<char>(p[i] ^ kProjectMask);
}

// The placed pieces and records as saved. Without marking layers the
// entries are written as they are; with them, a filtered copy is made and
// only the records of the pieces it keeps go with it.
struct SavedPlacement {
    std::vector<const PieceNode*> pieces;
    std::vector<const PlacementRecord*> records;
    PieceRing filtered;
};

SavedPlacement savedPlacement(const Project& project) {
    SavedPlacement saved;
    if (!project.layoutHasMarkingLayers) {
        for (const auto& e : project.placed) {
            saved.pieces.push_back(&e.full);
            saved.records.push_back(&e.record);
        }
        return saved;
    }
    std::vector<size_t> kept8, kept9;
    PieceRing without8 = withoutMarkingLayer(project.placed.fullRing(), kMarkingLayerA, &kept8);
    saved.filtered = withoutMarkingLayer(without8, kMarkingLayerB, &kept9);
    for (size_t i = 0; i < kept9.size(); ++i) {
        saved.pieces.push_back(&saved.filtered[i]);
        saved.records.push_back(&project.placed[kept8[kept9[i]]].record);
    }
    return saved;
}

// The merged copies that can be restored: each carries its source index in
// its first layer, so a copy without layers or with an index beyond i16 is
// left out rather than written as something that reads back wrong.
PieceRing mergedRing(const DrawingRecord& d) {
    PieceRing ring;
    for (const auto& m : d.mergedCopies) {
        if (m.copy.layers.empty() || m.sourceIndex > static_cast<size_t>(INT16_MAX))
            continue;
        ring.push_back(m.copy);
        ring.back().layers[0].setSourceIndex(static_cast<int16_t>(m.sourceIndex));
    }
    return ring;
}

bool readFlag(ByteReader& in, const char* what, bool& flag, std::string& error) {
    uint32_t v;
    if (!in.readU32(v)) {
        error = std::string("the data ends before the ") + what + " flag";
        return false;
    }
    if (v > 1) {
        error = std::string("the ") + what + " flag is " + std::to_string(v);
        return false;
    }
    flag = v == 1;
    return true;
}

bool readCount(ByteReader& in, size_t minItem, const char* what, uint32_t& n, std::string& error) {
    if (!in.readU32(n)) {
        error = std::string("the data ends before the number of ") + what;
        return false;
    }
    if (n > in.remaining() / minItem) {
        error = std::string("the number of ") + what + " (" + std::to_string(n) +
                ") runs past the end of the data";
        return false;
    }
    return true;
}

// Smallest drawing: path, count of counts, empty ring, merged flag.
constexpr size_t kDrawingMin = DrawingRecord::kPathSize + 4 + 4 + 4;

} // namespace

namespace {

// A file image written once into memory of its final size (no zero fill, no
// growth), then handed to the file system whole.
struct FileImage {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

// Payload at `headerBytes` into a new image; the caller fills the header.
FileImage encode(const Project& project, size_t headerBytes) {
    SavedPlacement placed = savedPlacement(project);
    std::vector<PieceRing> merged;
    merged.reserve(project.drawings.size());
    uint64_t size = 4 + 4 + PlacementRecord::kSize * placed.records.size() + 4;
    if (!placed.pieces.empty()) {
        size += 4;
        for (const PieceNode* piece : placed.pieces)
            size += serialisedSize(*piece);
    }
    for (const auto& d : project.drawings) {
        merged.push_back(mergedRing(d));
        size += DrawingRecord::kPathSize + 4 + PieceCount::kSize * d.counts.size() +
                serialisedSize(d.pieces) + 4 +
                (merged.back().empty() ? 0 : serialisedSize(merged.back()));
    }

    FileImage image;
    image.size = headerBytes + size;
    image.data.reset(new char[image.size]);
    char* p = image.data.get() + headerBytes;
    auto put = [&p](const auto& bytes) {
        std::memcpy(p, bytes.data(), bytes.size());
        p += bytes.size();
    };
    p = writeU32(p, placed.pieces.empty() ? 0 : 1);
    if (!placed.pieces.empty()) {
        p = writeU32(p, static_cast<uint32_t>(placed.pieces.size()));
        for (const PieceNode* piece : placed.pieces)
            p = writePiece(p, *piece);
    }
    p = writeU32(p, static_cast<uint32_t>(placed.records.size()));
    for (const PlacementRecord* r : placed.records)
        put(r->bytes);
    p = writeU32(p, static_cast<uint32_t>(project.drawings.size()));
    for (size_t i = 0; i < project.drawings.size(); ++i) {
        const DrawingRecord& d = project.drawings[i];
        put(d.sourcePath);
        p = writeU32(p, static_cast<uint32_t>(d.counts.size()));
        for (const auto& c : d.counts)
            put(c.bytes);
        p = writeRing(p, d.pieces);
        p = writeU32(p, merged[i].empty() ? 0 : 1);
        if (!merged[i].empty())
            p = writeRing(p, merged[i]);
    }
    return image;
}

FileImage encodeFile(const Project& project, bool scrambled) {
    FileImage image = encode(project, 4);
    size_t payload = image.size - 4;
    writeU32(image.data.get(), static_cast<uint32_t>(payload));
    if (scrambled)
        scramble(image.data.get() + 4, payload);
    return image;
}

} // namespace

std::string encodeProjectPayload(const Project& project) {
    return std::string(encode(project, 0).view());
}

std::string encodeProjectFile(const Project& project, bool scrambled) {
    return std::string(encodeFile(project, scrambled).view());
}

bool decodeProjectPayload(std::string_view payload, Project& out, std::string& error) {
    ByteReader in(payload);
    Project p;

    bool hasPlaced;
    PieceRing placedRing;
    if (!readFlag(in, "placed-pieces", hasPlaced, error))
        return false;
    if (hasPlaced && !readRing(in, placedRing, error)) {
        error = "placed pieces: " + error;
        return false;
    }
    uint32_t records;
    if (!readCount(in, PlacementRecord::kSize, "placement records", records, error))
        return false;
    if (records != placedRing.size()) {
        error = std::to_string(records) + " placement records for " +
                std::to_string(placedRing.size()) + " placed pieces";
        return false;
    }
    for (uint32_t i = 0; i < records; ++i) {
        const unsigned char* b = nullptr;
        if (!in.take(PlacementRecord::kSize, b)) {
            error = "the data ends inside a placement record";
            return false;
        }
        PlacedPiece entry;
        entry.full = std::move(placedRing[i]);
        entry.record = PlacementRecord::fromBytes(b);
        p.placed.add(std::move(entry));
    }

    uint32_t drawings;
    if (!readCount(in, kDrawingMin, "drawings", drawings, error))
        return false;
    p.drawings.resize(drawings);
    for (uint32_t di = 0; di < drawings; ++di) {
        DrawingRecord& d = p.drawings[di];
        const std::string where = "drawing " + std::to_string(di + 1) + ": ";
        const unsigned char* b = nullptr;
        if (!in.take(DrawingRecord::kPathSize, b)) {
            error = where + "the data ends inside its path";
            return false;
        }
        std::memcpy(d.sourcePath.data(), b, DrawingRecord::kPathSize);
        uint32_t counts;
        if (!readCount(in, PieceCount::kSize, "count entries", counts, error)) {
            error = where + error;
            return false;
        }
        d.counts.reserve(counts);
        for (uint32_t i = 0; i < counts; ++i) {
            if (!in.take(PieceCount::kSize, b)) {
                error = where + "the data ends inside a count entry";
                return false;
            }
            d.counts.push_back(PieceCount::fromBytes(b));
        }
        if (!readRing(in, d.pieces, error)) {
            error = where + "pieces: " + error;
            return false;
        }
        if (d.pieces.size() != counts) {
            error = where + std::to_string(counts) + " count entries for " +
                    std::to_string(d.pieces.size()) + " pieces";
            return false;
        }
        bool hasMerged;
        if (!readFlag(in, "merged-copies", hasMerged, error)) {
            error = where + error;
            return false;
        }
        if (hasMerged) {
            PieceRing merged;
            if (!readRing(in, merged, error)) {
                error = where + "merged copies: " + error;
                return false;
            }
            // A copy whose source index lies outside the pieces gets no pair.
            for (auto& copy : merged) {
                if (copy.layers.empty())
                    continue;
                int16_t index = copy.layers[0].sourceIndex();
                if (index < 0 || static_cast<size_t>(index) >= d.pieces.size())
                    continue;
                d.mergedCopies.push_back({static_cast<size_t>(index), std::move(copy)});
            }
        }
    }
    if (in.remaining() != 0) {
        error = std::to_string(in.remaining()) + " bytes follow the last drawing";
        return false;
    }

    // Only now, with the whole payload read, build the working copies.
    for (size_t i = 0; i < p.placed.size(); ++i) {
        PlacedPiece& e = p.placed[i];
        e.working = flattenedCopy(e.full, kLayoutFlattenStep);
        whiteToBlack(e.working);
    }
    for (auto& d : p.drawings)
        d.rebuildWorkingPieces();
    out = std::move(p);
    return true;
}

bool decodeProjectFile(std::string_view fileBytes, bool scrambled, Project& out,
                       std::string& error) {
    if (fileBytes.size() < 4) {
        error = "the file is " + std::to_string(fileBytes.size()) +
                " bytes long, too short for a project";
        return false;
    }
    uint32_t length = loadLE<uint32_t>(reinterpret_cast<const unsigned char*>(fileBytes.data()));
    if (length != fileBytes.size() - 4) {
        error = "the length field says " + std::to_string(length) +
                " bytes of data but the file holds " + std::to_string(fileBytes.size() - 4);
        return false;
    }
    std::string_view payload = fileBytes.substr(4);
    if (!scrambled)
        return decodeProjectPayload(payload, out, error);
    std::string plain(payload);
    scramble(plain.data(), plain.size());
    return decodeProjectPayload(plain, out, error);
}

std::string readProjectFile(const std::string& path, bool scrambled, Project& project) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return "cannot open " + path + ": " + std::strerror(errno);
    std::streamoff size = in.tellg();
    if (size < 0)
        return "cannot read " + path;
    // The length field is 32 bits: anything larger cannot be a project, and
    // is refused before it is read into memory.
    if (static_cast<uint64_t>(size) > uint64_t{std::numeric_limits<uint32_t>::max()} + 4)
        return path + " is too large for a project file";
    FileImage bytes{std::unique_ptr<char[]>(new char[static_cast<size_t>(size)]),
                    static_cast<size_t>(size)};
    in.seekg(0);
    if (!in.read(bytes.data.get(), size))
        return "cannot read " + path;
    // Unscrambled in place rather than in a second copy.
    if (scrambled && bytes.size >= 4)
        scramble(bytes.data.get() + 4, bytes.size - 4);
    Project fresh;
    std::string error;
    if (!decodeProjectFile(bytes.view(), false, fresh, error))
        return error;
    project = std::move(fresh);
    return {};
}

std::string writeProjectFile(const std::string& path, const Project& project, bool scrambled) {
    FileImage file = encodeFile(project, scrambled);
    if (file.size - 4 > std::numeric_limits<uint32_t>::max())
        return "the project is too large for the 32-bit length of a project file";
    return writeFileAtomically(path, file.view());
}

} // namespace plaquet
