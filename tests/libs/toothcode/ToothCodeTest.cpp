// The tooth-code module through its exported entry points, loaded from the
// program folder as the program loads it: the notch of each letter inward
// and outward, the spacings, curved outlines, and every refusal.
#include "libs/pieceproc/PieceProc.h"
#include "libs/toothcode/ToothCode.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace plaquet::toothcode {
namespace {

struct Module {
    void* handle = nullptr;
    GenerateFn generate = nullptr;
    ReleaseFn release = nullptr;
    LastRefusalFn lastRefusal = nullptr;
    Module() {
        handle = dlopen((std::string(PLAQUET_BIN_DIR) + "/" + kModuleFile).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        generate = reinterpret_cast<GenerateFn>(dlsym(handle, kGenerateName));
        release = reinterpret_cast<ReleaseFn>(dlsym(handle, kReleaseName));
        lastRefusal = reinterpret_cast<LastRefusalFn>(dlsym(handle, kLastRefusalName));
    }
    ~Module() {
        if (handle)
            dlclose(handle);
    }
};

Module& module() {
    static Module m;
    return m;
}

struct Pt {
    double x, y;
};

ContourNode polygon(const std::vector<Pt>& pts) {
    ContourNode c;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        c.segments.push_back(SegmentNode::line(a.x, a.y, b.x, b.y));
    }
    c.setClosed(1);
    return c;
}

ContourNode rect(double w, double h) {
    return polygon({{0, 0}, {w, 0}, {w, h}, {0, h}});
}

ToothParams params(const char* pattern, int inward, double w = 2.5, double h = 2.5,
                   double d = 2.0, double hd = 4.0) {
    ToothParams p;
    p.inward = inward;
    std::strncpy(p.pattern, pattern, sizeof p.pattern - 1);
    p.patternLength = static_cast<int32_t>(std::strlen(pattern));
    p.width = w;
    p.height = h;
    p.spacing = d;
    p.halfSpacing = hd;
    return p;
}

struct Result {
    std::vector<Pt> pts; // segment starts
    bool all_lines = true;
    double outX = NAN, outY = NAN;
    Refusal refusal = Refusal::None;
    std::string message;
    bool ok = false;
};

Result generate(const ContourNode& c, const ToothParams& p, double x, double y,
                double mmPerPixel = 0.1) {
    Module& m = module();
    Result r;
    ContourNode* out = m.generate(&c, &p, x, y, &r.outX, &r.outY, mmPerPixel, kModeApply);
    if (!out) {
        const char* msg = nullptr;
        r.refusal = static_cast<Refusal>(m.lastRefusal(&msg));
        r.message = msg ? msg : "";
        return r;
    }
    r.ok = true;
    for (const SegmentNode& s : out->segments) {
        r.pts.push_back({s.x0(), s.y0()});
        r.all_lines = r.all_lines && s.kind() == SegmentNode::kLine;
    }
    // The ring is closed: each end is the next start.
    for (size_t i = 0; i < out->segments.size(); ++i) {
        const SegmentNode& a = out->segments[i];
        const SegmentNode& b = out->segments[(i + 1) % out->segments.size()];
        EXPECT_EQ(a.x1(), b.x0());
        EXPECT_EQ(a.y1(), b.y0());
    }
    m.release(out);
    return r;
}

class ToothCode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module().handle, nullptr) << dlerror();
        ASSERT_NE(module().generate, nullptr);
        ASSERT_NE(module().release, nullptr);
        ASSERT_NE(module().lastRefusal, nullptr);
    }
};

// The points of the notches cut into the bottom edge (y = 0) of a rectangle
// whose inside lies at y > 0: those off the edge.
std::vector<Pt> offEdge(const Result& r) {
    std::vector<Pt> out;
    for (const Pt& p : r.pts)
        if (std::abs(p.y) > 1e-9)
            if (p.y < 49) // not the far side of the rectangle
                out.push_back(p);
    return out;
}

