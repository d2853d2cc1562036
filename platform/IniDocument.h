// An ini file held as its lines, with the lookup and update rules of the
// Windows private-profile functions that the settings files were made with.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

/// Sections and keys match without regard to ASCII case and the first match
/// wins. Writing a key replaces its value in place or appends it to the end of
/// its section; a missing section is appended at the end of the file. Lines
/// the rules do not touch (comments, blank lines, order) are kept as they were.
/// Text is UTF-8 in memory; a file read as UTF-16LE (with its byte-order mark)
/// is written back as UTF-16LE.
class IniDocument {
public:
    enum class Encoding { Utf8, Utf8Bom, Utf16LE };

    /// Files larger than this are not parsed: reads give defaults and writes
    /// are refused, so an unexpected huge file is never truncated.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    IniDocument() = default;

    static IniDocument fromBytes(std::string_view bytes);
    std::string toBytes() const;

    /// Loads a file; a missing or unreadable file gives an empty document.
    static IniDocument load(const std::string& path);
    /// Writes the whole file atomically. Returns false on failure (and for a
    /// document loaded from an oversized file).
    bool save(const std::string& path) const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);
    bool hasSection(std::string_view section) const;

    /// Key names of a section in file order (duplicates kept, as Windows lists them).
    std::vector<std::string> keys(std::string_view section) const;
    /// "key=value" lines of a section, trimmed, in file order.
    std::vector<std::string> sectionLines(std::string_view section) const;
    std::vector<std::string> sections() const;
    /// Every key line of the file in one pass, for readers of many sections:
    /// `visit(section, key, value)` in file order, for the first section of
    /// each name only (a later one of the same name is not what `value` reads).
    void forEachKey(const std::function<void(std::string_view section, std::string_view key,
                                             std::string_view value)>& visit) const;

    Encoding encoding() const { return mEncoding; }
    bool writable() const { return !mOversized; }

private:
    struct Range {
        size_t header;  // index of the section line
        size_t end;     // one past its last line
    };
    std::optional<Range> findSection(std::string_view section) const;

    std::vector<std::string> mLines;
    Encoding mEncoding = Encoding::Utf8;
    std::string mEol = "\r\n";
    bool mOversized = false;
};

/// Trims blanks, tabs, carriage returns and line feeds at both ends.
std::string_view trimIni(std::string_view s);
/// ASCII case-insensitive equality.
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace plaquet
