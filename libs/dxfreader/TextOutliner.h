// Outlines of text in a CJK-capable font found through fontconfig and drawn
// with FreeType, for the text contours of a drawing.
#pragma once

#include "libs/dxfreader/Outline.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet::dxf {

class TextOutliner {
public:
    TextOutliner();
    ~TextOutliner();
    TextOutliner(const TextOutliner&) = delete;
    TextOutliner& operator=(const TextOutliner&) = delete;

    /// False when no font could be loaded; then lines come back empty.
    bool available() const;
    /// The font file in use ("" when none).
    std::string fontFile() const;

    /// Outlines of one line of UTF-8 text in text units: the capital height is
    /// 1, the baseline is y = 0 and the pen starts at x = 0. `advance` receives
    /// the width of the line in the same units.
    std::vector<OutlinePath> line(std::string_view utf8, double& advance);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace plaquet::dxf
