// Instance and result files: malformed input refused with a reason, a result
// read back equal to what was written, and the layout check catching faults.
#include "nesting/core/NestInstance.h"
#include "nesting/core/LayoutCheck.h"

#include <gtest/gtest.h>

using namespace plaquet::nesting;

namespace {

// Fixture hide: a 300x200 outline with gap 2, one 10x10 hole at 100..110, a grade-1 zone over x
// 200..300, and one type A, 50x20, with turns 0 and 180, quantities L 2 and R 1, and min_quality
// 2.
const char* kHide = R"({"gap_mm": 2,
  "hide": {"outline": [[0,0],[300,0],[300,200],[0,200]]},
  "defects": [{"kind": "hole", "outline": [[100,100],[110,100],[110,110],[100,110]]}],
  "quality_zones": [{"quality": 1, "outline": [[200,0],[300,0],[300,200],[200,200]]}],
  "placed": [],
  "remaining": [{"name": "A", "outline_L": [[0,0],[50,0],[50,20],[0,20]],
                 "outline_R": [[0,0],[50,0],[50,20],[0,20]], "rotations_deg": [0, 180],
                 "quantity": {"L": 2, "R": 1}, "min_quality": 2}]})";

TEST(NestInstance, ReadsHideAndStrip) {
    std::string error;
    const auto p = readInstance(kHide, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_FALSE(p->strip);
    EXPECT_EQ(p->gap, 2);
    EXPECT_EQ(p->obstacles.size(), 1u);
    ASSERT_EQ(p->zones.size(), 1u);
    EXPECT_EQ(p->zones[0].quality, 1);
    ASSERT_EQ(p->types.size(), 1u);
    EXPECT_EQ(p->types[0].quantity[kLeft], 2);
    EXPECT_EQ(p->types[0].quantity[kRight], 1);
    EXPECT_EQ(p->types[0].minQuality, 2);

    // The strip form uses strip_height and items instead of hide: item id 3 becomes the type name
    // "3", and its five-point outline repeats the first point, which leaves four.
    const auto s = readInstance(R"({"name": "s", "strip_height": 10, "items": [{"id": 3,
        "demand": 2, "allowed_orientations": [0, 90], "shape": {"type": "simple_polygon",
        "data": [[0,0],[4,0],[4,4],[0,4],[0,0]]}}]})");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->strip);
    EXPECT_EQ(s->types[0].name, "3");
    EXPECT_EQ(s->types[0].outline[kLeft].size(), 4u) << "closing point dropped";
}

TEST(NestInstance, RefusesMalformedInput) {
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"remaining": []})", "missing \"hide\""},
        {R"({"hide": {"outline": [[0,0],[1,0]]}, "remaining": []})", "3 to 100000 points"},
        {R"({"hide": {"outline": [[0,0],[1,0],[2,0]]}, "remaining": []})", "without area"},
        {R"({"hide": {"outline": [[0,0],[1e300,0],[0,1]]}, "remaining": []})", "out of range"},
        {R"({"hide": {"outline": [[0,0],[1,0],[0,"a"]]}, "remaining": []})", "not a number"},
        {R"({"gap_mm": -1, "hide": {"outline": [[0,0],[1,0],[0,1]]}, "remaining": []})", "gap_mm"},
        {R"({"hide": {"outline": [[0,0],[1,0],[0,1]]}, "remaining": [{"name": "A",
            "outline_L": [[0,0],[1,0],[0,1]], "quantity": {"L": -1}}]})",
         "quantity"},
        {R"({"hide": {"outline": [[0,0],[1,0],[0,1]]}, "remaining": [{"name": "A",
            "outline_L": [[0,0],[1,0],[0,1]], "quantity": {"L": 60000, "R": 60000}}]})",
         "too many pieces"},
        {R"({"strip_height": 0, "items": []})", "strip_height"},
        {"{\"hide\": ", "parse"},
    };
    // Each case must be refused, and its error text must contain the reason substring, so
    // rewording a message in readInstance breaks this loop.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readInstance(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(NestInstance, ResultRoundTripAndCheck) {
    const auto p = readInstance(kHide);
    ASSERT_TRUE(p);
    FillResult r;
    r.placements = {{0, kLeft, 0, 10, 10}, {0, kRight, 180, 140, 60}};
    // Writes the result with resultJson and parses it back against the same instance; the second
    // placement's foot, turn and x offset must come through unchanged.
    const auto back = readResult(*p, resultJson(*p, r, "test"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1].foot, kRight);
    EXPECT_EQ((*back)[1].rotation, 180);
    EXPECT_EQ((*back)[1].dx, 140);
    EXPECT_TRUE(checkLayout(*p, *back).feasible);

    // Each fault the check must see: too near the edge, too near a defect,
    // two pieces too close, on a zone of too low a grade, a turn not
    // allowed, more copies than planned.
    const struct {
        // With gap 2: dx 1 is 1 mm from x=0; a piece at y 111 is 1 mm above the hole's top at 110;
        // pieces spanning 10..60 and 61..111 are 1 apart; 190..240 reaches the grade-1 zone at
        // x=200; 90 is not in {0, 180}; two right copies exceed R 1.
        std::vector<Placement> layout;
        const char* what;
    } faults[] = {
        {{{0, kLeft, 0, 1, 10}}, "edge"},
        {{{0, kLeft, 0, 60, 111}}, "obstacle"},
        {{{0, kLeft, 0, 10, 10}, {0, kLeft, 0, 61, 10}}, "apart"},
        {{{0, kLeft, 0, 190, 50}}, "zone"},
        {{{0, kLeft, 90, 30, 60}}, "turn"},
        {{{0, kRight, 0, 10, 10}, {0, kRight, 0, 10, 50}}, "planned"},
    };
    for (const auto& f : faults) {
        const CheckReport c = checkLayout(*p, f.layout);
        EXPECT_FALSE(c.feasible) << f.what;
        ASSERT_FALSE(c.errors.empty()) << f.what;
        // Only the first error is matched, so each fault layout must trip no other check that
        // would be reported before it.
        EXPECT_NE(c.errors.front().find(f.what), std::string::npos) << c.errors.front();
    }
}

} // namespace