TEST_F(ToothCode, EachLetterCutsItsNotchInwardOrOutward) {
    struct Case {
        const char* pattern;
        int inward;
        double depth;     // deepest point of the notch
        size_t offPoints; // notch points off the edge
        double apexX;     // x of the deepest point (first one)
    };
    const Case cases[] = {
        {"V", 1, 2.5, 1, 21.25}, {"V", 0, -2.5, 1, 21.25},
        {"U", 1, 2.5, 9, 21.25}, // 2 straight sides + 7 points of the round bottom
        {"U", 0, -2.5, 9, 21.25}, {"H", 1, 1.25, 2, 20.0}, {"H", 0, -1.25, 2, 20.0},
        {"v", 1, 2.5, 1, 21.25}, // lower case reads as upper case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + (c.inward ? " inward" : " outward"));
        Result r = generate(rect(100, 50), params(c.pattern, c.inward), 20, 0.4);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(r.all_lines);
        EXPECT_DOUBLE_EQ(r.outX, 20);
        EXPECT_DOUBLE_EQ(r.outY, 0);
        std::vector<Pt> notch = offEdge(r);
        ASSERT_EQ(notch.size(), c.offPoints);
        Pt deepest = notch[0];
        for (const Pt& p : notch) {
            EXPECT_GE(p.x, 20 - 1e-9);
            EXPECT_LE(p.x, 22.5 + 1e-9);
            EXPECT_GT(p.y * c.depth, 0) << "every notch point on the chosen side";
            if (std::abs(p.y) > std::abs(deepest.y) + 1e-9)
                deepest = p;
        }
        EXPECT_NEAR(deepest.y, c.depth, 1e-9);
        EXPECT_NEAR(deepest.x, c.apexX, 1e-9);
    }
}

TEST_F(ToothCode, TeethFollowOneAnotherAtTheSpacingAndHalfMarksAtTheHalfSpacing) {
    // VVH: V at [10, 12.5], V at [14.5, 17], H after the half-size spacing at [21, 23.5].
    Result r = generate(rect(100, 50), params("VVH", 1, 2.5, 2.5, 2.0, 4.0), 10, 0);
    ASSERT_TRUE(r.ok) << r.message;
    std::vector<double> onEdge;
    for (const Pt& p : r.pts)
        if (p.y == 0 && p.x > 5 && p.x < 50)
            onEdge.push_back(p.x);
    ASSERT_EQ(onEdge.size(), 6u);
    const double want[] = {10, 12.5, 14.5, 17, 21, 23.5};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(onEdge[i], want[i], 1e-9) << i;
}

TEST_F(ToothCode, ThePatternFollowsTheContourDirectionAroundACorner) {
    // Starting 1 mm before the corner (100, 0): the second tooth lies on the
    // right side at [3.5, 6], cut along that side.
    Result r = generate(rect(100, 50), params("VV", 1), 99, 0);
    ASSERT_TRUE(r.ok) << r.message;
    bool apexOnRightSide = false;
    for (const Pt& p : r.pts)
        if (std::abs(p.x - 97.5) < 1e-9 && std::abs(p.y - 4.75) < 1e-9)
            apexOnRightSide = true;
    EXPECT_TRUE(apexOnRightSide);
}

TEST_F(ToothCode, NotchesOnACurvedOutlineAreCutAlongItsTangent) {
    // A circle of radius 40 made of 720 sections, inward V teeth.
    std::vector<Pt> pts;
    for (int i = 0; i < 720; ++i) {
        double a = 2 * M_PI * i / 720;
        pts.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
    }
    Result r = generate(polygon(pts), params("VVV", 1), 90.2, 50);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NEAR(r.outX, 90, 1e-9);
    int apexes = 0;
    for (const Pt& p : r.pts) {
        double radius = std::hypot(p.x - 50, p.y - 50);
        if (radius < 39) {
            // Apex: 2.5 mm deep from the chord; the chord itself lies a hair inside the circle.
            EXPECT_NEAR(radius, 40 - 2.5, 0.05);
            ++apexes;
        } else {
            EXPECT_NEAR(radius, 40, 1e-3) << "every other point stays on the circle";
        }
    }
    EXPECT_EQ(apexes, 3);
}

TEST_F(ToothCode, ACurvedContourIsRefusedUntilPreparedIntoStraightSections) {
    ContourNode c;
    c.segments.push_back(SegmentNode::make(SegmentNode::kCurveStart, 0, 0, 30, -20));
    c.segments.push_back(SegmentNode::make(SegmentNode::kCurveEnd, 70, -20, 100, 0));
    c.segments.push_back(SegmentNode::line(100, 0, 100, 50));
    c.segments.push_back(SegmentNode::line(100, 50, 0, 50));
    c.segments.push_back(SegmentNode::line(0, 50, 0, 0));
    c.setKind(ContourNode::kKindCurves);
    c.setClosed(1);
    Result raw = generate(c, params("V", 1), 0, 50);
    EXPECT_EQ(raw.refusal, Refusal::HasCurves);

    ContourNode prepared = pieceproc::prepareForSizeMarks(c);
    Result r = generate(prepared, params("V", 1), 50, -15);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.all_lines);
    EXPECT_GT(r.pts.size(), c.segments.size() + 2);
}

