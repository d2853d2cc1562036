// Fill colour tables, their rules and their files.
#include "projection/core/FillColors.h"

#include "platform/IniDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

namespace plaquet {

namespace {

/// Leading decimal number of a text as the C library's atof reads plain
/// decimals: blanks, sign, digits, a point, digits; 0 when there is none.
double leadingNumber(const std::string& s) {
    // Reads with one index that only moves forward. The sign, the whole part and the fraction are
    // each optional, so "-.5" gives -0.5, while "abc" and "-" give 0.
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    double v = 0;
    bool any = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        v = v * 10 + (s[i++] - '0');
        any = true;
    }
    // The fraction is added one digit at a time with a shrinking scale: "2.75" builds 2, then 2.7,
    // then 2.75. A point with no digit on either side leaves `any` false.
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            v += (s[i++] - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    // Without a single digit the sign is dropped and a plain 0 is returned, so "-" and "." both
    // read as 0.
    if (!any)
        return 0;
    return negative ? -v : v;
}

// Unlike leadingNumber, a text with no digit right after the optional sign returns `fallback`, so
// callers choose the default, such as 255 for a missing colour. A fraction or other trailing text
// is ignored: "12.9" reads as 12.
int64_t leadingInteger(const std::string& s, int64_t fallback) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
        return fallback;
    int64_t v = 0;
    // Digits stop being read once the value reaches 2^40. This keeps the result far from int64
    // overflow: a very long digit string keeps only its leading digits.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < (int64_t(1) << 40))
        v = v * 10 + (s[i++] - '0');
    return negative ? -v : v;
}

/// The number of a "fill%d" section name, 0 when it is not one.
int64_t fillSectionNumber(const std::string& section) {
    // Accepts names of 5 to 14 characters that start with "fill" in any letter case, which leaves
    // 1 to 10 digits. A leading zero or any non-digit rejects the name: "fill07" and "fill3a" give
    // 0, while "FILL12" gives 12.
    if (section.size() < 5 || section.size() > 14 || !equalsNoCase(section.substr(0, 4), "fill"))
        return 0;
    const std::string digits = section.substr(4);
    if (digits[0] == '0')
        return 0;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    return std::stoll(digits);
}

// Returns false only when `path` is not a regular file, and leaves `sizes` and `mode` untouched
// then. Otherwise both are replaced, even when the file holds no usable section.
bool readTable(const std::string& path, std::vector<FillEntry>& sizes, int32_t& mode) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const IniDocument doc = IniDocument::load(path);
    const int64_t count = leadingInteger(doc.value("fill_set", "count").value_or(""), 0);
    // Only 1 fills by name; any other value fills by size, and the mode is
    // held as that so that the dialog, the fill and the labels agree on it.
    mode = leadingInteger(doc.value("fill_set", "fill_type").value_or(""), 0) == FillColors::kByName
               ? FillColors::kByName
               : FillColors::kBySize;
    // Only sections that exist are visited, however large the count.
    std::map<int64_t, std::string> numbered;
    // Keying by number puts the table in numeric order rather than file order, so fill10 comes
    // after fill2. A section numbered above `count` is skipped, and for a repeated number (fill3
    // and FILL3) the first section seen is kept.
    for (const std::string& section : doc.sections()) {
        const int64_t n = fillSectionNumber(section);
        if (n >= 1 && n <= count)
            numbered.emplace(n, section);
    }
    sizes.clear();
    for (const auto& [n, section] : numbered) {
        FillEntry e;
        e.key = std::string(trimIni(doc.value(section, "size").value_or("")));
        // A section with no size text is dropped, and the next numbered section takes its place in
        // the table.
        if (e.key.empty())
            continue;
        e.enabled = leadingInteger(doc.value(section, "enable").value_or(""), 0) != 0 ? 1 : 0;
        // A missing or non-numeric colour falls back to 255 (red). The 64-bit value is cut to 32
        // bits.
        e.color = static_cast<uint32_t>(leadingInteger(doc.value(section, "color").value_or(""), 255));
        sizes.push_back(std::move(e));
    }
    return true;
}

// Sections are numbered from 1 in table order, so a table that was read with gaps is written back
// with none. Sections of an existing document past the new count stay in the file, but they lie
// above `count`, so readTable skips them.
void writeTable(IniDocument& doc, const std::vector<FillEntry>& sizes, int32_t mode) {
    doc.setValue("fill_set", "count", std::to_string(sizes.size()));
    doc.setValue("fill_set", "fill_type", std::to_string(mode));
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string section = "fill" + std::to_string(i + 1);
        doc.setValue(section, "size", sizes[i].key);
        doc.setValue(section, "enable", sizes[i].enabled ? "1" : "0");
        doc.setValue(section, "color", std::to_string(sizes[i].color));
    }
}

