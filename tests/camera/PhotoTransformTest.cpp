// Rotation, mirror and bottom-first storage of photographs against a
// pixel-by-pixel reference written from the index formulas.
#include "camera/PhotoTransform.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using oculon::photoSize;
using oculon::transformFrame;

namespace {

// Reference: rotation output (i, j) = input (j, W - 1 - i); mirror 1 takes
// column w - 1 - j, 2 row h - 1 - i, 3 both; bottom-first reverses rows.
std::vector<uint8_t> reference(const std::vector<uint8_t>& in, int W, int H, int rotate,
                               int mirror, bool bottomFirst) {
    // Only rotate modes 1 and 2 swap the sides here. Modes 0 and 3 copy the frame unturned, which
    // matches the size check in the second test.
    const bool turn = rotate == 1 || rotate == 2;
    const int w = turn ? H : W, h = turn ? W : H;
    std::vector<uint8_t> rotated(static_cast<size_t>(w) * h * 3);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            for (int c = 0; c < 3; ++c) {
                // When turned, output row i reads input column W - 1 - i. For W = 3, H = 2 the
                // output is 2 wide and 3 high, so output (0, 0) takes input (0, 2) and output (2,
                // 1) takes input (1, 0).
                const int si = turn ? j : i, sj = turn ? W - 1 - i : j;
                rotated[(i * w + j) * 3 + c] = in[(si * W + sj) * 3 + c];
            }
    std::vector<uint8_t> out(rotated.size());
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            // Mirroring reads from the already rotated image, so it flips the output's own axes
            // rather than the input's.
            int si = (mirror == 2 || mirror == 3) ? h - 1 - i : i;
            const int sj = (mirror == 1 || mirror == 3) ? w - 1 - j : j;
            // Bottom-first storage only changes where the mirrored row is written, after the
            // mirror has been applied.
            const int row = bottomFirst ? h - 1 - i : i;
            for (int c = 0; c < 3; ++c) out[(row * w + j) * 3 + c] = rotated[(si * w + sj) * 3 + c];
        }
    return out;
}

}  // namespace

TEST(PhotoTransform, EveryRotationAndMirrorMatchesTheReference) {
    std::mt19937 random(19);
    // The sizes cover a single pixel, both wide and tall shapes, and odd sides, so a swapped W and
    // H in an index would show up.
    const struct { int w, h; } sizes[] = {{1, 1}, {3, 2}, {2, 5}, {17, 9}};
    for (auto size : sizes) {
        std::vector<uint8_t> frame(static_cast<size_t>(size.w) * size.h * 3);
        // The fixed seed keeps failures reproducible, and random bytes make a misplaced channel or
        // pixel visible.
        for (auto& b : frame) b = static_cast<uint8_t>(random());
        for (int rotate = 0; rotate <= 3; ++rotate)
            for (int mirror = 0; mirror <= 3; ++mirror)
                for (bool bottomFirst : {false, true}) {
                    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " rotate "
                                                    << rotate << " mirror " << mirror
                                                    << " bottomFirst " << bottomFirst);
                    int w = 0, h = 0;
                    photoSize(size.w, size.h, rotate, w, h);
                    // The 0xEE fill exposes any byte that the transform leaves unwritten.
                    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3, 0xEE);
                    ASSERT_TRUE(transformFrame(frame.data(), size.w, size.h, rotate, mirror,
                                               bottomFirst, out.data()));
                    EXPECT_EQ(out, reference(frame, size.w, size.h, rotate, mirror, bottomFirst));
                }
    }
}

TEST(PhotoTransform, SizesAndSpecialCases) {
    int w = 0, h = 0;
    photoSize(2448, 2048, 1, w, h);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 2448);
    photoSize(2448, 2048, 3, w, h);  // only modes 1 and 2 turn the image
    EXPECT_EQ(w, 2448);

    // Top-bottom mirror stored bottom row first gives the rows as delivered.
    const std::vector<uint8_t> frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2
    std::vector<uint8_t> out(frame.size());
    // With mirror 2 the row flip and the bottom-first storage cancel out: output row h - 1 - i
    // receives rotated row h - 1 - i, so the 2 x 2 frame comes back unchanged.
    ASSERT_TRUE(transformFrame(frame.data(), 2, 2, 0, 2, true, out.data()));
    EXPECT_EQ(out, frame);

    // A mirror mode outside 0..3 writes nothing.
    std::vector<uint8_t> untouched(frame.size(), 0xEE);
    // Values on both sides of the range are tried, 4 above and -1 below.
    EXPECT_FALSE(transformFrame(frame.data(), 2, 2, 0, 4, true, untouched.data()));
    EXPECT_FALSE(transformFrame(frame.data(), 2, 2, 0, -1, true, untouched.data()));
    EXPECT_EQ(untouched, std::vector<uint8_t>(frame.size(), 0xEE));
}
