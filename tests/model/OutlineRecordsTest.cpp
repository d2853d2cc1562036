// Field offsets of the outline records, checked against images laid out by
// hand, and the clearing of link fields.
#include "model/OutlineRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace plaquet {
namespace {

// Writes little-endian values at fixed offsets, independently of the code
// under test.
template <size_t N> struct Image {
    // Zero-initialised, so bytes no setter writes stay 0, as in a freshly made record.
    std::array<unsigned char, N> b{};
    // Low byte first: 0xfffe is written as fe, ff.
    Image& u16(size_t off, uint16_t v) {
        b[off] = v & 0xff;
        b[off + 1] = v >> 8;
        return *this;
    }
    Image& u32(size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[off + i] = (v >> (8 * i)) & 0xff;
        return *this;
    }
    // Copies the double's bit pattern and writes it low byte first, like u32 but over eight bytes.
    Image& f64(size_t off, double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            b[off + i] = (v >> (8 * i)) & 0xff;
        return *this;
    }
    Image& fill(unsigned char c) {
        b.fill(c);
        return *this;
    }
};

// Segment layout: kind is a u16 at 0, x0 at 8, y0 at 16, x1 at 32 and y1 at 40, with all other
// bytes zero. kCurveEnd reads back as kind 2.
TEST(OutlineRecords, SegmentFieldsSitAtTheirOffsets) {
    Image<64> img;
    img.u16(0, 2).f64(8, 1.5).f64(16, -2.25).f64(32, 100.0).f64(40, 0.125);
    SegmentNode s = SegmentNode::make(SegmentNode::kCurveEnd, 1.5, -2.25, 100.0, 0.125);
    EXPECT_EQ(s.bytes, img.b);

    SegmentNode r = SegmentNode::fromBytes(img.b.data());
    EXPECT_EQ(r.kind(), 2);
    EXPECT_EQ(r.x0(), 1.5);
    EXPECT_EQ(r.y0(), -2.25);
    EXPECT_EQ(r.x1(), 100.0);
    EXPECT_EQ(r.y1(), 0.125);
}

// Contour layout: closed is a u32 at 0, kind a u32 at 4 (kKindCurves is 3 here), the box corners
// at 8/16 and 32/40, and the mark at 48.
TEST(OutlineRecords, ContourAndLayerFieldsSitAtTheirOffsets) {
    Image<72> c;
    c.u32(0, 1).u32(4, 3).f64(8, -1).f64(16, -2).f64(32, 3).f64(40, 4).f64(48, 1.0);
    ContourNode contour;
    contour.setClosed(1);
    contour.setKind(ContourNode::kKindCurves);
    contour.setBox(-1, -2, 3, 4);
    contour.setMark(1.0);
    EXPECT_EQ(contour.bytes, c.b);

    Image<68> l;
    // Layer: sourceIndex at 22 is signed 16-bit, so 0xfffe reads as -2, and setting 7 writes the
    // bytes 07 00.
    l.u16(0, 9).u32(4, 0x00ff8040).u16(20, 9).u16(22, 0xfffe);
    LayerNode layer = LayerNode::fromBytes(l.b.data());
    EXPECT_EQ(layer.ordinal(), 9);
    EXPECT_EQ(layer.color(), 0x00ff8040u);
    EXPECT_EQ(layer.exportedMark(), 9);
    EXPECT_EQ(layer.sourceIndex(), -2);
    layer.setSourceIndex(7);
    EXPECT_EQ(layer.bytes[22], 7);
    EXPECT_EQ(layer.bytes[23], 0);
}

// Every byte set, so the cleared ones show exactly which fields are links;
// everything else (including bytes we do not interpret) must survive.
TEST(OutlineRecords, FromBytesClearsOnlyLinkFields) {
    // Returns the offsets of zero bytes and flags any other byte that lost the 0xab fill.
    auto cleared = [](const auto& bytes) {
        std::vector<size_t> zeroes;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == 0)
                zeroes.push_back(i);
            else
                EXPECT_EQ(bytes[i], 0xab) << "byte " << i;
        return zeroes;
    };
    // Expands each start into four consecutive offsets, so every link field here is four bytes
    // wide.
    auto range = [](std::initializer_list<size_t> starts) {
        std::vector<size_t> v;
        for (size_t s : starts)
            for (size_t i = 0; i < 4; ++i)
                v.push_back(s + i);
        return v;
    };
    EXPECT_EQ(cleared(SegmentNode::fromBytes(Image<64>().fill(0xab).b.data()).bytes),
              range({56, 60}));
    EXPECT_EQ(cleared(ContourNode::fromBytes(Image<72>().fill(0xab).b.data()).bytes),
              range({56, 64, 68}));
    EXPECT_EQ(cleared(LayerNode::fromBytes(Image<68>().fill(0xab).b.data()).bytes),
              range({48, 56, 60, 64}));
    EXPECT_EQ(cleared(PieceNode::fromBytes(Image<72>().fill(0xab).b.data()).bytes),
              range({60, 64, 68}));
}

// A short name is NUL-padded; an 80-character name is cut to 59 so it never reaches the link
// fields from offset 60.
TEST(OutlineRecords, PieceNameFillsItsFieldAndNeverTheLinks) {
    PieceNode p;
    p.setName("vamp");
    EXPECT_EQ(p.name(), "vamp");
    EXPECT_EQ(std::memcmp(p.bytes.data(), "vamp\0\0", 6), 0);

    p.setName(std::string(80, 'x'));
    EXPECT_EQ(p.name(), std::string(59, 'x'));
    for (size_t i = 59; i < PieceNode::kSize; ++i)
        EXPECT_EQ(p.bytes[i], 0) << "byte " << i;
}

// Changing the copy's segment leaves the original unchanged, so copying duplicates the nested
// layers, contours and segments.
TEST(OutlineRecords, CopiesAreIndependent) {
    PieceNode p;
    p.layers.emplace_back();
    p.layers[0].contours.emplace_back();
    p.layers[0].contours[0].segments.push_back(SegmentNode::line(0, 0, 1, 1));
    PieceNode copy = p;
    copy.layers[0].contours[0].segments[0].setEnd(5, 5);
    EXPECT_EQ(p.layers[0].contours[0].segments[0].x1(), 1);
    EXPECT_NE(copy, p);
}

} // namespace
} // namespace plaquet
