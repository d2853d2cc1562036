// The camera layer's conversion to BGR: each GenICam Bayer pattern gives back
// the colour a mosaic was made from (GenICam's BayerRG8 is OpenCV's BayerBG).
#include "camera/sdk/BgrConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST(BgrConversion, BayerPatternsGiveBackTheColourOfTheMosaic) {
    constexpr int W = 12, H = 10;
    const int blue = 20, green = 120, red = 220;
    // Colour of the first two pixels of the first row as GenICam names them;
    // the second row holds the other two.
    const struct {
        uint32_t format;
        char pattern[5];  // row 0 col 0, row 0 col 1, row 1 col 0, row 1 col 1
    } cases[] = {{kcs::kBayerRG8, "RGGB"}, {kcs::kBayerBG8, "BGGR"},
                 {kcs::kBayerGR8, "GRBG"}, {kcs::kBayerGB8, "GBRG"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pattern);
        std::vector<unsigned char> mosaic(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const char c = k.pattern[(y % 2) * 2 + x % 2];
                mosaic[y * W + x] = static_cast<unsigned char>(c == 'R' ? red : c == 'G' ? green : blue);
            }
        std::vector<unsigned char> bgr(W * H * 3);
        ASSERT_TRUE(kcs::toBgr(mosaic.data(), W, H, k.format, bgr.data()));
        for (int y = 2; y < H - 2; ++y)
            for (int x = 2; x < W - 2; ++x) {
                const unsigned char* p = &bgr[(y * W + x) * 3];
                ASSERT_LE(std::abs(p[0] - blue), 2) << x << "," << y;
                ASSERT_LE(std::abs(p[1] - green), 2) << x << "," << y;
                ASSERT_LE(std::abs(p[2] - red), 2) << x << "," << y;
            }
    }
}

TEST(BgrConversion, PackedAndMonoFormatsAndRefusals) {
    const unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
    unsigned char out[6] = {};
    ASSERT_TRUE(kcs::toBgr(rgb, 2, 1, kcs::kRGB8, out));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 6), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));
    ASSERT_TRUE(kcs::toBgr(rgb, 2, 1, kcs::kBGR8, out));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 6), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
    const unsigned char mono[2] = {9, 200};
    ASSERT_TRUE(kcs::toBgr(mono, 2, 1, kcs::kMono8, out));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 6), (std::vector<unsigned char>{9, 9, 9, 200, 200, 200}));

    const uint32_t mono16 = 0x01100007u;
    EXPECT_EQ(kcs::bytesPerPixel(mono16), 0);
    EXPECT_FALSE(kcs::toBgr(mono, 1, 1, mono16, out));
    EXPECT_EQ(kcs::bytesPerPixel(kcs::kBayerRG8), 1);
    EXPECT_EQ(kcs::bytesPerPixel(kcs::kRGB8), 3);
}
