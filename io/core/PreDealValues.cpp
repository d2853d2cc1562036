// Pre-processing values to settings and back.
#include "PreDealValues.h"

namespace plaquet {

namespace {
// Member pointers in the order of PreDealValues::colours; fromSettings and applyTo both walk this
// one table, so index i maps to the same setting both ways.
constexpr int32_t Settings::*kColourKeys[7] = {
    &Settings::out_color,   &Settings::in_color,    &Settings::txt_color,  &Settings::hole1_color,
    &Settings::hole2_color, &Settings::hole3_color, &Settings::hole4_color};
}

PreDealValues PreDealValues::fromSettings(const Settings& s) {
    PreDealValues v;
    // Any nonzero setting reads as on.
    v.dealHole = s.deal_hole != 0;
    v.dealInout = s.deal_inout != 0;
    for (size_t i = 0; i < 7; ++i)
        v.colours[i] = s.*kColourKeys[i];
    return v;
}

void PreDealValues::applyTo(Settings& s) const {
    s.deal_hole = dealHole;
    s.deal_inout = dealInout;
    for (size_t i = 0; i < 7; ++i)
        s.*kColourKeys[i] = colours[i];
}

// Only ever turns pre_deal off, never on.
void settlePreDeal(Settings& s) {
    if (!s.deal_inout && !s.deal_hole)
        s.pre_deal = 0;
}

} // namespace plaquet
