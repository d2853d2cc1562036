// size_lib.ini and the editing rules of the size tooth library.
#include "sizemarks/core/SizeLibrary.h"

#include "platform/IniDocument.h"
#include "settings/CIni.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace plaquet {

namespace {

std::string key(const char* prefix, size_t n) {
    // For example, prefix "lib" and n 3 give "lib3".
    return prefix + std::to_string(n);
}

std::string read(const IniDocument& doc, std::string_view section, std::string_view name) {
    return doc.value(section, name).value_or(std::string());
}

std::string folded(std::string_view text) {
    // Lower-cases ASCII letters only; other bytes, such as those of UTF-8 text, are left
    // unchanged.
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

/// The number n of a name written as `prefix` and n in decimal (as "%d"
/// writes it: no sign, no leading zero); -1 for any other name.
int64_t numberAfter(std::string_view name, std::string_view prefix) {
    // At most 10 digits are accepted, so the value always fits in int64_t; "lib12" with prefix
    // "lib" gives 12, while "lib" alone gives -1.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 ||
        name.substr(0, prefix.size()) != prefix)
        return -1;
    std::string_view digits = name.substr(prefix.size());
    // Rejecting leading zeros means "lib01" and "lib1" cannot both map to 1. It also means
    // `key(prefix, n)` rebuilds the very same name.
    if (digits.size() > 1 && digits[0] == '0')
        return -1;
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

SizeLibEntry SizeLibrary::defaultEntry() {
    SizeLibEntry e;
    e.name = "Default";
    e.sizes = {"3", "4"};
    e.patterns = {"VV", "UV"};
    return e;
}

SizeLibEntry SizeLibrary::newEntry() const {
    SizeLibEntry e;
    for (int n = 1;; ++n) {
        std::string name = "NewLib" + std::to_string(n);
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const SizeLibEntry& x) { return x.name == name; })) {
            e.name = name;
            break;
        }
    }
    e.sizes = {"1", "2"};
    e.patterns = {"VV", "UV"};
    return e;
}

void SizeLibrary::load(const std::string& path) {
    entries.clear();
    unreadPath.clear();
    std::error_code ec;
    // The error_code overload does not throw; an error in the check counts as the file not
    // existing.
    const bool exists = std::filesystem::exists(path, ec);
    IniDocument doc = IniDocument::load(path);
    // A file that is there but cannot be read (or is too large to be parsed)
    // gives the defaults; saving over it would lose what it holds.
    if (exists && (!doc.writable() || !std::ifstream(path, std::ios::binary)))
        unreadPath = path;

    // One pass over the file: sections and keys folded to lower case, the
    // first of each name kept, as the profile lookup finds them.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections;
    doc.forEachKey([&](std::string_view section, std::string_view key, std::string_view value) {
        // `emplace` does not overwrite, so when names repeat (even differing only in case) the
        // first value is kept.
        sections[folded(section)].emplace(folded(key), std::string(value));
    });
    // A missing section or key gives "", which each CIni parser turns into its default.
    auto value = [](const std::unordered_map<std::string, std::string>* keys, const std::string& key) {
        if (!keys)
            return std::string();
        auto it = keys->find(key);
        return it == keys->end() ? std::string() : it->second;
    };
    auto sectionKeys = [&](const std::string& name) {
        auto it = sections.find(name);
        return it == sections.end() ? nullptr : &it->second;
    };

    const auto* head = sectionKeys("size_lib");
    // A negative or unparsable count becomes 0, and then no lib section is read.
    const int32_t count = std::max(0, CIni::ParseInt(value(head, "count"), 0));
    // The chosen indexes are not checked here; `entryIndex` and `sizeIndex` fall back to 0 when
    // they lie outside the list.
    chosenEntry = CIni::ParseInt(value(head, "sel_lib"), 0);
    chosenSize = CIni::ParseInt(value(head, "sel_size"), 0);
    // Only the sections and pairs the file holds are visited, however large
    // the counts it claims: every one of them is read, none is dropped for
    // its number.
    std::vector<int64_t> libs;
    // Example: with count 3 and sections lib0, lib2 and lib7, only lib0 and lib2 are read, since 7
    // is not below 3.
    for (const auto& [name, keys] : sections)
        if (const int64_t n = numberAfter(name, "lib"); n >= 0 && n < count)
            libs.push_back(n);
    // Sorting restores the file's numeric order, which the hash map does not keep.
    std::sort(libs.begin(), libs.end());
    for (int64_t i : libs) {
        // Never null: `numberAfter` accepted only the canonical digits, so `key` rebuilds the
        // folded section name found above.
        const auto* keys = sectionKeys(key("lib", size_t(i)));
        SizeLibEntry e;
        e.name = value(keys, "lib_name");
        // A nameless section is skipped, which shifts later entries down, so `sel_lib` indexes the
        // loaded list rather than the section numbers.
        if (e.name.empty())
            continue;
        e.inward = CIni::ParseFlag(value(keys, "mark_inner"), 0);
        e.width = CIni::ParseReal(value(keys, "mark_width"), 2.5);
        e.height = CIni::ParseReal(value(keys, "mark_height"), 2.5);
        e.spacing = CIni::ParseReal(value(keys, "mark_dis"), 2.0);
        e.halfSpacing = CIni::ParseReal(value(keys, "mark_hdis"), 4.0);
        const int32_t sizes = std::max(0, CIni::ParseInt(value(keys, "size_count"), 0));
        std::vector<int64_t> pairs;
        // "size_count" gives -1 here, because "_count" is not digits, so only "size%d" keys below
        // `sizes` are collected.
        for (const auto& [name, text] : *keys)
            if (const int64_t k = numberAfter(name, "size"); k >= 0 && k < sizes)
                pairs.push_back(k);
        std::sort(pairs.begin(), pairs.end());
        for (int64_t k : pairs) {
            std::string size = value(keys, key("size", size_t(k)));
            std::string label = value(keys, key("label", size_t(k)));
            // A pair missing either text is dropped as a whole, so `sizes` and `patterns` stay the
            // same length.
            if (size.empty() || label.empty())
                continue;
            e.sizes.push_back(size);
            e.patterns.push_back(label);
        }
        if (!e.sizes.empty())
            entries.push_back(std::move(e));
    }
    // The list is never left empty, which `entry()` relies on when it indexes `entries`.
    if (entries.empty())
        entries.push_back(defaultEntry());
}

