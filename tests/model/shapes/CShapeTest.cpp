// Bounds, closing and sorting of shapes.
#include "model/shapes/CShape.h"
#include "ShapeFixtures.h"
#include "model/shapes/CShapeExQuickSortArray.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace plaquet;

TEST(CShapeBounds, CurveNotControlPointsDecides) {
    CShape s;
    EXPECT_EQ(s.GetBounds(), RectF{}); // empty path
    ShapePath p;
    // Controls stick out 10 above and beyond the ends; the curve reaches
    // only y = -7.5 and stays between x = 0 and 10.
    p.addBezier({0, 0}, {-5, -10}, {15, -10}, {10, 0});
    s.setPath(p);
    const RectF b = s.GetBounds();
    EXPECT_NEAR(b.y, -7.5, 1e-3);
    EXPECT_NEAR(b.height, 7.5, 1e-3);
    EXPECT_GT(b.x, -1.5f); // the true extreme is about -1.44
    EXPECT_LT(b.right(), 11.5f);
    EXPECT_NEAR(b.right(), 10 - b.x, 1e-3); // the curve is symmetric

    // Editing the path marks the cached bounds stale.
    s.editPath().addLine({10, 0}, {30, 5});
    EXPECT_FLOAT_EQ(s.GetBounds().right(), 30);
    EXPECT_FLOAT_EQ(s.GetBounds().bottom(), 5);
}

TEST(CShapeClose, ClosesOnlyWhenEndsAreWithinAThousandth) {
    struct Case {
        const char* name;
        ShapePath path;
        int expected;
    };
    ShapePath alreadyClosed = test::polyline({{0, 0}, {5, 0}, {5, 5}});
    alreadyClosed.closeFigure();
    const Case cases[] = {
        {"0.0009 apart", test::polyline({{0, 0}, {5, 0}, {5, 5}, {0.0009f, 0.0009f}}), 1},
        {"0.001 apart", test::polyline({{0, 0}, {5, 0}, {5, 5}, {0.001f, 0.001f}}), 0},
        {"close on one axis only", test::polyline({{0, 0}, {5, 0}, {5, 5}, {0, 0.5f}}), 0},
        {"two points never close", test::polyline({{0, 0}, {0, 0}}), 0},
        {"close bit set", alreadyClosed, 1},
    };
    for (const Case& c : cases) {
        CShape s;
        s.setPath(c.path);
        EXPECT_EQ(s.CloseIfEndsMeet(), c.expected) << c.name;
        EXPECT_EQ(s.path().closesFigure(s.path().size() - 1), c.expected == 1) << c.name;
    }
}

TEST(CShapeExQuickSortArray, ModesOrderByBoundsOrSequence) {
    // Boxes (left, top) chosen so that every mode gives another order.
    const PointF corners[] = {{5, 1}, {1, 3}, {3, 1}, {1, 2}, {4, 3}};
    std::vector<std::unique_ptr<CShape>> owned;
    CShapeExQuickSortArray arr;
    for (int i = 0; i < 5; ++i) {
        const PointF c = corners[i];
        owned.push_back(test::shape(test::polyline({c, {c.x + 1, c.y + 1}})));
        owned.back()->sequence = 4 - i;
        arr.Add(owned.back().get());
    }
    auto order = [&] {
        std::string s;
        for (CShape* p : arr.items())
            s += std::to_string(4 - p->sequence);
        return s;
    };
    struct Case {
        int mode;
        std::string expected; // indices into corners
    };
    // Mode 1 and 20 leave ties in the order the partition makes; only the
    // key order is checked for them.
    const Case cases[] = {{10, "20314"}, {30, "31240"}, {2, "43210"}, {7, "43210"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(arr.Sort(c.mode));
        EXPECT_EQ(order(), c.expected) << "mode " << c.mode;
    }
    ASSERT_TRUE(arr.Sort(CShapeExQuickSortArray::kByTop));
    for (size_t i = 1; i < arr.GetSize(); ++i)
        EXPECT_LE(arr.GetAt(i - 1)->GetBounds().y, arr.GetAt(i)->GetBounds().y);
    ASSERT_TRUE(arr.Sort(CShapeExQuickSortArray::kByLeft));
    for (size_t i = 1; i < arr.GetSize(); ++i)
        EXPECT_LE(arr.GetAt(i - 1)->GetBounds().x, arr.GetAt(i)->GetBounds().x);

    CShapeExQuickSortArray one;
    one.Add(owned[0].get());
    EXPECT_FALSE(one.Sort(1));
    EXPECT_THROW(one.SetSize(-1), std::invalid_argument);
}
