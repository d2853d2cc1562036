// Layout block and label blocks: encoding, and decoding for the companion side.
#include "LayoutBlock.h"

#include "model/ByteImage.h"
#include "model/RingCodec.h"
#include "platform/TextCodec.h"

#include <cstring>
#include <map>

namespace plaquet {

// Field 0 is always "no-name", field 1 the name limited to one byte less than a field, field 2 the
// size text followed by ":<group>". The size goes first into a scratch buffer whose room is cut by
// the suffix length, so for group 12 (suffix ":12", 3 bytes) the size gets at most 61 bytes and
// the suffix is never cut. bytes starts zeroed, so unused bytes stay NUL.
LabelBlock LabelBlock::make(std::string_view narrowName, std::string_view narrowSize, int group) {
    LabelBlock b;
    char* p = reinterpret_cast<char*>(b.bytes.data());
    storeNarrowField("no-name", p, kFieldSize);
    storeNarrowField(narrowName, p + kFieldSize, kFieldSize - 1);
    std::string suffix = ":" + std::to_string(group);
    char sizeField[kFieldSize];
    size_t kept = storeNarrowField(narrowSize, sizeField, kFieldSize - suffix.size());
    std::string third(sizeField, kept);
    third += suffix;
    storeNarrowField(third, p + 2 * kFieldSize, kFieldSize);
    return b;
}

// The field starts at index times 64; index must be 0, 1 or 2 to stay inside the block.
std::string LabelBlock::field(int index) const {
    const char* p = reinterpret_cast<const char*>(bytes.data()) + index * kFieldSize;
    return std::string(fieldText(p, kFieldSize));
}

std::vector<int> groupNumbers(const std::vector<std::string>& keys) {
    std::map<std::string, int> numbers;
    std::vector<int> out;
    out.reserve(keys.size());
    for (const auto& k : keys) {
        // emplace inserts only a new key, numbered by the map's size before insertion plus one; a
        // repeated key returns its existing entry, so keys a, b, a, c give 1, 2, 1, 3.
        auto [it, added] = numbers.emplace(k, static_cast<int>(numbers.size()) + 1);
        out.push_back(it->second);
    }
    return out;
}

std::string encodeLayoutBlock(const PieceRing& pieces, const std::vector<LabelBlock>& labels) {
    uint64_t ringBytes = serialisedSize(pieces);
    uint64_t labelBytes = uint64_t(LabelBlock::kSize) * labels.size();
    std::string out;
    out.reserve(8 + ringBytes + labelBytes);
    unsigned char head[8];
    // L covers the 4-byte T field, the ring and the labels: three labels and a 1000-byte ring give
    // T = 576, L = 1580 and a 1584-byte block.
    storeLE<uint32_t>(head, static_cast<uint32_t>(4 + ringBytes + labelBytes));
    storeLE<uint32_t>(head + 4, static_cast<uint32_t>(labelBytes));
    out.append(reinterpret_cast<const char*>(head), 8);
    appendRing(out, pieces);
    for (const auto& l : labels)
        out.append(reinterpret_cast<const char*>(l.bytes.data()), l.bytes.size());
    return out;
}

bool decodeLayoutBlock(std::string_view bytes, DecodedLayout& out, std::string& error) {
    // out is reset first so a failed decode leaves it empty rather than half-filled.
    out = DecodedLayout{};
    ByteReader in(bytes);
    uint32_t length = 0, labelBytes = 0;
    if (!in.readU32(length) || !in.readU32(labelBytes)) {
        error = "shorter than the block's two length fields";
        return false;
    }
    // Reached only with at least 8 bytes, so the subtraction cannot wrap.
    if (length != bytes.size() - 4) {
        error = "L is " + std::to_string(length) + " but " + std::to_string(bytes.size() - 4) +
                " bytes follow it";
        return false;
    }
    // T must fit in what follows the two fields and be whole label blocks; the ring is whatever
    // lies between the fields and the labels.
    if (labelBytes > in.remaining() || labelBytes % LabelBlock::kSize != 0) {
        error = "T of " + std::to_string(labelBytes) + " bytes does not fit";
        return false;
    }
    std::string_view ring = bytes.substr(8, in.remaining() - labelBytes);
    if (!deserialiseRing(ring, out.pieces, error)) {
        error = "piece ring: " + error;
        return false;
    }
    // One label block is required per decoded piece.
    if (out.pieces.size() != labelBytes / LabelBlock::kSize) {
        error = std::to_string(out.pieces.size()) + " pieces but " +
                std::to_string(labelBytes / LabelBlock::kSize) + " label blocks";
        return false;
    }
    // Labels start right after the ring, at offset 8 plus the ring size, and run to the end of the
    // block.
    const char* labels = bytes.data() + 8 + ring.size();
    out.labels.resize(out.pieces.size());
    for (size_t i = 0; i < out.labels.size(); ++i)
        std::memcpy(out.labels[i].bytes.data(), labels + i * LabelBlock::kSize, LabelBlock::kSize);
    return true;
}

} // namespace plaquet
