// Writing and checked reading of the flat form of piece rings.
#include "model/RingCodec.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace plaquet {

namespace {

// Each constant is the smallest flat size of one item: its record plus its 4-byte child count, or
// for a segment just its record. They serve both for sizing and for checking counts.
constexpr uint64_t kPieceMin = PieceNode::kSize + 4;
constexpr uint64_t kLayerMin = LayerNode::kSize + 4;
constexpr uint64_t kContourMin = ContourNode::kSize + 4;
constexpr uint64_t kSegment = SegmentNode::kSize;

// A count is believable only when that many of the smallest possible items
// fit in what remains.
bool readCount(ByteReader& in, uint64_t minItem, const char* what, uint32_t& n,
               std::string& error) {
    if (!in.readU32(n)) {
        error = std::string("the data ends inside a ") + what + " count";
        return false;
    }
    // Integer division keeps n times minItem within the remaining bytes without a multiplication
    // that could overflow. With 300 bytes left and minItem 76, counts up to 3 pass and 4 fails.
    // The reported position is that of the count itself, 4 bytes back.
    if (n > in.remaining() / minItem) {
        error = std::string("a ") + what + " count of " + std::to_string(n) + " at byte " +
                std::to_string(in.position() - 4) + " runs past the end of the data";
        return false;
    }
    return true;
}

} // namespace

// This must match writePiece byte for byte, because appendRing sizes the buffer from it and the
// writers check no bounds.
uint64_t serialisedSize(const PieceNode& piece) {
    uint64_t size = kPieceMin;
    for (const auto& layer : piece.layers) {
        size += kLayerMin;
        for (const auto& contour : layer.contours)
            size += kContourMin + kSegment * contour.segments.size();
    }
    return size;
}

uint64_t serialisedSize(const PieceRing& ring) {
    // The 4 is the ring's own piece count.
    uint64_t size = 4;
    for (const auto& piece : ring)
        size += serialisedSize(piece);
    return size;
}

char* writeU32(char* p, uint32_t v) {
    storeLE(reinterpret_cast<unsigned char*>(p), v);
    return p + 4;
}

// Each level writes its record image, then its child count, then its children, which is the order
// readRing checks and reads them in.
char* writePiece(char* p, const PieceNode& piece) {
    std::memcpy(p, piece.bytes.data(), PieceNode::kSize);
    p = writeU32(p + PieceNode::kSize, static_cast<uint32_t>(piece.layers.size()));
    for (const auto& layer : piece.layers) {
        std::memcpy(p, layer.bytes.data(), LayerNode::kSize);
        p = writeU32(p + LayerNode::kSize, static_cast<uint32_t>(layer.contours.size()));
        for (const auto& contour : layer.contours) {
            std::memcpy(p, contour.bytes.data(), ContourNode::kSize);
            p = writeU32(p + ContourNode::kSize, static_cast<uint32_t>(contour.segments.size()));
            // Segment records are exactly their images, laid out back to back.
            static_assert(sizeof(SegmentNode) == SegmentNode::kSize &&
                          std::is_trivially_copyable_v<SegmentNode>);
            size_t n = contour.segments.size() * SegmentNode::kSize;
            // An empty vector may have a null data pointer, and memcpy with a null pointer is
            // undefined even for zero bytes.
            if (n)
                std::memcpy(p, contour.segments.data(), n);
            p += n;
        }
    }
    return p;
}

char* writeRing(char* p, const PieceRing& ring) {
    p = writeU32(p, static_cast<uint32_t>(ring.size()));
    for (const auto& piece : ring)
        p = writePiece(p, piece);
    return p;
}

void appendRing(std::string& out, const PieceRing& ring) {
    size_t start = out.size();
    // The string grows once to the exact size and the ring is written in place. Anything already
    // in `out` is kept ahead of the ring.
    out.resize(start + serialisedSize(ring));
    writeRing(out.data() + start, ring);
}

std::string serialiseRing(const PieceRing& ring) {
    std::string out;
    appendRing(out, ring);
    return out;
}

bool readRing(ByteReader& in, PieceRing& out, std::string& error) {
    return readRing(in, out, error, {});
}

bool readRing(ByteReader& in, PieceRing& out, std::string& error,
              const std::function<void(const PieceNode&)>& onPiece) {
    // On failure, `out` keeps whatever was read so far, including default-constructed entries left
    // by the resizes.
    out.clear();
    const unsigned char* p = nullptr;
    uint32_t pieces;
    if (!readCount(in, kPieceMin, "piece", pieces, error))
        return false;
    // The resize is bounded because readCount has shown that this many pieces could fit in the
    // remaining bytes.
    out.resize(pieces);
    for (auto& piece : out) {
        uint32_t layers;
        if (!in.take(PieceNode::kSize, p)) {
            error = "the data ends inside a piece record";
            return false;
        }
        piece = PieceNode::fromBytes(p);
        if (!readCount(in, kLayerMin, "layer", layers, error))
            return false;
        piece.layers.resize(layers);
        for (auto& layer : piece.layers) {
            uint32_t contours;
            if (!in.take(LayerNode::kSize, p)) {
                error = "the data ends inside a layer record";
                return false;
            }
            layer = LayerNode::fromBytes(p);
            if (!readCount(in, kContourMin, "contour", contours, error))
                return false;
            layer.contours.resize(contours);
            for (auto& contour : layer.contours) {
                uint32_t segments;
                if (!in.take(ContourNode::kSize, p)) {
                    error = "the data ends inside a contour record";
                    return false;
                }
                contour = ContourNode::fromBytes(p);
                if (!readCount(in, kSegment, "segment", segments, error))
                    return false;
                // Segment records are their images back to back: taken in
                // runs and each written once into the reserved vector (the
                // count was checked against the bytes left).
                contour.segments.reserve(segments);
                // Each take is limited to the largest whole number of segments within
                // ByteReader::kMaxTake bytes, so a long contour is read in several runs.
                for (uint32_t left = segments; left != 0;) {
                    uint32_t run = std::min<uint32_t>(
                        left, static_cast<uint32_t>(ByteReader::kMaxTake / kSegment));
                    if (!in.take(run * kSegment, p)) {
                        error = "the data ends inside a segment record";
                        return false;
                    }
                    for (uint32_t i = 0; i < run; ++i) {
                        SegmentNode s;
                        std::memcpy(s.bytes.data(), p + i * kSegment, kSegment);
                        // Each segment's link fields are cleared, so link values in the data never
                        // reach memory.
                        s.clearLinks();
                        contour.segments.push_back(s);
                    }
                    left -= run;
                }
            }
        }
        // Called once per piece, after all its layers, contours and segments have been read and
        // before the next piece starts.
        if (onPiece)
            onPiece(piece);
    }
    return true;
}

bool deserialiseRing(std::string_view bytes, PieceRing& out, std::string& error) {
    ByteReader in(bytes);
    if (!readRing(in, out, error))
        return false;
    // Trailing bytes are an error here. readRing, by contrast, leaves the reader just after the
    // ring so the caller can read on.
    if (in.remaining() != 0) {
        error = std::to_string(in.remaining()) + " bytes follow the ring";
        return false;
    }
    return true;
}

} // namespace plaquet
