// Default pen colours: the usual eight-pen palette of HPGL/2 plotters, with
// pens 8 and 9 (marker layers in cutting layouts) given distinct colours.
#include "libs/vecreader/PenTable.h"

namespace plaquet::vec {

namespace {
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

constexpr uint32_t kPens[10] = {
    rgb(255, 255, 255), rgb(0, 0, 0),   rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 128, 0), rgb(128, 0, 255),
};
}  // namespace

uint32_t defaultPenColor(int pen) {
    if (pen <= 0)
        return kPens[0];
    return kPens[(pen - 1) % 9 + 1];
}

}  // namespace plaquet::vec