bool SizeLibrary::save(const std::string& path) const {
    if (entries.empty())
        return true;
    if (!unreadPath.empty() && path == unreadPath)
        return false; // what the file holds was never read: keep it
    // The document is built from scratch, so keys of the old file that this code does not write
    // are not carried over.
    IniDocument doc;
    doc.setValue("size_lib", "count", std::to_string(entries.size()));
    doc.setValue("size_lib", "sel_lib", std::to_string(chosenEntry));
    doc.setValue("size_lib", "sel_size", std::to_string(chosenSize));
    // Sections are numbered by list position; skipped entries leave gaps, which `load` tolerates
    // because it reads any lib number below `count`.
    for (size_t i = 0; i < entries.size(); ++i) {
        const SizeLibEntry& e = entries[i];
        if (e.name.empty() || e.sizes.empty())
            continue;
        std::string section = key("lib", i);
        doc.setValue(section, "lib_name", e.name);
        doc.setValue(section, "mark_inner", e.inward ? "1" : "0");
        doc.setValue(section, "mark_width", CIni::FormatReal(e.width));
        doc.setValue(section, "mark_height", CIni::FormatReal(e.height));
        doc.setValue(section, "mark_dis", CIni::FormatReal(e.spacing));
        doc.setValue(section, "mark_hdis", CIni::FormatReal(e.halfSpacing));
        // Only pairs present in both vectors are written.
        size_t pairs = std::min(e.sizes.size(), e.patterns.size());
        doc.setValue(section, "size_count", CIni::FormatReal(static_cast<double>(pairs)));
        for (size_t k = 0; k < pairs; ++k) {
            doc.setValue(section, key("size", k), e.sizes[k]);
            doc.setValue(section, key("label", k), e.patterns[k]);
        }
    }
    return doc.save(path);
}

size_t SizeLibrary::entryIndex() const {
    // For example, chosenEntry 5 with 3 entries, or any negative value, gives 0.
    return chosenEntry >= 0 && static_cast<size_t>(chosenEntry) < entries.size()
               ? static_cast<size_t>(chosenEntry)
               : 0;
}

size_t SizeLibrary::sizeIndex() const {
    // Checked first, because `entry()` would index an empty vector.
    if (entries.empty())
        return 0;
    const SizeLibEntry& e = entry();
    return chosenSize >= 0 && static_cast<size_t>(chosenSize) < e.sizes.size()
               ? static_cast<size_t>(chosenSize)
               : 0;
}

bool SizeLibrary::removeEntry(size_t index) {
    // Refusing the last entry keeps the list from ever becoming empty.
    if (entries.size() <= 1 || index >= entries.size())
        return false;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    // Both choices are reset because the old indexes may now point at a different entry or size.
    chosenEntry = 0;
    chosenSize = 0;
    return true;
}