TEST_F(ToothCode, RefusalsLeaveNothingAndSayWhy) {
    struct Case {
        const char* name;
        ContourNode contour;
        ToothParams params;
        double x, y, scale;
        Refusal refusal;
    };
    ContourNode open = rect(100, 50);
    open.segments.pop_back();
    open.setClosed(0);
    // A disc of radius 8: one U notch 6 mm deep fits, two side by side meet.
    std::vector<Pt> circle;
    for (int i = 0; i < 200; ++i)
        circle.push_back({10 + 8 * std::cos(2 * M_PI * i / 200), 10 + 8 * std::sin(2 * M_PI * i / 200)});
    ContourNode disc = polygon(circle);
    ToothParams badLength = params("V", 1);
    badLength.patternLength = 1024;
    const Case cases[] = {
        // 10 pixels of 0.1 mm: a click 1.5 mm away is too far, 0.9 mm is not.
        {"click too far", rect(100, 50), params("V", 1), 20, 1.5, 0.1, Refusal::TooFar},
        {"too long for the piece", rect(10, 5), params("VVVVVVVV", 1), 2, 0, 0.1,
         Refusal::TooLong},
        {"deeper than a narrow piece", rect(100, 2), params("V", 1, 2.5, 3.0), 20, 0, 0.1,
         Refusal::DoesNotFit},
        {"two deep notches meeting on a tight bend", disc, params("UU", 1, 2.5, 6.0, 0.2), 18,
         10, 0.1, Refusal::DoesNotFit},
        {"unknown letter", rect(100, 50), params("VX", 1), 20, 0, 0.1, Refusal::BadPattern},
        {"empty pattern", rect(100, 50), params("", 1), 20, 0, 0.1, Refusal::BadPattern},
        {"length beyond the block", rect(100, 50), badLength, 20, 0, 0.1, Refusal::BadPattern},
        {"zero width", rect(100, 50), params("V", 1, 0), 20, 0, 0.1, Refusal::BadDimensions},
        {"negative spacing", rect(100, 50), params("VV", 1, 2.5, 2.5, -1), 20, 0, 0.1,
         Refusal::BadDimensions},
        {"open contour", open, params("V", 1), 20, 0, 0.1, Refusal::NotOutline},
        {"no scale", rect(100, 50), params("V", 1), 20, 0, 0, Refusal::BadArguments},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourNode before = c.contour;
        Result r = generate(c.contour, c.params, c.x, c.y, c.scale);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.refusal, c.refusal) << r.message;
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(c.contour, before);
    }
    EXPECT_TRUE(generate(rect(100, 50), params("V", 1), 20, 0.9, 0.1).ok);
    EXPECT_TRUE(generate(disc, params("U", 1, 2.5, 6.0, 0.2), 18, 10).ok);
}

TEST_F(ToothCode, APatternOverTheFirstPointStartsTheOutlineWhereThePatternStarts) {
    // The first point is (0, 0); a pattern from (0, 6) runs down the left
    // side and over it.
    Result r = generate(rect(100, 50), params("VV", 1), 0, 6);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_DOUBLE_EQ(r.pts.front().x, 0);
    EXPECT_DOUBLE_EQ(r.pts.front().y, 6);
    // Started on the left side, the same pattern 3 mm lower meets the first
    // tooth's notch with its second one (cut across the corner): refused.
    EXPECT_EQ(generate(rect(100, 50), params("VV", 1), 0, 3).refusal, Refusal::DoesNotFit);
}

TEST_F(ToothCode, TheParameterBlockIsReadByItsByteOffsets) {
    // Built as raw bytes at the documented offsets, not through the struct.
    unsigned char block[1064] = {};
    int32_t inward = 1, length = 2;
    double w = 4, h = 3, d = 1, hd = 6;
    std::memcpy(block + 0, &inward, 4);
    std::memcpy(block + 4, "VH", 2);
    std::memcpy(block + 1028, &length, 4);
    std::memcpy(block + 1032, &w, 8);
    std::memcpy(block + 1040, &h, 8);
    std::memcpy(block + 1048, &d, 8);
    std::memcpy(block + 1056, &hd, 8);
    Result r = generate(rect(100, 50), *reinterpret_cast<const ToothParams*>(block), 10, 0);
    ASSERT_TRUE(r.ok) << r.message;
    // V [10, 14] apex 3 deep inward; H after 6 mm at [20, 24], 1.5 deep.
    std::vector<Pt> notch = offEdge(r);
    ASSERT_EQ(notch.size(), 3u);
    EXPECT_NEAR(notch[0].x, 12, 1e-9);
    EXPECT_NEAR(notch[0].y, 3, 1e-9);
    EXPECT_NEAR(notch[1].x, 20, 1e-9);
    EXPECT_NEAR(notch[1].y, 1.5, 1e-9);
    EXPECT_NEAR(notch[2].x, 24, 1e-9);
}

} // namespace
} // namespace plaquet::toothcode
