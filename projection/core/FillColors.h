// The fill colours of the projector: the size table (kept in fill_cfg.ini
// and *.ficfg files), the name table that grows while pieces are drawn, the
// fill mode, and the rules that give a piece its colour and decide whether
// it is filled at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plaquet {

struct FillEntry {
    int32_t enabled = 1;
    uint32_t color = 255; ///< Windows RGB, red in the low byte
    std::string key;      ///< size text or piece name, UTF-8
    bool operator==(const FillEntry&) const = default;
};

inline constexpr uint32_t kFillRed = 255;

class FillColors {
public:
    enum Mode : int32_t { kBySize = 0, kByName = 1 };

    /// Ordered by descending size value (the list shows ascending sizes).
    std::vector<FillEntry> sizes;
    /// Not stored: grows as piece names are drawn in name mode.
    std::vector<FillEntry> names;
    /// kByName or kBySize; a file's fill_type other than 1 reads as kBySize.
    int32_t mode = kBySize;

    /// The key read as a decimal number (its leading numeric part, 0 when
    /// there is none), times 10, cut to an integer.
    static int32_t sizeValue(const std::string& key);
    /// Inserts before the first entry whose size value is below ten times
    /// the new key's number; appends when there is none.
    void addSize(FillEntry entry);
    /// Index of the first size entry with exactly this key, -1 when none.
    int findSize(const std::string& key) const;

    /// Colour by size: the first entry with the size text, else red.
    uint32_t colorBySize(const std::string& sizeText) const;
    /// Colour by name: the name's entry; otherwise the first size-table
    /// colour no name uses yet, taken into a new name entry; red when the
    /// size table is empty or all its colours are taken (no entry then).
    uint32_t colorByName(const std::string& name);
    /// By size: the entry's flag, not filled without one. By name: the
    /// entry's flag, filled without one.
    bool enabledFor(const std::string& name, const std::string& sizeText) const;
    /// The fill colour under the current mode.
    uint32_t colorFor(const std::string& name, const std::string& sizeText);

    /// At export: with names held and more than 9 pieces placed, keeps only
    /// the names of placed pieces (in table order).
    void pruneNames(const std::vector<std::string>& placedNames);

    /// Empties the size table and reads `path` (fill_cfg.ini or *.ficfg);
    /// a missing file leaves the size table empty and the mode 0. Returns
    /// whether the file existed.
    bool load(const std::string& path);
    /// fill_cfg.ini: the size table and mode over the existing file, or the
    /// file deleted when the size table is empty. Returns "" or the reason.
    std::string save(const std::string& path) const;
    /// *.ficfg: an existing file is deleted first; nothing is written when
    /// the size table is empty. Returns "" or the reason.
    std::string exportTo(const std::string& path) const;
    /// *.ficfg: replaces the size table and the mode; a missing file
    /// changes nothing. Returns whether the file was read.
    bool importFrom(const std::string& path);

    /// The export path with ".ficfg" appended unless it already holds it
    /// (in any letter case).
    static std::string withFicfgExtension(const std::string& path);
};

} // namespace plaquet
