// Quantity and placement records: offsets against hand-made images, derived
// counts, and the placed layout keeping its three parts together.
#include "RingFixtures.h"
#include "model/PieceCount.h"
#include "model/PlacedLayout.h"

#include <cmath>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace plaquet {
namespace {

// Writes v as four little-endian bytes of its two's-complement pattern, so -5 becomes fb ff ff ff.
void putI32(unsigned char* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = (u >> (8 * i)) & 0xff;
}

// The 204-byte image holds the name at 0, the size text at 120 and six 32-bit counts from 180 to
// the record's end (180 + 6 * 4 = 204).
TEST(Quantities, PieceCountFieldsSitAtTheirOffsets) {
    std::array<unsigned char, 204> img{};
    std::memcpy(img.data(), "vamp", 4);
    std::memcpy(img.data() + 120, "38.5", 4);
    const int32_t values[] = {10, 3, 12, 13, 2, 1};
    for (int i = 0; i < 6; ++i)
        putI32(img.data() + 180 + 4 * i, values[i]);

    PieceCount c = PieceCount::fromBytes(img.data());
    EXPECT_EQ(c.name(), "vamp");
    EXPECT_EQ(c.sizeText(), "38.5");
    EXPECT_EQ(c.leftPlanned(), 10);
    EXPECT_EQ(c.leftCompleted(), 3);
    EXPECT_EQ(c.rightPlanned(), 12);
    EXPECT_EQ(c.rightCompleted(), 13);
    EXPECT_EQ(c.footMode(), 2);
    EXPECT_EQ(c.hidden(), 1);

    // Left planned is never set here, so the equality holds only if withDefaults puts 10 there and
    // leaves zero in every byte the setters do not touch.
    PieceCount made = PieceCount::withDefaults("vamp", "38.5");
    made.setLeftCompleted(3);
    made.setRightPlanned(12);
    made.setRightCompleted(13);
    made.setFootMode(2);
    made.setHidden(1);
    EXPECT_EQ(made.bytes, img);
}

TEST(Quantities, RemainingNeverNegativeAndDisplayedCountFollowsFootMode) {
    struct Case {
        int32_t planned, completed;
        int64_t remaining;
    };
    // Remaining is planned minus completed taken in 64 bits and floored at zero: INT_MAX - INT_MIN
    // is 4294967295, which overflows 32 bits, while INT_MIN - INT_MAX is negative and gives 0.
    const Case cases[] = {{10, 3, 7},
                          {10, 10, 0},
                          {2, 5, 0},
                          {INT_MIN, INT_MAX, 0},
                          {INT_MAX, INT_MIN, int64_t{INT_MAX} - INT_MIN}};
    for (const auto& c : cases) {
        PieceCount q;
        q.setLeftPlanned(c.planned);
        q.setLeftCompleted(c.completed);
        q.setRightPlanned(c.planned);
        q.setRightCompleted(c.completed);
        EXPECT_EQ(q.leftRemaining(), c.remaining) << c.planned << " - " << c.completed;
        EXPECT_EQ(q.rightRemaining(), c.remaining) << c.planned << " - " << c.completed;
    }
    PieceCount q;
    q.setLeftCompleted(4);
    q.setRightCompleted(6);
    // Only foot mode 2 shows the right completed count (6); modes 0, 1 and the unknown 7 all fall
    // back to the left count (4).
    for (int32_t mode : {0, 1, 2, 7}) {
        q.setFootMode(mode);
        EXPECT_EQ(q.displayedCompleted(), mode == 2 ? 6 : 4) << "foot mode " << mode;
    }
}

TEST(Quantities, PlacementRecordFieldsSitAtTheirOffsets) {
    std::array<unsigned char, 56> img{};
    // The 0xee fill also covers the first 8 bytes, which the loop at the end expects to read back
    // as zero.
    img.fill(0xee); // links included: cleared on reading
    double box[4] = {1.5, 2.5, 30, 40};
    std::memcpy(img.data() + 8, box, 32); // host is little-endian
    // Drawing index, piece index, foot and reserved sit as 32-bit values at 40, 44, 48 and 52,
    // after the four doubles of the box at 8..39.
    putI32(img.data() + 40, 3);
    putI32(img.data() + 44, 17);
    putI32(img.data() + 48, 2);
    putI32(img.data() + 52, -5);
    PlacementRecord r = PlacementRecord::fromBytes(img.data());
    EXPECT_EQ(r.minX(), 1.5);
    EXPECT_EQ(r.minY(), 2.5);
    EXPECT_EQ(r.maxX(), 30);
    EXPECT_EQ(r.maxY(), 40);
    EXPECT_EQ(r.drawingIndex(), 3);
    EXPECT_EQ(r.pieceIndex(), 17);
    EXPECT_EQ(r.foot(), 2);
    EXPECT_EQ(r.reserved(), -5);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.bytes[i], 0);
}

