// The index table is built from its rule rather than typed in: indices 10 to
// 249 walk the hue circle in 24 steps of 15 degrees, each with five
// brightness levels in a saturated and a pale variant; 250 to 255 are greys.
#include "AciColors.h"

#include <array>
#include <cstddef>

namespace plaquet::dxf {

namespace {

struct Rgb {
    int r, g, b;
};

std::array<uint32_t, 256> buildTable() {
    std::array<uint32_t, 256> t{};
    auto pack = [](Rgb c) {
        return static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) |
               (static_cast<uint32_t>(c.b) << 16);
    };
    const Rgb basic[10] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                           {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {255, 255, 255},
                           {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 10; ++i)
        t[static_cast<std::size_t>(i)] = pack(basic[i]);
    // Brightness of the five levels, as fractions of full intensity.
    const double level[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    for (int i = 10; i < 250; ++i) {
        int hueStep = i / 10 - 1; // 0..23, 15 degrees each
        int shade = i % 10;
        double hue = hueStep * 15.0;
        // Saturated colour at full brightness, channel by channel.
        auto channel = [&](double offset) {
            double h = hue - offset;
            while (h < 0)
                h += 360;
            while (h >= 360)
                h -= 360;
            double d = h <= 180 ? h : 360 - h; // distance from the channel's hue
            if (d <= 60)
                return 1.0;
            if (d >= 120)
                return 0.0;
            return (120 - d) / 60;
        };
        double rgb[3] = {channel(0), channel(120), channel(240)};
        double v = level[shade / 2];
        bool pale = shade % 2 == 1;
        Rgb c;
        int* out[3] = {&c.r, &c.g, &c.b};
        for (int k = 0; k < 3; ++k) {
            double x = pale ? 0.5 + rgb[k] / 2 : rgb[k];
            *out[k] = static_cast<int>(255 * v * x);
        }
        t[static_cast<std::size_t>(i)] = pack(c);
    }
    const int greys[6] = {51, 80, 105, 130, 190, 255};
    for (int i = 0; i < 6; ++i)
        t[static_cast<std::size_t>(250 + i)] = pack({greys[i], greys[i], greys[i]});
    return t;
}

} // namespace

uint32_t aciToWindowsRgb(int index) {
    static const std::array<uint32_t, 256> table = buildTable();
    if (index < 1 || index > 255)
        return table[7];
    return table[static_cast<std::size_t>(index)];
}

} // namespace plaquet::dxf
