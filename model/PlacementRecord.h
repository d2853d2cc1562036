// The 56-byte record of one placed piece: its box in the working ring, the
// drawing and piece it came from, and the foot it was placed for. The two
// leading link fields are always zero in the image: the placed piece is held
// beside the record (PlacedPiece) instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plaquet {

struct PlacementRecord {
    static constexpr size_t kSize = 56;
    static constexpr int32_t kFootRight = 2;

    std::array<unsigned char, kSize> bytes{};

    static PlacementRecord fromBytes(const unsigned char* image);
    void clearLinks();

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    void setBox(double minX, double minY, double maxX, double maxY);
    int32_t drawingIndex() const;
    void setDrawingIndex(int32_t v);
    int32_t pieceIndex() const;
    void setPieceIndex(int32_t v);
    /// 2 for the right foot, anything else the left.
    int32_t foot() const;
    void setFoot(int32_t v);
    int32_t reserved() const;
    void setReserved(int32_t v);

    bool operator==(const PlacementRecord&) const = default;
};

} // namespace plaquet
