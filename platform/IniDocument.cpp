// Parsing, lookup and atomic saving of ini files with private-profile rules.
#include "IniDocument.h"

#include "AtomicFile.h"
#include "TextCodec.h"

#include <fstream>
#include <iterator>
#include <unordered_set>

namespace plaquet {

namespace {

struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;
    std::string_view value;
};

// Classifies one line. Blank and ';' lines are Other. '[' starts a section. A line with '=' is a
// key split at its first '='. Any other line is Other. The views point into `raw`, so the line
// must outlive the result. Example: `  Size = "12 mm" ` gives key "Size" and value "12 mm".
ParsedLine parseLine(std::string_view raw) {
    ParsedLine p;
    std::string_view s = trimIni(raw);
    if (s.empty() || s.front() == ';')
        return p;
    if (s.front() == '[') {
        s.remove_prefix(1);
        size_t close = s.find(']');
        p.kind = ParsedLine::Section;
        // A missing ']' still makes a section: "[Tools" is named "Tools".
        p.name = trimIni(close == std::string_view::npos ? s : s.substr(0, close));
        return p;
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos)
        return p;
    p.kind = ParsedLine::Key;
    p.name = trimIni(s.substr(0, eq));
    std::string_view v = trimIni(s.substr(eq + 1));
    // Like GetPrivateProfileString, a value wrapped in one pair of quotes loses them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    p.value = v;
    return p;
}

}  // namespace

// Example: " \tab\r\n" gives "ab"; an all-blank input gives an empty view.
std::string_view trimIni(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters fold; bytes of UTF-8 sequences must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

IniDocument IniDocument::fromBytes(std::string_view bytes) {
    IniDocument doc;
    // An oversized input gives an empty document flagged so that save refuses it and `writable` is
    // false.
    if (bytes.size() > kMaxFileBytes) {
        doc.mOversized = true;
        return doc;
    }
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        doc.mEncoding = Encoding::Utf16LE;
        text = utf16leToUtf8(bytes.substr(2));
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.mEncoding = Encoding::Utf8Bom;
        text.assign(bytes.substr(3));
    } else {
        text.assign(bytes);
    }
    // The line ending is CRLF when any CRLF appears or the text has no '\n' at all, else LF; a
    // file with mixed endings is written back wholly in the chosen one.
    doc.mEol = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos
                   ? "\r\n"
                   : "\n";
    size_t start = 0;
    // Splits on '\n' and drops one trailing '\r'. A final newline adds no empty last line, because
    // the loop stops once `start` reaches the end. So "a\r\nb\r\n" gives two lines, and toBytes
    // reproduces it exactly. A file without a final newline gains one when saved.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        doc.mLines.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return doc;
}

std::string IniDocument::toBytes() const {
    std::string text;
    // Every line, the last included, is followed by the document's line ending.
    for (const auto& l : mLines) {
        text += l;
        text += mEol;
    }
    switch (mEncoding) {
    case Encoding::Utf16LE:
        return std::string("\xFF\xFE", 2) + utf8ToUtf16le(text);
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text;
    case Encoding::Utf8:
        break;
    }
    return text;
}

IniDocument IniDocument::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // The size is taken by seeking to the end, so an oversized file is flagged before any buffer
    // is allocated. A read shorter than that size is trimmed to gcount.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0)
        return {};
    if (static_cast<uint64_t>(size) > kMaxFileBytes) {
        IniDocument doc;
        doc.mOversized = true;
        return doc;
    }
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return fromBytes(bytes);
}

bool IniDocument::save(const std::string& path) const {
    if (mOversized)
        return false;
    // Success is an empty string from writeFileAtomically.
    return writeFileAtomically(path, toBytes()).empty();
}

