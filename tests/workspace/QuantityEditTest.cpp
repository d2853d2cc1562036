// Batch and single piece quantity edits.
#include "workspace/core/QuantityEdit.h"

#include <gtest/gtest.h>

using namespace plaquet;

// Fields run left planned, left completed, right planned, right completed. With true as the second
// argument the completed fields may be empty, but a planned one may not. A negative or non-numeric
// entry fails either way, while spaces around a number are allowed, so " 14 " reads as 14.
TEST(QuantityEdit, BatchNeedsItsFieldsAndOnlyPlannedSkipsTheCompleted) {
    EXPECT_FALSE(readBatchQuantities({"", "0", "10", "0"}, true));
    EXPECT_FALSE(readBatchQuantities({"10", "", "10", "0"}, false));
    EXPECT_FALSE(readBatchQuantities({"-1", "0", "10", "0"}, false));
    EXPECT_FALSE(readBatchQuantities({"x", "0", "10", "0"}, false));
    auto q = readBatchQuantities({"12", "", " 14 ", ""}, true);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->leftPlanned, 12);
    EXPECT_EQ(q->rightPlanned, 14);

    DrawingRecord d;
    d.counts.assign(3, PieceCount::withDefaults("p", "1"));
    for (auto& c : d.counts) {
        c.setLeftCompleted(4);
        c.setRightCompleted(4);
    }
    // Counts 1 and 2 test the skips: foot mode 0 leaves the right foot alone, and a hidden piece
    // is not touched at all; both start from the default of 10 planned.
    d.counts[1].setFootMode(0);
    d.counts[2].setHidden(1);
    applyBatchQuantities(d, *q);
    EXPECT_EQ(d.counts[0].leftPlanned(), 12);
    EXPECT_EQ(d.counts[0].rightPlanned(), 14);
    EXPECT_EQ(d.counts[0].leftCompleted(), 4);
    EXPECT_EQ(d.counts[1].rightPlanned(), 10); // left/right off: right untouched
    EXPECT_EQ(d.counts[2].leftPlanned(), 10);  // hidden

    // A full batch writes the completed values as given, so piece 0 ends with 2 left completed
    // against 1 planned.
    applyBatchQuantities(d, *readBatchQuantities({"1", "2", "3", "5"}, false));
    EXPECT_EQ(d.counts[0].leftCompleted(), 2);
    EXPECT_EQ(d.counts[0].rightCompleted(), 5);
    EXPECT_EQ(d.counts[1].rightCompleted(), 4);
}

TEST(QuantityEdit, OnePieceWritesTheRightFootOnlyWithLeftRight) {
    PieceCount c = PieceCount::withDefaults("p", "1");
    EXPECT_TRUE(applyOneQuantities(c, {"3", "1", "x", ""}, false));
    EXPECT_EQ(c.leftPlanned(), 3);
    EXPECT_EQ(c.leftCompleted(), 1);
    EXPECT_EQ(c.rightPlanned(), 10);
    // A bad right field fails the whole edit: the valid "4" for the left foot is not written
    // either.
    EXPECT_FALSE(applyOneQuantities(c, {"4", "1", "x", "0"}, true));
    EXPECT_EQ(c.leftPlanned(), 3);
    EXPECT_TRUE(applyOneQuantities(c, {"4", "1", "6", "2"}, true));
    EXPECT_EQ(c.rightPlanned(), 6);
    EXPECT_EQ(c.rightCompleted(), 2);
}
