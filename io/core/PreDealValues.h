// The import options edited around the import file dialog: pre-processing
// switches and colours, and the piece sort and area filter choices.
#pragma once

#include "settings/Settings.h"

#include <array>
#include <cstdint>
#include <string>

namespace plaquet {

/// The other pre-processing dialog's values: two switches, seven colours
/// (outer, inner, text, holes 1 to 4).
struct PreDealValues {
    bool dealHole = false;
    bool dealInout = false;
    std::array<int32_t, 7> colours{};

    static PreDealValues fromSettings(const Settings& s);
    void applyTo(Settings& s) const;
};

/// After the pre-processing dialog: pre-processing stays on only while one of
/// its two steps is on.
void settlePreDeal(Settings& s);

} // namespace plaquet
