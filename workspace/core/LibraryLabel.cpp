// Piece labels and their shortening to the width of a library cell.
#include "workspace/core/LibraryLabel.h"

#include <string>

namespace plaquet {

namespace {

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Widens each char to one code point; hoverLabel passes only spaces, parentheses, a slash and the
// text of two integers.
std::u32string ascii(const std::string& s) {
    return std::u32string(s.begin(), s.end());
}

} // namespace

std::u32string pieceLabel(const std::u32string& name, const std::u32string& size) {
    std::u32string label = name;
    // A one-character name gets no '#': name "A" with size "38" gives "A38", while "AB" gives
    // "AB#38".
    if (name.size() > 1 && name.back() != U'#')
        label += U'#';
    return label + size;
}

std::u32string libraryLabel(const std::u32string& name, const std::u32string& size) {
    if (name.empty() && size.empty())
        return U"Unnamed";
    return pieceLabel(name, size);
}

std::u32string hoverLabel(const std::u32string& name, const std::u32string& size, int32_t completed,
                          int32_t planned) {
    return pieceLabel(name, size) +
           ascii("  (" + std::to_string(completed) + "/" + std::to_string(planned) + ")");
}

std::u32string shortenLabel(const std::u32string& label, int cellWidth, const TextWidth& width) {
    if (width(label) <= cellWidth)
        return label;
    // The last digit marks the end of the size text that must stay visible.
    size_t lastDigit = label.find_last_of(U"0123456789");
    if (lastDigit == std::u32string::npos) {
        // Without digits, leading characters are dropped one at a time until the rest fits. If
        // even the last character is too wide, the label is returned whole.
        for (size_t drop = 1; drop < label.size(); ++drop) {
            std::u32string tail = label.substr(drop);
            if (width(tail) <= cellWidth)
                return tail;
        }
        return label;
    }
    std::u32string prefix = label.substr(0, lastDigit + 1);
    int prefixWidth = width(prefix);
    if (prefixWidth < cellWidth) {
        // Put back what followed the digits while it still fits.
        for (size_t i = lastDigit + 1; i < label.size(); ++i) {
            std::u32string longer = prefix + label[i];
            if (width(longer) > cellWidth)
                break;
            prefix = std::move(longer);
        }
        return prefix;
    }
    if (prefixWidth == cellWidth)
        return prefix;
    // Even the text up to the last digit is too wide, so leading characters go until it fits.
    for (size_t drop = 1; drop < prefix.size(); ++drop) {
        std::u32string tail = prefix.substr(drop);
        if (width(tail) <= cellWidth)
            return tail;
    }
    // When no tail fits, the prefix is cut at its first digit. The loop always stops, because the
    // prefix ends in a digit.
    size_t firstDigit = 0;
    while (!isDigit(prefix[firstDigit]))
        ++firstDigit;
    return prefix.substr(firstDigit);
}

} // namespace plaquet
