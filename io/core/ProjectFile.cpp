// Writing and checked reading of project files.
#include "io/core/ProjectFile.h"

#include "model/ByteReader.h"
#include "model/RingCodec.h"
#include "model/RingOperations.h"
#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

namespace plaquet {

namespace {

// Applies the project mask in place; the same call serves both for saving and for unscrambling on
// load.
void scramble(char* p, size_t n) {
    applyMask(reinterpret_cast<unsigned char*>(p), n, kProjectMask);
}

// The placed pieces and records as saved. Without marking layers the
// entries are written as they are; with them, a filtered copy is made and
// only the records of the pieces it keeps go with it.
struct SavedPlacement {
    // The pointers point either into project.placed or into `filtered`, so `filtered` must not
    // change once they are taken; records always point into project.placed.
    std::vector<const PieceNode*> pieces;
    std::vector<const PlacementRecord*> records;
    PieceRing filtered;
};

SavedPlacement savedPlacement(const Project& project) {
    SavedPlacement saved;
    // With no marking layers, the pointers go straight into project.placed and no copy is made.
    if (!project.layoutHasMarkingLayers) {
        for (const auto& e : project.placed) {
            saved.pieces.push_back(&e.full);
            saved.records.push_back(&e.record);
        }
        return saved;
    }
    // kept8 maps each index of without8 back to project.placed, and kept9 maps each index of
    // `filtered` back to without8. For example, with pieces 0 to 3, where piece 1 holds only layer
    // A and piece 3 only layer B: kept8 = {0,2,3} and kept9 = {0,1}, so filtered[1] takes
    // placed[kept8[1]] = placed[2]'s record.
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
        // The source index is set in the pushed copy's first layer; the drawing's own copy is left
        // untouched.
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
    // A flag must be exactly 0 or 1; a stored 2 is reported as an error instead of being read as
    // true.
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
    // Each of the n items takes at least minItem bytes, so n may not exceed remaining / minItem;
    // e.g. 100 bytes left and 12-byte items allow 8. Dividing instead of multiplying cannot
    // overflow, and it bounds the later reserve and resize calls.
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

// What a save writes, gathered first so the length is known up front.
struct SavePlan {
    SavedPlacement placed;
    std::vector<PieceRing> merged;
    // Kept as 64 bits so a payload too large for the 32-bit length field can be detected before
    // anything is written.
    uint64_t payloadSize = 0;
};

SavePlan planSave(const Project& project) {
    SavePlan plan;
    plan.placed = savedPlacement(project);
    // The reservation keeps merged[i] paired with drawings[i] for emitPayload.
    plan.merged.reserve(project.drawings.size());
    // The placed flag, the record count, the records and the drawing count; the 4 bytes of the
    // placed ring's count are added only when pieces are written, as emitPayload does.
    uint64_t size = 4 + 4 + PlacementRecord::kSize * plan.placed.records.size() + 4;
    if (!plan.placed.pieces.empty()) {
        size += 4;
        for (const PieceNode* piece : plan.placed.pieces)
            size += serialisedSize(*piece);
    }
    for (const auto& d : project.drawings) {
        plan.merged.push_back(mergedRing(d));
        // Per drawing: path, number of counts, counts, its piece ring, merged flag, and the merged
        // ring only when it is non-empty. This must match emitPayload byte for byte, because
        // encodeInMemory sizes its buffer from it.
        size += DrawingRecord::kPathSize + 4 + PieceCount::kSize * d.counts.size() +
                serialisedSize(d.pieces) + 4 +
                (plan.merged.back().empty() ? 0 : serialisedSize(plan.merged.back()));
    }
    plan.payloadSize = size;
    return plan;
}

// Sinks hand out room for the next `n` bytes and take back the end of what
// was written there.
struct MemorySink {
    char* p;
    // Ignores the requested size and checks no bound; it relies on planSave's total being exact.
    char* reserve(size_t) { return p; }
    void advance(char* end) { p = end; }
};

// Writes through a reused block, scrambling each block as it leaves, so a
// large project is never held a second time in memory.
struct FileSink {
    AtomicFileWriter& file;
    unsigned char mask;
    // One 1 MiB block is reused for the whole save.
    std::vector<char> block = std::vector<char>(size_t{1} << 20);
    size_t used = 0;

    char* reserve(size_t n) {
        // Flushes before the block would overflow; after the flush `used` is 0, so a single item
        // larger than the block grows the block instead.
        if (used + n > block.size())
            flush();
        if (n > block.size())
            block.resize(n);
        return block.data() + used;
    }
    // `end` must lie inside the room handed out by the latest reserve.
    void advance(char* end) { used = static_cast<size_t>(end - block.data()); }
    void flush() {
        // The block is scrambled in place just before it is written; since it is then reused, the
        // scrambled bytes are never read back.
        if (mask)
            scramble(block.data(), used);
        file.write({block.data(), used});
        used = 0;
    }
};

// The write order here is the file format, and decodePayload reads in the same order.
template <typename Sink> void emitPayload(const Project& project, const SavePlan& plan, Sink& out) {
    // writeU32 returns the end of the four bytes it wrote, which advance then takes.
    auto u32 = [&out](uint32_t v) { out.advance(writeU32(out.reserve(4), v)); };
    auto put = [&out](const auto& bytes) {
        char* p = out.reserve(bytes.size());
        std::memcpy(p, bytes.data(), bytes.size());
        out.advance(p + bytes.size());
    };
    auto ring = [&](const PieceRing& r) {
        u32(static_cast<uint32_t>(r.size()));
        for (const auto& piece : r)
            out.advance(writePiece(out.reserve(serialisedSize(piece)), piece));
    };
    const SavedPlacement& placed = plan.placed;
    // The ring count follows only when the flag is 1; the record count is written either way.
    u32(placed.pieces.empty() ? 0 : 1);
    if (!placed.pieces.empty()) {
        u32(static_cast<uint32_t>(placed.pieces.size()));
        for (const PieceNode* piece : placed.pieces)
            out.advance(writePiece(out.reserve(serialisedSize(*piece)), *piece));
    }
    u32(static_cast<uint32_t>(placed.records.size()));
    for (const PlacementRecord* r : placed.records)
        put(r->bytes);
    u32(static_cast<uint32_t>(project.drawings.size()));
    for (size_t i = 0; i < project.drawings.size(); ++i) {
        const DrawingRecord& d = project.drawings[i];
        put(d.sourcePath);
        u32(static_cast<uint32_t>(d.counts.size()));
        for (const auto& c : d.counts)
            put(c.bytes);
        ring(d.pieces);
        // The flag is 0 when mergedRing dropped every copy, even if the drawing has merged copies.
        u32(plan.merged[i].empty() ? 0 : 1);
        if (!plan.merged[i].empty())
            ring(plan.merged[i]);
    }
}

// The whole file in memory: length, then the payload.
std::string encodeInMemory(const Project& project, bool withLength, bool scrambled) {
    SavePlan plan = planSave(project);
    size_t header = withLength ? 4 : 0;
    // The length header is never scrambled; only the payload after it is, once the whole payload
    // has been written.
    std::string out(header + plan.payloadSize, '\0');
    if (withLength)
        writeU32(out.data(), static_cast<uint32_t>(plan.payloadSize));
    MemorySink sink{out.data() + header};
    emitPayload(project, plan, sink);
    if (scrambled)
        scramble(out.data() + header, plan.payloadSize);
    return out;
}

} // namespace

// The payload only, with no length and no scrambling.
std::string encodeProjectPayload(const Project& project) {
    return encodeInMemory(project, false, false);
}

std::string encodeProjectFile(const Project& project, bool scrambled) {
    return encodeInMemory(project, true, scrambled);
}

namespace {

bool decodePayload(ByteReader& in, Project& out, std::string& error) {
    // Everything is read into a local project, so `out` stays as it was on any failure.
    Project p;

    // Working copies are made as each piece is read, while it is still in
    // the cache; the whole project still replaces `out` only at the end. The
    // file holds no working copy and no contour box of one: both are made as
    // placing makes them.
    auto working = [](const PieceNode& piece) { return workingCopy(piece); };

    bool hasPlaced;
    PieceRing placedRing;
    PieceRing placedWorking;
    if (!readFlag(in, "placed-pieces", hasPlaced, error))
        return false;
    // The callback runs once per piece read, so placedWorking[i] pairs with placedRing[i].
    if (hasPlaced && !readRing(in, placedRing, error, [&](const PieceNode& piece) {
            placedWorking.push_back(working(piece));
        })) {
        error = "placed pieces: " + error;
        return false;
    }
    uint32_t records;
    if (!readCount(in, PlacementRecord::kSize, "placement records", records, error))
        return false;
    // The counts must match before placedRing[i] and placedWorking[i] are indexed below.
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
        entry.working = std::move(placedWorking[i]);
        entry.record = PlacementRecord::fromBytes(b);
        p.placed.add(std::move(entry));
    }

