// Name and size rules of the import. Works on UTF-8, where no byte of a
// multi-byte character can be mistaken for a digit, "." or "_" (a GBK trail
// byte can be "_").
#include "NameExtraction.h"

#include <string_view>

namespace plaquet {

namespace {

bool onlyWholeText(const std::vector<int32_t>& parts) {
    return parts.empty() || (parts.size() == 1 && (parts[0] == -1 || parts[0] == -2));
}

std::string trimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool inSizeRun(char c) { return isDigit(c) || c == '.' || c == '_'; }

}  // namespace

std::string chooseNameParts(const std::string& text, const std::string& separator,
                            const std::vector<int32_t>& chosenParts, bool joinAlways) {
    if (onlyWholeText(chosenParts) || separator.empty() ||
        text.find(separator) == std::string::npos)
        return text;
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + separator.size();
    }
    std::string joined;
    int used = 0;
    for (int32_t index : chosenParts) {
        if (index < 0 || static_cast<size_t>(index) >= parts.size())
            continue;
        joined += parts[static_cast<size_t>(index)];
        ++used;
    }
    if (used >= 2 || (joinAlways && used == 1))
        return joined;
    return text;
}

NameAndSize splitNameAndSize(const std::string& raw) {
    std::string s = trimBlanks(raw);
    if (s.empty())
        return {"Unnamed", "10"};
    size_t j = s.size();
    while (j > 0 && !isDigit(s[j - 1]))
        --j;
    if (j == 0)
        return {s, "10"};
    size_t i = j - 1;
    while (i > 0 && inSizeRun(s[i - 1]))
        --i;
    std::string run = s.substr(i, j - i);
    size_t lead = run.find_first_not_of("._");
    std::string size = lead == std::string::npos ? std::string() : run.substr(lead);
    for (char& c : size)
        if (c == '_')
            c = '.';
    if (size.empty())
        size = "10";
    std::string name = s.substr(0, i);
    if (name.empty())
        name = s;
    return {name, size};
}

NameAndSize extractNameAndSize(const std::string& text, const std::string& blockName,
                               int32_t txtType, const std::string& separator,
                               const std::vector<int32_t>& chosenParts) {
    std::string source = txtType == 0 ? text : txtType == 1 ? blockName : blockName + text;
    if (source.empty())
        return {"Unnamed", "10"};
    NameAndSize ns = splitNameAndSize(chooseNameParts(source, separator, chosenParts, false));
    // With the whole text chosen, "vamp#38" (a pattern piece's name and size
    // as the reader joins them) names the piece "vamp": the separator that
    // stood between name and size belongs to neither. Chosen parts that fall
    // back to the whole text keep it, as they always did.
    const bool wholeText = chosenParts.empty() || (chosenParts.size() == 1 && chosenParts[0] == -1);
    while (wholeText && !separator.empty() && ns.name.size() > separator.size() &&
           ns.name.compare(ns.name.size() - separator.size(), separator.size(), separator) == 0)
        ns.name.resize(ns.name.size() - separator.size());
    return ns;
}

}  // namespace plaquet
