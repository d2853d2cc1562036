// Filter list conversion for Qt's file dialogs.
#include "settings/FileFilter.h"

#include "settings/LanguageTable.h"
#include "settings/MessageTexts.h"

#include <vector>

namespace plaquet {

// The text is split at every '|', and an empty part is also taken after the last one. Example:
// "Text|*.x;*.y||" gives "Text", "*.x;*.y", "", "". The first pair becomes "Text (*.x *.y)", and
// the empty pair ends the list.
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
    // A trailing part without a partner is ignored.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string_view text = parts[i], pattern = parts[i + 1];
        if (text.empty() || pattern.empty())
            break; // the "||" that ends the list
        std::string entry(text);
        // A text that already has parentheses keeps them, and its pattern is not appended.
        if (entry.find('(') == std::string::npos)
            entry += " (" + std::string(pattern) + ")";
        // Every ';' in the entry becomes a space, in the label as well as in the patterns.
        for (char& c : entry)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += ";;";
        out += entry;
    }
    return out;
}

namespace {

// "Supported file" must match exactly. Otherwise a case-sensitive " file" or " Files" suffix is
// cut off, and the rest replaces "%1". For example, "DXF file" gives the kind "DXF". A translated
// text without "%1" keeps the label unchanged.
std::string localLabel(std::string_view label, const LanguageTable& texts) {
    if (label == "Supported file")
        return texts.text(textid::kFilterSupported);
    for (std::string_view suffix : {std::string_view(" file"), std::string_view(" Files")}) {
        // The label must be longer than the suffix, so the kind is never empty.
        if (label.size() > suffix.size() && label.ends_with(suffix)) {
            std::string kind(label.substr(0, label.size() - suffix.size()));
            std::string out = texts.text(textid::kFilterOfType);
            const size_t at = out.find("%1");
            if (at == std::string::npos)
                return std::string(label);
            return out.replace(at, 2, kind);
        }
    }
    return std::string(label);
}

} // namespace

std::string localFileFilter(std::string_view qtFilter, const LanguageTable& texts) {
    std::string out;
    size_t start = 0;
    // Entries are split at ";;". After the last entry, `end` is the size, so `start` passes the
    // end and the loop stops.
    while (start < qtFilter.size()) {
        size_t end = qtFilter.find(";;", start);
        if (end == std::string_view::npos)
            end = qtFilter.size();
        std::string_view entry = qtFilter.substr(start, end - start);
        const size_t open = entry.find('(');
        std::string_view label =
            entry.substr(0, open == std::string_view::npos ? entry.size() : open);
        // Trailing spaces are trimmed so that "DXF file (*.dxf)" matches as "DXF file".
        while (!label.empty() && label.back() == ' ')
            label.remove_suffix(1);
        if (!out.empty())
            out += ";;";
        // An entry without patterns is copied as it is.
        if (open == std::string_view::npos) {
            out += entry;
        } else {
            // Qt reads the patterns from the last parentheses: a space keeps
            // them apart from a translated label.
            out += localLabel(label, texts) + " " + std::string(entry.substr(open));
        }
        start = end + 2;
    }
    return out;
}

} // namespace plaquet