    uint32_t drawings;
    // Each drawing needs at least kDrawingMin bytes, which bounds the resize that follows.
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
        // The path is copied raw at its fixed size.
        std::memcpy(d.sourcePath.data(), b, DrawingRecord::kPathSize);
        uint32_t counts;
        if (!readCount(in, PieceCount::kSize, "count entries", counts, error)) {
            error = where + error;
            return false;
        }
        // Safe to reserve, because readCount has bounded `counts` by the bytes left.
        d.counts.reserve(counts);
        for (uint32_t i = 0; i < counts; ++i) {
            if (!in.take(PieceCount::kSize, b)) {
                error = where + "the data ends inside a count entry";
                return false;
            }
            d.counts.push_back(PieceCount::fromBytes(b));
        }
        // The count entries come before the ring in the file but can only be checked against it
        // once the ring has been read.
        if (!readRing(in, d.pieces, error,
                      [&](const PieceNode& piece) { d.workingPieces.push_back(working(piece)); })) {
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
            // Merged copies are read without making working copies.
            if (!readRing(in, merged, error)) {
                error = where + "merged copies: " + error;
                return false;
            }
            // A copy whose source index lies outside the pieces gets no pair.
            for (auto& copy : merged) {
                if (copy.layers.empty())
                    continue;
                int16_t index = copy.layers[0].sourceIndex();
                // A negative or out-of-range source index drops the copy silently rather than
                // failing the load.
                if (index < 0 || static_cast<size_t>(index) >= d.pieces.size())
                    continue;
                d.mergedCopies.push_back({static_cast<size_t>(index), std::move(copy)});
            }
        }
    }
    // Trailing bytes fail the load, because the parts must use up the payload exactly.
    if (in.remaining() != 0) {
        error = std::to_string(in.remaining()) + " bytes follow the last drawing";
        return false;
    }

