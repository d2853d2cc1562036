// A deterministic DXF drawing of a chosen size for the reader benchmarks:
// blocks of shoe-like pieces (bulged polylines, arcs, circles, splines,
// texts) inserted many times, plus loose lines and polylines.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace plaquet::bench {

// The output depends only on targetBytes. It grows entity by entity until it reaches at least
// targetBytes, then the closing groups are added; the extra 1 MiB reserved covers that overrun.
inline std::string generateDxf(size_t targetBytes) {
    std::string s;
    s.reserve(targetBytes + (1 << 20));
    char buf[256];
    char name[64];
    // Every group is a code right-aligned in three columns and a value on the next line. Reals are
    // written with six decimals and integers with width six.
    auto num = [&](int code, double v) {
        int n = std::snprintf(buf, sizeof buf, "%3d\n%.6f\n", code, v);
        s.append(buf, static_cast<size_t>(n));
    };
    auto str = [&](int code, const char* v) {
        int n = std::snprintf(buf, sizeof buf, "%3d\n%s\n", code, v);
        s.append(buf, static_cast<size_t>(n));
    };
    auto inum = [&](int code, int v) {
        int n = std::snprintf(buf, sizeof buf, "%3d\n%6d\n", code, v);
        s.append(buf, static_cast<size_t>(n));
    };
    str(0, "SECTION");
    str(2, "HEADER");
    str(9, "$ACADVER");
    str(1, "AC1015");
    str(9, "$DWGCODEPAGE");
    str(3, "ANSI_936");
    str(9, "$INSUNITS");
    inum(70, 4);
    str(0, "ENDSEC");
    str(0, "SECTION");
    str(2, "TABLES");
    str(0, "TABLE");
    str(2, "LAYER");
    // Eight layers, L0 to L7, with colour numbers 1 to 8 in group 62.
    for (int l = 0; l < 8; ++l) {
        str(0, "LAYER");
        std::snprintf(name, sizeof name, "L%d", l);
        str(2, name);
        inum(70, 0);
        inum(62, l + 1);
    }
    str(0, "ENDTAB");
    str(0, "ENDSEC");
    str(0, "SECTION");
    str(2, "BLOCKS");
    const int kBlocks = 20;
    // Twenty blocks, PIECE0 to PIECE19. Block b holds a closed 40-vertex outline 200 wide and 120
    // high, shifted b units in x.
    for (int b = 0; b < kBlocks; ++b) {
        str(0, "BLOCK");
        str(8, "0");
        std::snprintf(name, sizeof name, "PIECE%d", b);
        str(2, name);
        inum(70, 0);
        num(10, 0);
        num(20, 0);
        str(0, "LWPOLYLINE");
        str(100, "AcDbEntity");
        str(8, "L1");
        str(100, "AcDbPolyline");
        inum(90, 40);
        inum(70, 1);
        for (int v = 0; v < 40; ++v) {
            double a = v * 6.283185307179586 / 40;
            num(10, 100 * std::cos(a) + b);
            num(20, 60 * std::sin(a));
            // Every third vertex (0, 3, 6, …) gets a bulge of 0.1 in group 42; the others are
            // straight.
            num(42, v % 3 == 0 ? 0.1 : 0.0);
        }
        // A circle of radius 3 at (20, 10), and an arc of radius 15 at (−20, 0) from 10 to 170
        // degrees.
        str(0, "CIRCLE");
        str(100, "AcDbEntity");
        str(8, "L2");
        str(100, "AcDbCircle");
        num(10, 20);
        num(20, 10);
        num(40, 3);
        str(0, "ARC");
        str(100, "AcDbEntity");
        str(8, "L3");
        str(100, "AcDbCircle");
        num(10, -20);
        num(20, 0);
        num(40, 15);
        str(100, "AcDbArc");
        num(50, 10);
        num(51, 170);
        str(0, "SPLINE");
        str(100, "AcDbEntity");
        str(8, "L4");
        str(100, "AcDbSpline");
        inum(70, 8);
        inum(71, 3);
        inum(72, 8);
        inum(73, 4);
        // The eight knots are four zeros then four ones, matching the four control points of a
        // degree-3 curve.
        for (double k : {0, 0, 0, 0, 1, 1, 1, 1})
            num(40, k);
        for (int c = 0; c < 4; ++c) {
            num(10, -50 + 30 * c);
            num(20, c % 2 ? 30 : -30);
            num(30, 0);
        }
        str(0, "TEXT");
        str(100, "AcDbEntity");
        str(8, "L5");
        str(100, "AcDbText");
        num(10, 0);
        num(20, 0);
        num(40, 5);
        std::snprintf(name, sizeof name, "vamp#%d#38", b);
        str(1, name);
        str(0, "ENDBLK");
    }
    str(0, "ENDSEC");
    str(0, "SECTION");
    str(2, "ENTITIES");
    unsigned seed = 12345;
    // A linear congruential sequence from a fixed seed, giving values from 0 to 999.99 in steps of
    // 0.01.
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 100000) / 100.0;
    };
    int i = 0;
    while (s.size() < targetBytes) {
        // One insert of a piece block among loose lines and polylines.
        const int kind = i++ % 32;
        switch (kind == 0 ? 0 : kind % 3 == 0 ? 3 : 1) {
        case 0:
            str(0, "INSERT");
            str(100, "AcDbEntity");
            str(8, "L0");
            str(100, "AcDbBlockReference");
            // i has already been incremented here, so the first insert uses PIECE1. Position and
            // rotation come from rnd, so the rotation ranges up to 999.99 degrees.
            std::snprintf(name, sizeof name, "PIECE%d", i % kBlocks);
            str(2, name);
            num(10, rnd());
            num(20, rnd());
            num(50, rnd());
            break;
        case 1:
        case 2:
            str(0, "LINE");
            str(100, "AcDbEntity");
            str(8, "L6");
            str(100, "AcDbLine");
            num(10, rnd());
            num(20, rnd());
            num(30, 0);
            num(11, rnd());
            num(21, rnd());
            num(31, 0);
            break;
        default: {
            // An open 12-vertex zigzag: x steps 3, y alternates by 4. Vertices 1, 5 and 9 get a
            // bulge of 0.25.
            str(0, "LWPOLYLINE");
            str(100, "AcDbEntity");
            str(8, "L7");
            str(100, "AcDbPolyline");
            inum(90, 12);
            inum(70, 0);
            double x = rnd(), y = rnd();
            for (int v = 0; v < 12; ++v) {
                num(10, x + v * 3);
                num(20, y + (v % 2) * 4);
                if (v % 4 == 1)
                    num(42, 0.25);
            }
        }
        }
    }
    // These closing groups come after the loop, so the file is always longer than targetBytes.
    str(0, "ENDSEC");
    str(0, "EOF");
    return s;
}

} // namespace plaquet::bench
