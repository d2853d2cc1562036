// Filter list conversion for Qt's file dialogs.
#include "settings/FileFilter.h"

#include <vector>

namespace plaquet {

std::string qtFileFilter(std::string_view barFilter) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= barFilter.size()) {
        size_t bar = barFilter.find('|', start);
        if (bar == std::string_view::npos)
            bar = barFilter.size();
        parts.push_back(barFilter.substr(start, bar - start));
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string_view text = parts[i], pattern = parts[i + 1];
        if (text.empty() || pattern.empty())
            break; // the "||" that ends the list
        std::string entry(text);
        if (entry.find('(') == std::string::npos)
            entry += " (" + std::string(pattern) + ")";
        for (char& c : entry)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += ";;";
        out += entry;
    }
    return out;
}

} // namespace plaquet
