// Sort and filter choices of the import to settings and back.
#include "ImportPartOptions.h"

#include "settings/SettingsKeys.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace plaquet {

ImportPartOptions ImportPartOptions::fromSettings(const Settings& s) {
    ImportPartOptions o;
    // Name wins over area, then size. If several flags are set, only the first in that order
    // counts.
    o.sort = s.sort_name   ? Sort::Name
             : s.sort_area ? Sort::Area
             : s.sort_size ? Sort::Size
                           : Sort::None;
    o.checkArea = s.check_area != 0;
    char buf[400];
    // Three decimals, e.g. a min_area of 2.5 shows as "2.500".
    std::snprintf(buf, sizeof buf, "%.3f", s.min_area);
    o.minAreaText = buf;
    return o;
}

std::optional<double> ImportPartOptions::parseMinArea(const std::string& text) {
    // Only spaces and tabs are trimmed. A blank text gives no value.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars does not accept a leading '+', so one is skipped here.
    if (*first == '+')
        ++first;
    double v = 0;
    // Fixed format takes no exponent: "1e3" stops after "1", and the ptr check below rejects it.
    // Trailing text, non-finite values and negatives are refused too.
    auto r = std::from_chars(first, last, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

bool ImportPartOptions::apply(Settings& s, const std::string& path) const {
    if (!acceptable())
        return false;
    std::optional<double> area = parseMinArea(minAreaText);
    s.sort_name = sort == Sort::Name;
    s.sort_size = sort == Sort::Size;
    s.sort_area = sort == Sort::Area;
    s.check_area = checkArea;
    if (checkArea) {
        // The dereference holds because acceptable() guaranteed a parsed value while checkArea is
        // set.
        s.min_area = *area;
        return saveSettingsKeys(s, path,
                                {"sort_name", "sort_area", "sort_size", "check_area", "min_area"});
    }
    // With the filter off, min_area in the file is left as it was.
    return saveSettingsKeys(s, path, {"sort_name", "sort_area", "sort_size", "check_area"});
}

} // namespace plaquet
