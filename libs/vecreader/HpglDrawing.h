// What the HPGL interpreter makes of a plot file before it becomes outline
// rings: pen-down strokes in drawing millimetres (y up, as plotted), labels,
// and a tally of the commands that were read but draw nothing here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plaquet::vec {

/// One point of a stroke. Arcs and circles are kept as cubic Beziers: an
/// anchor, two control points, an anchor (the same convention as AI paths).
struct HpglPoint {
    double xMm = 0;
    double yMm = 0;
    bool control = false;
};

/// One pen-down run (or one circle, rectangle, wedge or polygon edge).
struct HpglStroke {
    int pen = 1;
    bool closed = false;
    std::vector<HpglPoint> points;
};

struct HpglDrawing {
    std::vector<HpglStroke> strokes;
    /// LB texts in file order, control characters removed.
    std::vector<std::string> labels;
    /// Pens whose colour the file sets with PC (Windows RGB, red in the low byte).
    std::map<int, uint32_t> penColors;
    /// Commands read but not drawn (mnemonic -> count), e.g. "LB", "FT", "RO".
    std::map<std::string, int> skipped;
    /// Recognised commands, drawing or not; 0 means the bytes are not HPGL.
    size_t commandCount = 0;
    /// Set when the drawing was cut short (too many points); the strokes read
    /// so far are kept.
    std::string truncatedReason;
    /// Set when the file holds something no plot can mean (a number beyond
    /// the HPGL range); reading stopped there.
    std::string error;
    /// Bytes that belong to no known instruction (unknown mnemonics and their
    /// parameters, stray bytes between instructions), against the file's size.
    size_t unknownBytes = 0;
    /// PE instructions dropped because their data was damaged, and the
    /// byte where the first damage was found.
    size_t damagedPe = 0;
    size_t firstDamagedPeOffset = 0;
};

}  // namespace plaquet::vec