// Each entry holds the piece as given (full), a copy with its curves flattened (working) and a
// record whose box comes from the piece and whose foot is the last argument of make.
TEST(Quantities, PlacedEntriesKeepFullWorkingAndRecordTogether) {
    PlacedLayout layout;
    layout.add(PlacedPiece::make(test::squarePiece("a", 40), 0, 0, 2));
    layout.add(PlacedPiece::make(test::squarePiece("b", 20), 0, 1, 1));
    const PlacedPiece& a = layout[0];
    EXPECT_TRUE(a.full.layers[1].contours[0].hasCurves());
    EXPECT_FALSE(a.working.layers[1].contours[0].hasCurves());
    EXPECT_EQ(a.working.layers[1].color(), 0u); // white shows black
    EXPECT_EQ(a.record.maxX(), 40);
    EXPECT_EQ(a.record.foot(), 2);

    // moveBy shifts the record's box and both copies together: the side-20 square moved by (100,
    // 5) spans x 100..120 and y 5..25.
    layout[1].moveBy(100, 5);
    const PlacedPiece& b = layout[1];
    EXPECT_EQ(b.record.minX(), 100);
    EXPECT_EQ(b.record.maxY(), 25);
    EXPECT_EQ(b.full.layers[0].contours[0].segments[0].x0(), 100);
    EXPECT_EQ(b.working.layers[0].contours[0].segments[0].x0(), 100);

    // After the first removal only index 0 is left, so removing index 1 is refused and changes
    // nothing.
    EXPECT_TRUE(layout.remove(0));
    EXPECT_FALSE(layout.remove(1));
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(layout[0].full.name(), "b");
    EXPECT_EQ(layout.fullRing().size(), layout.workingRing().size());
}

// The area is 1200 by 900; ends 0.004 past the frame still count as inside, and a box with a NaN
// coordinate counts as outside.
TEST(Quantities, PiecesOutsideTheWorkingAreaAreToldByTheirBox) {
    struct Case {
        const char* what;
        double minX, minY, maxX, maxY;
        bool outside;
    } cases[] = {
        {"inside", 10, 10, 200, 100, false},
        {"on the frame, within rounding", -0.004, 0, 1200.004, 900, false},
        {"across the right edge", 1100, 10, 1257.7, 100, true},
        {"across the bottom edge", 10, 800, 100, 925, true},
        {"left of the table", -30, 10, -5, 100, true},
        {"above the table", 10, -50, 100, 20, true},
        {"no box at all", std::nan(""), 0, 10, 10, true},
    };
    PlacedLayout layout;
    size_t expected = 0;
    for (const Case& c : cases) {
        PlacementRecord r;
        r.setBox(c.minX, c.minY, c.maxX, c.maxY);
        EXPECT_EQ(outsideWorkingArea(r, 1200, 900), c.outside) << c.what;
        PlacedPiece p = PlacedPiece::make(test::squarePiece("a", 10), 0, 0, 1);
        p.record = r;
        layout.add(p);
        // The bool adds 0 or 1, so expected ends as the number of outside cases, here 5.
        expected += c.outside;
    }
    EXPECT_EQ(countOutsideWorkingArea(layout, 1200, 900), expected);
}

} // namespace
} // namespace plaquet
