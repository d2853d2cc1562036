// Rectangle pieces: checks, the piece built and its quantity record.
#include "workspace/core/RectanglePiece.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace plaquet;

// A default RectangleInput needs only a colour to pass the check. The added piece appears once in
// pieces, as an identical copy in workingPieces, and as a count with footMode and hidden both 0.
TEST(RectanglePiece, DefaultsAddA100mmSquareWith999PerFoot) {
    DrawingRecord d;
    RectangleInput in;
    in.colour = 0x00FF00;
    ASSERT_EQ(checkRectangle(in, d), RectangleCheck::Ok);
    addRectangle(d, in);
    ASSERT_EQ(d.pieces.size(), 1u);
    ASSERT_EQ(d.workingPieces.size(), 1u);
    ASSERT_EQ(d.counts.size(), 1u);
    const PieceNode& p = d.pieces[0];
    EXPECT_EQ(p.name(), "RectName");
    ASSERT_EQ(p.layers.size(), 1u);
    EXPECT_EQ(p.layers[0].color(), 0x00FF00u);
    const ContourNode& c = p.layers[0].contours.at(0);
    EXPECT_EQ(c.closed(), 1u);
    ASSERT_EQ(c.segments.size(), 4u);
    // There are five corners so that segment i runs from corner i to corner i + 1, with the last
    // one closing back at the origin; every segment is of kind 0.
    const double corners[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.segments[i].kind(), 0);
        EXPECT_DOUBLE_EQ(c.segments[i].x0(), corners[i][0]);
        EXPECT_DOUBLE_EQ(c.segments[i].y0(), corners[i][1]);
        EXPECT_DOUBLE_EQ(c.segments[i].x1(), corners[i + 1][0]);
        EXPECT_DOUBLE_EQ(c.segments[i].y1(), corners[i + 1][1]);
    }
    EXPECT_EQ(d.workingPieces[0], p);
    const PieceCount& q = d.counts[0];
    EXPECT_EQ(q.name(), "RectName");
    EXPECT_EQ(q.sizeText(), "10");
    EXPECT_EQ(q.leftPlanned(), 999);
    EXPECT_EQ(q.rightPlanned(), 999);
    EXPECT_EQ(q.leftCompleted(), 0);
    EXPECT_EQ(q.footMode(), 0);
    EXPECT_EQ(q.hidden(), 0);

    // The same name and size again is a duplicate, while a different size text makes the same name
    // acceptable.
    EXPECT_EQ(checkRectangle(in, d), RectangleCheck::Duplicate);
    in.size = " 11 ";
    EXPECT_EQ(checkRectangle(in, d), RectangleCheck::Ok);
}

TEST(RectanglePiece, InvalidFieldsKeepTheDialogOpen) {
    DrawingRecord d;
    struct Case {
        const char* name;
        const char* size;
        const char* length;
        const char* width;
    } cases[] = {
        {"", "10", "5", "5"},   {"  ", "10", "5", "5"},     {"R", "", "5", "5"},
        {"R", "10", "", "5"},   {"R", "10", "5", "0.0005"}, {"R", "10", "abc", "5"},
        {"R", "10", "-4", "5"}, {"R", "10", "5", "nan"},
    };
    // Each case has one bad field: a blank name, an empty size or length, a non-numeric, negative
    // or nan value, or a width of 0.0005. A width of 0.001 on both sides still passes.
    for (const auto& c : cases) {
        RectangleInput in{c.name, c.size, c.length, c.width, 0};
        EXPECT_EQ(checkRectangle(in, d), RectangleCheck::Invalid) << c.name << c.length << c.width;
    }
    EXPECT_EQ(checkRectangle({"R", "10", "0.001", "0.001", 0}, d), RectangleCheck::Ok);
}

TEST(RectanglePiece, LongNamesAreCutAndComparedAsStored) {
    DrawingRecord d;
    RectangleInput in;
    in.name = std::string(50, 'a') + "鞋面鞋面鞋面"; // 62 narrow bytes
    // The cut keeps the 50 single bytes and four of the six two-byte characters, 58 bytes in all,
    // and the counts record stores that same cut name.
    addRectangle(d, in);
    EXPECT_EQ(d.pieces[0].name().size(), 58u); // no half character at the cut
    EXPECT_EQ(d.counts[0].name(), d.pieces[0].name());
    in.name += "x"; // differs only beyond the cut: the same stored name
    EXPECT_EQ(checkRectangle(in, d), RectangleCheck::Duplicate);
}