    out = std::move(p);
    return true;
}

} // namespace

bool decodeProjectPayload(std::string_view payload, Project& out, std::string& error) {
    ByteReader in(payload);
    return decodePayload(in, out, error);
}

bool decodeProjectPayload(ByteReader& in, Project& out, std::string& error) {
    return decodePayload(in, out, error);
}

bool decodeProjectFile(std::string_view fileBytes, bool scrambled, Project& out,
                       std::string& error) {
    // Checked first so that size − 4 cannot wrap; e.g. a 104-byte file needs a length field of
    // 100.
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
    // The view is read-only, so the payload is copied before it is unscrambled.
    std::string plain(payload);
    scramble(plain.data(), plain.size());
    return decodeProjectPayload(plain, out, error);
}

// Small enough to stay in the processor's cache between the read, the
// unscrambling and the copy into the model.
constexpr size_t kReadBlock = size_t{256} << 10;

std::string readProjectFile(const std::string& path, bool scrambled, Project& project) {
    // Opening at the end lets tellg give the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return "cannot open " + path + ": " + std::strerror(errno);
    std::streamoff size = in.tellg();
    if (size < 0)
        return "cannot read " + path;
    in.seekg(0);
    unsigned char header[4];
    // A file shorter than 4 bytes, or a failed read of the header, gets the same too-short
    // message.
    if (size < 4 || !in.read(reinterpret_cast<char*>(header), 4))
        return "the file is " + std::to_string(size) + " bytes long, too short for a project";
    uint32_t length = loadLE<uint32_t>(header);
    // Compared in 64 bits so that a file over 4 GiB cannot wrap to a matching length.
    if (static_cast<uint64_t>(length) != static_cast<uint64_t>(size) - 4)
        return "the length field says " + std::to_string(length) +
               " bytes of data but the file holds " + std::to_string(size - 4);
    // Streamed in blocks and unscrambled on the way: a large project is
    // never held twice in memory.
    ByteReader reader(
        [&in](unsigned char* dst, size_t max) {
            // The reader pulls up to `max` bytes and gets back what the stream delivered, 0 at its
            // end; `length` caps the total, and a mask of 0 leaves the bytes as read.
            in.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(max));
            return static_cast<size_t>(in.gcount());
        },
        length, scrambled ? kProjectMask : 0, kReadBlock);
    Project fresh;
    std::string error;
    if (!decodePayload(reader, fresh, error))
        return reader.sourceFailed() ? "cannot read " + path : error;
    project = std::move(fresh);
    return {};
}

std::string writeProjectFile(const std::string& path, const Project& project, bool scrambled) {
    SavePlan plan = planSave(project);
    // The size is checked before the file is opened, so a project that is too large never touches
    // disk.
    if (plan.payloadSize > std::numeric_limits<uint32_t>::max())
        return "the project is too large for the 32-bit length of a project file";
    AtomicFileWriter file(path);
    char header[4];
    writeU32(header, static_cast<uint32_t>(plan.payloadSize));
    // The length header goes out unscrambled, ahead of the sink's blocks.
    file.write({header, 4});
    FileSink sink{file, scrambled ? kProjectMask : static_cast<unsigned char>(0)};
    emitPayload(project, plan, sink);
    // Writes the last partial block; it must come before commit.
    sink.flush();
    return file.commit();
}

} // namespace plaquet
