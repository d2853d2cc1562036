// The layout the program hands to the companion cutting program: the placed
// pieces as a flat ring followed by one 192-byte label block per piece.
//   u32 L (bytes after this field), u32 T (192 x pieces), ring, labels
#pragma once

#include "model/OutlineRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

/// Three NUL-padded narrow-text fields of 64 bytes: "no-name", the piece's
/// name, and "<size>:<group>".
struct LabelBlock {
    static constexpr size_t kSize = 192;
    static constexpr size_t kFieldSize = 64;

    std::array<unsigned char, kSize> bytes{};

    /// The name keeps at most 62 bytes; the size text is shortened (never
    /// splitting a character) so that ":<group>" always fits.
    static LabelBlock make(std::string_view narrowName, std::string_view narrowSize, int group);

    /// Narrow text of field 0, 1 or 2, up to its first NUL.
    std::string field(int index) const;

    bool operator==(const LabelBlock&) const = default;
};

/// Group numbers in order: equal keys share a number, a new key gets the next
/// one, counting from 1.
std::vector<int> groupNumbers(const std::vector<std::string>& keys);

/// The block sent as type 21 or 22 (cbData = its size = L + 4). One label per
/// piece of `pieces`, in the same order.
std::string encodeLayoutBlock(const PieceRing& pieces, const std::vector<LabelBlock>& labels);

struct DecodedLayout {
    PieceRing pieces;
    std::vector<LabelBlock> labels;
};
/// Reads a layout block: L must match the bytes, T must be 192 per piece and
/// the ring and labels must fill L exactly. False with a reason otherwise.
bool decodeLayoutBlock(std::string_view bytes, DecodedLayout& out, std::string& error);

} // namespace plaquet
