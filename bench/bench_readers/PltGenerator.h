// A deterministic plot file in the style cutting CAD writes: pieces as long
// pen-down polylines in several pens, with circles (punch holes), arcs and
// labels, about `targetBytes` long.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

namespace plaquet::bench {

inline std::string generatePlt(size_t targetBytes) {
    std::string s = "IN;SP1;";
    s.reserve(targetBytes + 4096);
    unsigned seed = 12345;
    auto rnd = [&]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    char buf[192];
    for (int piece = 0; s.size() < targetBytes; ++piece) {
        int ox = (piece % 40) * 9000, oy = (piece / 40 % 40) * 9000;
        s += "SP" + std::to_string(1 + piece % 3) + ";";
        const int n = 400;
        std::snprintf(buf, sizeof buf, "PU%d,%d;PD", ox + 8000, oy + 4000);
        s += buf;
        for (int i = 1; i <= n; ++i) {
            double a = 2 * M_PI * i / n;
            double r = 4000 - 300 * std::sin(5 * a) - static_cast<double>(rnd() % 40);
            if (i == n)
                r = 4000;  // back on the start: the outline closes
            std::snprintf(buf, sizeof buf, "%d,%d%c", ox + 4000 + static_cast<int>(r * std::cos(a)),
                          oy + 4000 + static_cast<int>(r * std::sin(a)), i == n ? ';' : ',');
            s += buf;
        }
        std::snprintf(buf, sizeof buf, "PU%d,%d;CI150;PU%d,%d;PD;AA%d,%d,90;PU;LBP%d-38\x03", ox + 3000,
                      oy + 4000, ox + 5000, oy + 3000, ox + 4000, oy + 3000, piece);
        s += buf;
    }
    s += "PU;SP0;";
    return s;
}

}  // namespace plaquet::bench
