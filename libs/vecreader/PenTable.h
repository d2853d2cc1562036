// Default colours of plotter pens, used for the layer colour of each pen.
#pragma once

#include <cstdint>

namespace plaquet::vec {

/// Windows RGB (red in the low byte) of pen `pen` unless the file sets it:
/// 0 white, 1 black, 2 red, 3 green, 4 yellow, 5 blue, 6 magenta, 7 cyan,
/// 8 orange, 9 violet; higher pens repeat 1..9.
uint32_t defaultPenColor(int pen);

}  // namespace plaquet::vec