// Removing a file that does not exist sets no error, so a missing file counts as success and gives
// an empty string.
std::string removeFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ec ? "cannot delete " + path + ": " + ec.message() : "";
}

} // namespace

int32_t FillColors::sizeValue(const std::string& key) {
    // Scaling by 10 keeps one decimal: "12.5" gives 125, and "12.57" also gives 125 because the
    // cast truncates toward zero. A magnitude of 2e9 or more, including infinity from a very long
    // digit string, saturates to the int32 limits.
    const double v = leadingNumber(key) * 10;
    if (!(std::fabs(v) < 2e9))
        return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : 0);
    return static_cast<int32_t>(v);
}

void FillColors::addSize(FillEntry entry) {
    const double tenfold = leadingNumber(entry.key) * 10;
    // The new key is compared as an exact double, while existing entries are truncated ints. With
    // entries "3" (30) and "2" (20), adding "2" goes after the old "2" because 20 < 20 is false,
    // and adding "2.5" (25) goes before it.
    const auto at = std::find_if(sizes.begin(), sizes.end(),
                                 [&](const FillEntry& e) { return sizeValue(e.key) < tenfold; });
    sizes.insert(at, std::move(entry));
}

int FillColors::findSize(const std::string& key) const {
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i].key == key)
            return static_cast<int>(i);
    return -1;
}

uint32_t FillColors::colorBySize(const std::string& sizeText) const {
    const int i = findSize(sizeText);
    return i < 0 ? kFillRed : sizes[i].color;
}

uint32_t FillColors::colorByName(const std::string& name) {
    for (const FillEntry& e : names)
        if (e.key == name)
            return e.color;
    // Size colours are tried in table order, and a colour is free when no name entry holds it.
    // With sizes coloured A and B and a name already holding A, a new name gets B, stored as
    // enabled.
    for (const FillEntry& s : sizes) {
        const bool used =
            std::any_of(names.begin(), names.end(), [&](const FillEntry& n) { return n.color == s.color; });
        if (!used) {
            names.push_back({1, s.color, name});
            return s.color;
        }
    }
    return kFillRed;
}

bool FillColors::enabledFor(const std::string& name, const std::string& sizeText) const {
    if (mode == kByName) {
        for (const FillEntry& e : names)
            if (e.key == name)
                return e.enabled != 0;
        return true;
    }
    const int i = findSize(sizeText);
    return i >= 0 && sizes[i].enabled != 0;
}

uint32_t FillColors::colorFor(const std::string& name, const std::string& sizeText) {
    return mode == kByName ? colorByName(name) : colorBySize(sizeText);
}

void FillColors::pruneNames(const std::vector<std::string>& placedNames) {
    if (names.empty() || placedNames.size() <= 9)
        return;
    std::erase_if(names, [&](const FillEntry& e) {
        return std::find(placedNames.begin(), placedNames.end(), e.key) == placedNames.end();
    });
}

bool FillColors::load(const std::string& path) {
    sizes.clear();
    mode = kBySize;
    std::vector<FillEntry> read;
    int32_t readMode = kBySize;
    if (!readTable(path, read, readMode))
        return false;
    sizes = std::move(read);
    mode = readMode;
    return true;
}

std::string FillColors::save(const std::string& path) const {
    // An empty table is saved as no file at all. Otherwise the existing document is loaded first,
    // so keys this code does not write survive the save.
    if (sizes.empty())
        return removeFile(path);
    IniDocument doc = IniDocument::load(path);
    writeTable(doc, sizes, mode);
    return doc.save(path) ? "" : "cannot write " + path;
}

std::string FillColors::exportTo(const std::string& path) const {
    // Deleting first ensures no fill sections from an older file survive the export. A failed
    // delete stops the export before anything is written.
    if (std::string error = removeFile(path); !error.empty())
        return error;
    if (sizes.empty())
        return "";
    IniDocument doc;
    writeTable(doc, sizes, mode);
    return doc.save(path) ? "" : "cannot write " + path;
}

bool FillColors::importFrom(const std::string& path) {
    std::vector<FillEntry> read;
    int32_t readMode = kBySize;
    if (!readTable(path, read, readMode))
        return false;
    sizes = std::move(read);
    mode = readMode;
    return true;
}

std::string FillColors::withFicfgExtension(const std::string& path) {
    // The match is on ".ficfg" anywhere in the lower-cased path, not only at its end, so
    // "a.ficfg.bak" is returned unchanged.
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".ficfg") == std::string::npos ? path + ".ficfg" : path;
}

} // namespace plaquet
