// Helpers shared by the DXF reader tests: tiny DXF texts built from
// (code, value) pairs, and boxes of pieces.
#pragma once

#include "libs/dxfreader/DxfReader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>

namespace plaquet::dxf::test {

/// ASCII DXF text of the given groups.
inline std::string dxfText(std::initializer_list<std::pair<int, std::string>> groups) {
    std::string s;
    for (const auto& [code, value] : groups)
        s += std::to_string(code) + "\n" + value + "\n";
    return s;
}

/// A whole file: the ENTITIES section around `entities` (itself DXF text).
inline std::string entitiesFile(const std::string& entities, const std::string& before = "") {
    return before + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

/// Union of the boxes of a piece's contours that did not come from text.
inline std::array<double, 4> pieceBox(const PieceNode& piece) {
    std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
    for (const auto& l : piece.layers)
        for (const auto& c : l.contours) {
            if (c.mark() != 0)
                continue;
            b[0] = std::min(b[0], c.minX());
            b[1] = std::min(b[1], c.minY());
            b[2] = std::max(b[2], c.maxX());
            b[3] = std::max(b[3], c.maxY());
        }
    return b;
}

} // namespace plaquet::dxf::test
