// Piece names and sizes from a drawing's text and block names: the choice of
// name parts split at the separator, and the name/size split of a text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plaquet {

struct NameAndSize {
    std::string name;  // UTF-8
    std::string size;  // UTF-8
    bool operator==(const NameAndSize&) const = default;
};

/// The chosen parts of `text` split at `separator`, joined without separator.
/// {-1} or {-2}, an empty separator, or a text without the separator leave
/// the text whole. With `joinAlways` false the joined text is used only when
/// two or more parts were joined (the naming rule); with it true a single
/// chosen part is used alone (the vector-text rule). Indices beyond the last
/// part are skipped.
std::string chooseNameParts(const std::string& text, const std::string& separator,
                            const std::vector<int32_t>& chosenParts, bool joinAlways);

/// Splits a trimmed text into name and size: the last run of digits, "." and
/// "_" is the size (leading "." and "_" dropped, later "_" read as "."), what
/// comes before it the name. No digit gives the whole text and size "10"; an
/// empty text gives "Unnamed" and "10".
NameAndSize splitNameAndSize(const std::string& text);

/// The whole rule for one piece: source text by `txtType` (0 text, 1 block
/// name, 2 block name then text), the chosen parts, then the split. With
/// the whole text chosen ({-1}), a name ending in the separator (the one that
/// stood between name and size) loses it. All texts UTF-8.
NameAndSize extractNameAndSize(const std::string& text, const std::string& blockName,
                               int32_t txtType, const std::string& separator,
                               const std::vector<int32_t>& chosenParts);

}  // namespace plaquet
