// The import piece settings: one sort order and the minimum-area filter.
#pragma once

#include "settings/Settings.h"

#include <optional>
#include <string>

namespace plaquet {

struct ImportPartOptions {
    enum class Sort { None, Name, Size, Area };
    Sort sort = Sort::None;
    bool checkArea = false;
    std::string minAreaText; // "%.3f" when shown

    /// Initial radios: block name before area before size before none.
    static ImportPartOptions fromSettings(const Settings& s);

    /// A minimum area typed into the edit: a finite number of at least 0,
    /// blanks around it allowed; empty when the text is anything else.
    static std::optional<double> parseMinArea(const std::string& text);

    /// Whether OK may close: the typed area counts only while the filter is chosen.
    bool acceptable() const { return !checkArea || parseMinArea(minAreaText).has_value(); }

    /// OK: the sort keys and `check_area` always, `min_area` only while the
    /// filter is chosen, in one atomic write to `path`. Does nothing and
    /// returns false when not `acceptable()`; else returns whether the file
    /// was written.
    bool apply(Settings& s, const std::string& path) const;
};

} // namespace plaquet