std::string SizeLibrary::nextSize(const SizeLibEntry& entry) {
    double largest = 0;
    bool any = false;
    for (const std::string& s : entry.sizes) {
        // Texts that are not numbers count as 0, and non-finite values are skipped.
        double v = CIni::ParseReal(s, 0);
        if (!std::isfinite(v))
            continue;
        if (!any || v > largest)
            largest = v;
        any = true;
    }
    // Examples: sizes "3" and "4.5" give trunc(5.6) = 5, and "3" and "4" give trunc(5.1) = 5; an
    // entry with no numeric size gives "1".
    double next = std::trunc(largest + 1.1);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", next);
    return buf;
}

void SizeLibrary::addSize(size_t entryIndex) {
    if (entryIndex >= entries.size())
        return;
    SizeLibEntry& e = entries[entryIndex];
    e.sizes.push_back(nextSize(e));
    // The pattern is appended together with the size, which keeps both vectors aligned.
    e.patterns.push_back("VH");
}

bool SizeLibrary::removeSize(size_t entryIndex, size_t index) {
    if (entryIndex >= entries.size())
        return false;
    SizeLibEntry& e = entries[entryIndex];
    // The entry's last size cannot be removed.
    if (e.sizes.size() <= 1 || index >= e.sizes.size())
        return false;
    e.sizes.erase(e.sizes.begin() + static_cast<std::ptrdiff_t>(index));
    // Both vectors are erased at the same position, so each remaining size keeps its own pattern.
    e.patterns.erase(e.patterns.begin() + static_cast<std::ptrdiff_t>(index));
    chosenSize = 0;
    return true;
}

bool SizeLibrary::renameEntry(size_t index, std::string_view text) {
    // The text is trimmed before the checks, so " A " and "A" count as the same name; the
    // comparison is exact and case-sensitive.
    std::string name(trimIni(text));
    if (index >= entries.size() || name.empty())
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (i != index && entries[i].name == name)
            return false;
    entries[index].name = name;
    return true;
}

bool SizeLibrary::setSizeText(size_t entryIndex, size_t index, std::string_view text) {
    std::string size(trimIni(text));
    if (entryIndex >= entries.size() || size.empty())
        return false;
    SizeLibEntry& e = entries[entryIndex];
    if (index >= e.sizes.size())
        return false;
    for (size_t i = 0; i < e.sizes.size(); ++i)
        if (i != index && e.sizes[i] == size)
            return false;
    e.sizes[index] = size;
    return true;
}

bool SizeLibrary::setPattern(size_t entryIndex, size_t index, std::string_view text) {
    // Upper-casing is ASCII only; trimming comes first, so text that is only spaces is refused.
    std::string pattern = upper(trimIni(text));
    if (entryIndex >= entries.size() || pattern.empty())
        return false;
    SizeLibEntry& e = entries[entryIndex];
    if (index >= e.patterns.size())
        return false;
    e.patterns[index] = pattern;
    return true;
}

std::string SizeLibrary::sizeNumber(std::string_view sizeText) {
    std::string collected; // in reverse
    bool digit = false;
    // The scan runs from the end: characters are skipped until the first digit, a "." counts only
    // after a digit, and the first other character after that ends the run. For "40.50#" this
    // collects "05.04", which reversed is "40.50".
    for (size_t i = sizeText.size(); i-- > 0;) {
        char c = sizeText[i];
        if (c >= '0' && c <= '9') {
            collected.push_back(c);
            digit = true;
        } else if (c == '.' && digit) {
            collected.push_back(c);
        } else if (digit) {
            break;
        }
    }
    std::string number(collected.rbegin(), collected.rend());
    size_t dot = number.find('.');
    if (dot == std::string::npos)
        return number;
    std::string fraction = number.substr(dot);
    // Any fraction beginning with ".5" collapses to ".5", so "40.50" and "40.55" both give "40.5",
    // while "38.0" stays "38.0".
    if (fraction.rfind(".5", 0) == 0)
        fraction = ".5";
    return number.substr(0, dot) + fraction;
}

std::string SizeLibrary::patternForSize(std::string_view sizeText) const {
    if (entries.empty())
        return {};
    std::string number = sizeNumber(sizeText);
    const SizeLibEntry& e = entry();
    // The match is exact text, so a piece whose number is "38.0" does not match a stored "38".
    for (size_t i = 0; i < e.sizes.size() && i < e.patterns.size(); ++i)
        if (e.sizes[i] == number)
            return e.patterns[i];
    return {};
}

} // namespace plaquet
