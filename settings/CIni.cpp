// Value conventions of the program's ini files on top of IniDocument.
#include "CIni.h"

#include "platform/IniDocument.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace plaquet {

namespace {
// Characters past the 64th are never parsed, so a longer number is cut: its extra digits are
// dropped.
constexpr size_t kNumberChars = 64;

std::string_view firstChars(std::string_view v) { return v.substr(0, kNumberChars); }

bool equalsWord(std::string_view v, std::string_view word) { return equalsNoCase(v, word); }

// Where the digits of a number start: after leading blanks and one sign.
size_t numberStart(std::string_view v, bool& negative) {
    // Only spaces and tabs count as blanks; "  -12" returns 3 with negative set, and a bare "-"
    // leaves no digits and parses as 0.
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t'))
        ++i;
    negative = i < v.size() && v[i] == '-';
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        ++i;
    return i;
}
}  // namespace

int32_t CIni::ParseInt(std::string_view value, int32_t def) {
    if (value.empty())
        return def;
    std::string_view v = firstChars(value);
    bool negative = false;
    size_t i = numberStart(v, negative);
    // Unsigned 32-bit accumulation that saturates on overflow, then the sign
    // applied modulo 2^32: "-1" gives 0xFFFFFFFF, which is -1 as a signed value.
    uint64_t acc = 0;
    // Parsing stops at the first non-digit, so "12ab" gives 12, while "ab" gives 0 rather than
    // def; only an empty value gives def.
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        acc = acc * 10 + static_cast<uint64_t>(v[i] - '0');
        if (acc > 0xFFFFFFFFull)
            acc = 0xFFFFFFFFull + 1;  // marks overflow
    }
    // Overflow saturates: "4294967296" gives 0xFFFFFFFF, returned as -1; "-5" gives 0u - 5 =
    // 0xFFFFFFFB, returned as -5.
    uint32_t u = acc > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(acc);
    if (negative)
        u = 0u - u;
    return static_cast<int32_t>(u);
}

int32_t CIni::ParseFlag(std::string_view value, int32_t def) {
    if (value.empty())
        return def;
    std::string_view v = firstChars(value);
    if (equalsWord(v, "true") || equalsWord(v, "yes"))
        return 1;
    // Any value other than the two words goes through ParseInt with 0 as its default, so "no" and
    // "abc" give 0 and "7x" gives 1.
    return ParseInt(v, 0) != 0 ? 1 : 0;
}

double CIni::ParseReal(std::string_view value, double def) {
    if (value.empty())
        return def;
    std::string_view v = firstChars(value);
    bool negative = false;
    size_t i = numberStart(v, negative);
    double d = 0;
    // The sign is skipped beforehand because from_chars accepts no leading '+'; "1.5e3x" gives
    // 1500, and unparseable text gives 0.0, not def.
    auto r = std::from_chars(v.data() + i, v.data() + v.size(), d, std::chars_format::general);
    if (r.ec != std::errc())
        return 0.0;
    return negative ? -d : d;
}

std::string CIni::FormatReal(double value) {
    char buf[400];
    // "%f" writes six decimals, so 2.5 becomes "2.500000"; 400 bytes hold even the largest double,
    // which has about 309 integer digits.
    std::snprintf(buf, sizeof buf, "%f", value);
    return buf;
}

std::string CIni::ReadString(std::string_view section, std::string_view key,
                             std::string_view def) const {
    // An empty section or key returns the default without reading the file.
    if (section.empty() || key.empty())
        return std::string(def);
    // The file is loaded again on every read, so changes written by others are seen.
    auto v = IniDocument::load(mPath).value(section, key);
    return v ? *v : std::string(def);
}

int32_t CIni::ReadInt(std::string_view section, std::string_view key, int32_t def) const {
    if (section.empty() || key.empty())
        return def;
    auto v = IniDocument::load(mPath).value(section, key);
    return v ? ParseInt(*v, def) : def;
}

int32_t CIni::ReadFlag(std::string_view section, std::string_view key, int32_t def) const {
    if (section.empty() || key.empty())
        return def;
    auto v = IniDocument::load(mPath).value(section, key);
    return v ? ParseFlag(*v, def) : def;
}

double CIni::ReadReal(std::string_view section, std::string_view key, double def) const {
    if (section.empty() || key.empty())
        return def;
    auto v = IniDocument::load(mPath).value(section, key);
    return v ? ParseReal(*v, def) : def;
}

bool CIni::WriteString(std::string_view section, std::string_view key,
                       std::string_view value) const {
    // Nothing is written with no path, or when the loaded document reports itself not writable;
    // the result is that of save.
    if (section.empty() || key.empty() || mPath.empty())
        return false;
    IniDocument doc = IniDocument::load(mPath);
    if (!doc.writable())
        return false;
    doc.setValue(section, key, value);
    return doc.save(mPath);
}

bool CIni::WriteInt(std::string_view section, std::string_view key, int32_t value) const {
    return WriteString(section, key, std::to_string(value));
}

bool CIni::WriteReal(std::string_view section, std::string_view key, double value) const {
    return WriteString(section, key, FormatReal(value));
}

bool CIni::DeleteSection(std::string_view section) const {
    if (section.empty() || mPath.empty())
        return false;
    IniDocument doc = IniDocument::load(mPath);
    // A section that is not there gives false, and the file is not rewritten.
    if (!doc.writable() || !doc.removeSection(section))
        return false;
    return doc.save(mPath);
}

std::string CIni::ReadSection(std::string_view section) const {
    std::string out;
    // An empty section name gives the empty double-NUL list.
    if (section.empty())
        return std::string(2, '\0');
    for (const auto& line : IniDocument::load(mPath).sectionLines(section)) {
        out += line;
        out += '\0';
    }
    out += '\0';
    // With no lines only one NUL was added, so a second one is appended to keep "\0\0"; lines
    // "a=1" and "b=2" give "a=1\0b=2\0\0".
    if (out.size() == 1)
        out += '\0';
    return out;
}

std::vector<std::string> CIni::ReadKeyNames(std::string_view section) const {
    if (section.empty())
        return {};
    return IniDocument::load(mPath).keys(section);
}

}  // namespace plaquet
