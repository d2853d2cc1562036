// The four outline record levels (piece > layer > contour > segment). Each
// record keeps its whole fixed-size little-endian byte image, so bytes we do
// not interpret survive a load and save unchanged; children are owned in order
// by value, so copying a record is a deep copy and nothing is freed by hand.
// Link fields of the image (pointers in the exchange format) are always zero.
#pragma once

#include "model/ByteImage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

/// One segment: a straight line, or one half of a cubic Bezier.
struct SegmentNode {
    static constexpr size_t kSize = 64;
    static constexpr int16_t kLine = 0;
    static constexpr int16_t kCurveStart = 1; ///< P0 -> P1 of a Bezier
    static constexpr int16_t kCurveEnd = 2;   ///< P2 -> P3 of the same Bezier

    std::array<unsigned char, kSize> bytes{};

    // Read inline: drawing and overlap tests read every point of a layout.
    int16_t kind() const { return loadLE<int16_t>(&bytes[0]); }
    void setKind(int16_t kind);
    double x0() const { return loadLE<double>(&bytes[8]); }
    double y0() const { return loadLE<double>(&bytes[16]); }
    double x1() const { return loadLE<double>(&bytes[32]); }
    double y1() const { return loadLE<double>(&bytes[40]); }
    void setStart(double x, double y);
    void setEnd(double x, double y);

    static SegmentNode line(double x0, double y0, double x1, double y1);
    static SegmentNode make(int16_t kind, double x0, double y0, double x1, double y1);
    /// A record from its exchange image; link fields are cleared.
    static SegmentNode fromBytes(const unsigned char* image);
    void clearLinks();

    bool operator==(const SegmentNode&) const = default;
};

/// One contour: an ordered chain of segments.
struct ContourNode {
    static constexpr size_t kSize = 72;
    static constexpr uint32_t kKindLines = 0;
    static constexpr uint32_t kKindCurves = 3;

    std::array<unsigned char, kSize> bytes{};
    std::vector<SegmentNode> segments;

    uint32_t closed() const;
    void setClosed(uint32_t closed);
    uint32_t kind() const;
    void setKind(uint32_t kind);
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    void setBox(double minX, double minY, double maxX, double maxY);
    /// 1.0 marks a contour that came from text.
    double mark() const;
    void setMark(double mark);

    /// True when a kind-1 segment is directly followed by a kind-2 segment.
    bool hasCurves() const;

    static ContourNode fromBytes(const unsigned char* image);
    void clearLinks();

    bool operator==(const ContourNode&) const = default;
};

/// One colour layer of a piece.
struct LayerNode {
    static constexpr size_t kSize = 68;

    std::array<unsigned char, kSize> bytes{};
    std::vector<ContourNode> contours;
    /// The entity's text block (narrow code-page text); "" when none. Not part
    /// of the record image and not stored in project files.
    std::string text;

    uint16_t ordinal() const;
    void setOrdinal(uint16_t ordinal);
    /// Windows RGB: red in the low byte.
    uint32_t color() const;
    void setColor(uint32_t color);
    /// 9 once an export has counted the placed piece as completed.
    int16_t exportedMark() const;
    void setExportedMark(int16_t mark);
    /// In a saved merged copy: index of its source piece in the drawing's ring.
    int16_t sourceIndex() const;
    void setSourceIndex(int16_t index);

    static LayerNode fromBytes(const unsigned char* image);
    void clearLinks();

    bool operator==(const LayerNode&) const = default;
};

/// One cut piece.
struct PieceNode {
    static constexpr size_t kSize = 72;
    static constexpr size_t kNameSize = 60;

    std::array<unsigned char, kSize> bytes{};
    std::vector<LayerNode> layers;

    /// Narrow text of the name field, up to its first NUL.
    std::string name() const;
    /// Stores narrow text, NUL-padded, cut without splitting a character.
    void setName(std::string_view narrow);

    static PieceNode fromBytes(const unsigned char* image);
    void clearLinks();

    bool operator==(const PieceNode&) const = default;
};

/// A ring of pieces in order; empty means no ring.
using PieceRing = std::vector<PieceNode>;

// SegmentNode: kind@0 i16, x0@8, y0@16, x1@32, y1@40, links@56,60.
inline void SegmentNode::setKind(int16_t kind) {
    storeLE(&bytes[0], kind);
}
inline void SegmentNode::setStart(double x, double y) {
    storeLE(&bytes[8], x);
    storeLE(&bytes[16], y);
}
inline void SegmentNode::setEnd(double x, double y) {
    storeLE(&bytes[32], x);
    storeLE(&bytes[40], y);
}
inline SegmentNode SegmentNode::make(int16_t kind, double x0, double y0, double x1, double y1) {
    SegmentNode s;
    s.setKind(kind);
    s.setStart(x0, y0);
    s.setEnd(x1, y1);
    return s;
}
inline SegmentNode SegmentNode::line(double x0, double y0, double x1, double y1) {
    return make(kLine, x0, y0, x1, y1);
}
inline void SegmentNode::clearLinks() {
    std::fill_n(bytes.begin() + 56, 8, 0);
}

} // namespace plaquet
