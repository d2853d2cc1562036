// Writing and checked reading of the flat form of piece rings.
#include "model/RingCodec.h"

#include <cstring>

namespace plaquet {

namespace {

constexpr uint64_t kPieceMin = PieceNode::kSize + 4;
constexpr uint64_t kLayerMin = LayerNode::kSize + 4;
constexpr uint64_t kContourMin = ContourNode::kSize + 4;
constexpr uint64_t kSegment = SegmentNode::kSize;

void putU32(char*& p, uint32_t v) {
    storeLE(reinterpret_cast<unsigned char*>(p), v);
    p += 4;
}
void putBytes(char*& p, const unsigned char* b, size_t n) {
    std::memcpy(p, b, n);
    p += n;
}

// A count is believable only when that many of the smallest possible items
// fit in what remains.
bool readCount(ByteReader& in, uint64_t minItem, const char* what, uint32_t& n,
               std::string& error) {
    if (!in.readU32(n)) {
        error = std::string("the data ends inside a ") + what + " count";
        return false;
    }
    if (n > in.remaining() / minItem) {
        error = std::string("a ") + what + " count of " + std::to_string(n) + " at byte " +
                std::to_string(in.position() - 4) + " runs past the end of the data";
        return false;
    }
    return true;
}

} // namespace

uint64_t serialisedSize(const PieceRing& ring) {
    uint64_t size = 4;
    for (const auto& piece : ring) {
        size += kPieceMin;
        for (const auto& layer : piece.layers) {
            size += kLayerMin;
            for (const auto& contour : layer.contours)
                size += kContourMin + kSegment * contour.segments.size();
        }
    }
    return size;
}

void appendRing(std::string& out, const PieceRing& ring) {
    size_t start = out.size();
    out.resize(start + serialisedSize(ring));
    char* p = out.data() + start;
    putU32(p, static_cast<uint32_t>(ring.size()));
    for (const auto& piece : ring) {
        putBytes(p, piece.bytes.data(), PieceNode::kSize);
        putU32(p, static_cast<uint32_t>(piece.layers.size()));
        for (const auto& layer : piece.layers) {
            putBytes(p, layer.bytes.data(), LayerNode::kSize);
            putU32(p, static_cast<uint32_t>(layer.contours.size()));
            for (const auto& contour : layer.contours) {
                putBytes(p, contour.bytes.data(), ContourNode::kSize);
                putU32(p, static_cast<uint32_t>(contour.segments.size()));
                for (const auto& s : contour.segments)
                    putBytes(p, s.bytes.data(), SegmentNode::kSize);
            }
        }
    }
}

std::string serialiseRing(const PieceRing& ring) {
    std::string out;
    appendRing(out, ring);
    return out;
}

bool readRing(ByteReader& in, PieceRing& out, std::string& error) {
    out.clear();
    const unsigned char* p = nullptr;
    uint32_t pieces;
    if (!readCount(in, kPieceMin, "piece", pieces, error))
        return false;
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
                contour.segments.resize(segments);
                for (auto& s : contour.segments) {
                    if (!in.take(SegmentNode::kSize, p)) {
                        error = "the data ends inside a segment record";
                        return false;
                    }
                    s = SegmentNode::fromBytes(p);
                }
            }
        }
    }
    return true;
}

bool deserialiseRing(std::string_view bytes, PieceRing& out, std::string& error) {
    ByteReader in(bytes);
    if (!readRing(in, out, error))
        return false;
    if (in.remaining() != 0) {
        error = std::to_string(in.remaining()) + " bytes follow the ring";
        return false;
    }
    return true;
}

} // namespace plaquet
