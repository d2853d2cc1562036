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

    // A format not converted is refused, and named by its number.
    const uint32_t rgb10 = 0x02300018u;
    EXPECT_EQ(kcs::bytesPerPixel(rgb10), 0);
    EXPECT_EQ(kcs::frameBytes(rgb10, 2, 2), 0u);
    EXPECT_FALSE(kcs::toBgr(mono, 1, 1, rgb10, out));
    EXPECT_EQ(kcs::formatName(rgb10), "0x02300018");
    EXPECT_EQ(kcs::formatName(kcs::kMono12p), "Mono12p");
    EXPECT_EQ(kcs::bytesPerPixel(kcs::kBayerRG8), 1);
    EXPECT_EQ(kcs::bytesPerPixel(kcs::kRGB8), 3);
}

// Samples of more than 8 bits, stored in 16-bit words or packed, each give
// their 8 high bits: four pixels with the samples 0, 1/3, 2/3 and the full
// range of the format.
TEST(BgrConversion, DeepAndPackedSamplesKeepTheirHighByte) {
    auto words = [](std::vector<unsigned> samples) {
        std::vector<unsigned char> b;
        for (unsigned s : samples) {
            b.push_back(static_cast<unsigned char>(s & 0xFF));
            b.push_back(static_cast<unsigned char>(s >> 8));
        }
        return b;
    };
    // Little-endian bit stream of `bits`-bit samples.
    auto stream = [](std::vector<unsigned> samples, int bits) {
        std::vector<unsigned char> b((samples.size() * bits + 7) / 8, 0);
        for (size_t i = 0; i < samples.size(); ++i)
            for (int k = 0; k < bits; ++k)
                if (samples[i] >> k & 1)
                    b[(i * bits + k) / 8] |= static_cast<unsigned char>(1u << ((i * bits + k) % 8));
        return b;
    };
    // GigE Vision packing: high bits of pixel 0 in byte 0, of pixel 1 in byte 2.
    auto gige = [](std::vector<unsigned> samples, int bits) {
        std::vector<unsigned char> b;
        const int low = bits - 8;
        for (size_t i = 0; i < samples.size(); i += 2) {
            b.push_back(static_cast<unsigned char>(samples[i] >> low));
            b.push_back(static_cast<unsigned char>((samples[i] & ((1u << low) - 1)) |
                                                   (samples[i + 1] & ((1u << low) - 1)) << 4));
            b.push_back(static_cast<unsigned char>(samples[i + 1] >> low));
        }
        return b;
    };
    auto ramp = [](int bits) {
        const unsigned top = (1u << bits) - 1;
        return std::vector<unsigned>{0, top / 3, 2 * top / 3, top};
    };
    const struct {
        const char* name;
        uint32_t format;
        int bits;
        std::vector<unsigned char> data;
    } cases[] = {
        {"Mono10", kcs::kMono10, 10, words(ramp(10))},
        {"Mono12", kcs::kMono12, 12, words(ramp(12))},
        {"Mono16", kcs::kMono16, 16, words(ramp(16))},
        {"Mono10p", kcs::kMono10p, 10, stream(ramp(10), 10)},
        {"Mono12p", kcs::kMono12p, 12, stream(ramp(12), 12)},
        {"Mono10Packed", kcs::kMono10Packed, 10, gige(ramp(10), 10)},
        {"Mono12Packed", kcs::kMono12Packed, 12, gige(ramp(12), 12)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(kcs::frameBytes(k.format, 4, 1), k.data.size());
        unsigned char out[12] = {};
        ASSERT_TRUE(kcs::toBgr(k.data.data(), 4, 1, k.format, out));
        const auto want = ramp(k.bits);
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(out[3 * i + c], want[i] >> (k.bits - 8)) << "pixel " << i;
    }

    // A 12-bit Bayer mosaic gives the colour of its high bytes.
    constexpr int W = 8, H = 8;
    std::vector<unsigned> mosaic(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            mosaic[y * W + x] = (y % 2 == 0 && x % 2 == 0) ? 220u << 4 : (y % 2 && x % 2) ? 20u << 4 : 120u << 4;
    std::vector<unsigned char> bgr(W * H * 3);
    ASSERT_TRUE(kcs::toBgr(words(mosaic).data(), W, H, kcs::kBayerRG12, bgr.data()));
    const unsigned char* p = &bgr[(4 * W + 4) * 3];
    EXPECT_NEAR(p[0], 20, 2);
    EXPECT_NEAR(p[1], 120, 2);
    EXPECT_NEAR(p[2], 220, 2);

    // YUV 4:2:2 without colour is grey, following the luma; both byte
    // orders give the same picture.
    const unsigned char uyvy[4] = {128, 90, 128, 200}, yuyv[4] = {90, 128, 200, 128};
    unsigned char a[6] = {}, b[6] = {};
    ASSERT_TRUE(kcs::toBgr(uyvy, 2, 1, kcs::kYUV422Packed, a));
    ASSERT_TRUE(kcs::toBgr(yuyv, 2, 1, kcs::kYUV422_YUYV, b));
    EXPECT_EQ(std::vector<unsigned char>(a, a + 6), std::vector<unsigned char>(b, b + 6));
    EXPECT_NEAR(a[0], a[2], 2);
    EXPECT_NEAR(a[3], a[5], 2);
    EXPECT_LT(a[1] + 60, a[4]);
}
