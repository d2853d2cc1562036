// The size tooth library: tooth-mark styles, each with its inward flag, four
// dimensions and the tooth pattern of every size; the file size_lib.ini; the
// rules of adding, deleting and editing entries and sizes; and the tooth
// pattern that belongs to a piece's size text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

struct SizeLibEntry {
    std::string name; ///< UTF-8, unique within the list
    int32_t inward = 0;
    double width = 2.5;
    double height = 2.5;
    double spacing = 2.0;
    double halfSpacing = 4.0;
    std::vector<std::string> sizes;    ///< size texts, unique within the entry
    std::vector<std::string> patterns; ///< tooth pattern of the size at the same position

    bool operator==(const SizeLibEntry&) const = default;
};

class SizeLibrary {
public:
    static constexpr const char* kFileName = "size_lib.ini";

    std::vector<SizeLibEntry> entries;
    int32_t chosenEntry = 0;
    int32_t chosenSize = 0;

    /// The file `load` found but could not read whole (unreadable, or too
    /// large to parse); empty when it read the file or there was none.
    std::string unreadPath;

    /// Replaces the list with the file's entries; a missing or empty file
    /// gives the single entry "Default". Every entry and pair the file holds
    /// below its counts is read, whatever the counts (a damaged count costs
    /// nothing: only sections and keys that exist are visited).
    void load(const std::string& path);
    /// Writes the whole file anew (atomically); nothing when the list is
    /// empty. False when the file cannot be written, and, without writing,
    /// when it is the file `load` could not read whole.
    bool save(const std::string& path) const;

    static SizeLibEntry defaultEntry();
    /// "NewLib%d" with the smallest free number, sizes 1 and 2 with VV and UV.
    SizeLibEntry newEntry() const;

    /// The chosen entry index, 0 when it lies outside the list.
    size_t entryIndex() const;
    /// The chosen size index of the chosen entry, 0 when outside.
    size_t sizeIndex() const;
    const SizeLibEntry& entry() const { return entries[entryIndex()]; }
    SizeLibEntry& entry() { return entries[entryIndex()]; }

    void addEntry() { entries.push_back(newEntry()); }
    /// Refused (false) for the only entry; the chosen entry and size become 0.
    bool removeEntry(size_t index);
    /// Appends the size after the largest one (its value + 1.1, integer part)
    /// with the pattern "VH".
    void addSize(size_t entryIndex);
    /// Refused for the entry's only size; the chosen size becomes 0.
    bool removeSize(size_t entryIndex, size_t index);

    /// In-place edits: the text is trimmed; refused (false, nothing changes)
    /// when empty or, for names and sizes, equal to another one. Patterns
    /// are stored in upper case.
    bool renameEntry(size_t index, std::string_view text);
    bool setSizeText(size_t entryIndex, size_t index, std::string_view text);
    bool setPattern(size_t entryIndex, size_t index, std::string_view text);

    /// The number of a size text as the chosen library lists it: the last
    /// run of digits (with its "."), a fraction from ".5" on being ".5"
    /// ("L38" 38, "40.50#" 40.5, "38.0" 38.0).
    static std::string sizeNumber(std::string_view sizeText);
    /// The tooth pattern of the chosen entry for a piece's size text; empty
    /// when the entry has no such size.
    std::string patternForSize(std::string_view sizeText) const;
    /// The text of the size after the largest in `entry`.
    static std::string nextSize(const SizeLibEntry& entry);

    bool operator==(const SizeLibrary&) const = default;
};

} // namespace plaquet