// Scans from the top on every call. The first case-insensitive match wins. Its range ends at the
// next section header of any name, or at the end of the file. A later section of the same name is
// never reached.
std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
    for (size_t i = 0; i < mLines.size(); ++i) {
        ParsedLine p = parseLine(mLines[i]);
        if (p.kind != ParsedLine::Section || !equalsNoCase(p.name, section))
            continue;
        size_t end = i + 1;
        while (end < mLines.size() && parseLine(mLines[end]).kind != ParsedLine::Section)
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

bool IniDocument::hasSection(std::string_view section) const {
    return findSection(section).has_value();
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    auto r = findSection(section);
    if (!r)
        return std::nullopt;
    for (size_t i = r->header + 1; i < r->end; ++i) {
        ParsedLine p = parseLine(mLines[i]);
        if (p.kind == ParsedLine::Key && equalsNoCase(p.name, key))
            return std::string(p.value);
    }
    return std::nullopt;
}

void IniDocument::setValue(std::string_view section, std::string_view key,
                           std::string_view value) {
    // The key is written without spaces around '='. An existing key keeps its position but loses
    // its original spacing and quotes.
    std::string line = std::string(key) + "=" + std::string(value);
    auto r = findSection(section);
    // A missing section goes at the very end of the file, with its key and no blank line before
    // it.
    if (!r) {
        mLines.push_back("[" + std::string(section) + "]");
        mLines.push_back(std::move(line));
        return;
    }
    for (size_t i = r->header + 1; i < r->end; ++i) {
        ParsedLine p = parseLine(mLines[i]);
        if (p.kind == ParsedLine::Key && equalsNoCase(p.name, key)) {
            mLines[i] = std::move(line);
            return;
        }
    }
    // Append after the section's last non-blank line, so a blank separator
    // before the next section stays where it was.
    size_t at = r->end;
    // Example: header at 0, then "a=1", "", and the next header at 3. `end` is 3 and `at` steps
    // back to 2, so the key goes in before the blank line. The loop stops at header+1, so a
    // section holding only blank lines gets the key right after its header.
    while (at > r->header + 1 && trimIni(mLines[at - 1]).empty())
        --at;
    mLines.insert(mLines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

// Only the first matching line is erased. A duplicate key further down then becomes the one
// `value` returns.
bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    auto r = findSection(section);
    if (!r)
        return false;
    for (size_t i = r->header + 1; i < r->end; ++i) {
        ParsedLine p = parseLine(mLines[i]);
        if (p.kind == ParsedLine::Key && equalsNoCase(p.name, key)) {
            mLines.erase(mLines.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// The header and everything up to the next header go, comments and blank lines included. A second
// section of the same name stays.
bool IniDocument::removeSection(std::string_view section) {
    auto r = findSection(section);
    if (!r)
        return false;
    mLines.erase(mLines.begin() + static_cast<std::ptrdiff_t>(r->header),
                 mLines.begin() + static_cast<std::ptrdiff_t>(r->end));
    return true;
}

// Key names are returned as written in the file, case kept.
std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> out;
    auto r = findSection(section);
    if (!r)
        return out;
    for (size_t i = r->header + 1; i < r->end; ++i) {
        ParsedLine p = parseLine(mLines[i]);
        if (p.kind == ParsedLine::Key)
            out.emplace_back(p.name);
    }
    return out;
}

// Values come trimmed and with one pair of surrounding quotes removed, so a line can differ from
// its text in the file.
std::vector<std::string> IniDocument::sectionLines(std::string_view section) const {
    std::vector<std::string> out;
    auto r = findSection(section);
    if (!r)
        return out;
    for (size_t i = r->header + 1; i < r->end; ++i) {
        ParsedLine p = parseLine(mLines[i]);
        if (p.kind == ParsedLine::Key)
            out.push_back(std::string(p.name) + "=" + std::string(p.value));
    }
    return out;
}

// Lower-cased names of sections already met decide `skip`. A repeated section hides its keys until
// the next header, matching the first-match rule of findSection. Keys before any header are
// visited with an empty section name. Duplicate keys inside one section are all visited, while
// `value` returns only the first.
void IniDocument::forEachKey(const std::function<void(std::string_view, std::string_view,
                                                     std::string_view)>& visit) const {
    std::unordered_set<std::string> seen;
    std::string_view section;
    bool skip = false;
    for (const auto& l : mLines) {
        ParsedLine p = parseLine(l);
        if (p.kind == ParsedLine::Section) {
            std::string folded(p.name);
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            skip = !seen.insert(std::move(folded)).second;
            section = p.name;
        } else if (p.kind == ParsedLine::Key && !skip) {
            visit(section, p.name, p.value);
        }
    }
}

// A name that heads several sections is listed once for each.
std::vector<std::string> IniDocument::sections() const {
    std::vector<std::string> out;
    for (const auto& l : mLines) {
        ParsedLine p = parseLine(l);
        if (p.kind == ParsedLine::Section)
            out.emplace_back(p.name);
    }
    return out;
}

}  // namespace plaquet
