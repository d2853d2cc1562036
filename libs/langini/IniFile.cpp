// IniFile on top of the platform's ini document.
#include "IniFile.h"

#include "platform/IniDocument.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <unordered_map>

namespace langini {

using plaquet::IniDocument;

// Two modes. In a batch, the change is applied to the in-memory document and reported as success
// without touching the file. Otherwise the file is loaded, edited and saved. The callable returns
// whether it changed anything: an edit that changes nothing skips the save and still returns true,
// and a file that is not writable gives false before any edit.
template <class Change> bool IniFile::change(Change&& apply) const {
    if (mBatch) {
        apply(*mBatch);
        return true;
    }
    IniDocument doc = IniDocument::load(mPath);
    if (!doc.writable())
        return false;
    if (!apply(doc))
        return true;  // nothing changed, nothing to write
    return doc.save(mPath);
}

// A second BeginBatch while one is open keeps the pending changes instead of reloading the file
// over them.
void IniFile::BeginBatch() const {
    if (mBatch)
        return;
    IniDocument doc = IniDocument::load(mPath);
    mBatch = std::make_shared<IniDocument>(std::move(doc));
}

// The batch is moved out first, so the object is back in direct-write mode whatever save returns.
// A failed save drops the collected changes.
bool IniFile::CommitBatch() const {
    if (!mBatch)
        return true;
    const std::shared_ptr<IniDocument> doc = std::move(mBatch);
    mBatch.reset();
    return doc->writable() && doc->save(mPath);
}

// One reading of the file; each section asked for is indexed by lower-case
// key on first use (the first of equal keys wins, as in IniDocument::value).
struct IniFile::ReadCache {
    IniDocument doc;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections;
};

namespace {
std::string lower(std::string_view text) {
    std::string k(text);
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}
}  // namespace

// Each call takes a fresh reading, so a BeginRead after writes sees them. Writes made while the
// cache is open go to the file or batch, not to this copy.
void IniFile::BeginRead() const {
    auto cache = std::make_shared<ReadCache>();
    cache->doc = IniDocument::load(mPath);
    mRead = std::move(cache);
}

void IniFile::EndRead() const { mRead.reset(); }

// Without a cache, each lookup loads the whole file. With one, the first lookup of a section
// splits its lines at the first '=' into a lower-case key map, so later lookups in any letter case
// are one hash lookup. Lines without '=' are skipped, and "Gain=a=b" gives key "gain" and value
// "a=b".
std::optional<std::string> IniFile::value(const std::string& section,
                                          const std::string& key) const {
    if (!mRead)
        return IniDocument::load(mPath).value(section, key);
    auto [it, added] = mRead->sections.try_emplace(lower(section));
    if (added) {
        for (const std::string& line : mRead->doc.sectionLines(section)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                it->second.emplace(lower(std::string_view(line).substr(0, eq)), line.substr(eq + 1));
        }
    }
    auto found = it->second.find(lower(key));
    if (found == it->second.end())
        return std::nullopt;
    return found->second;
}

// strtol skips leading white space and stops at the first character that is not a digit of the
// radix, so "12abc" reads 12. Only text with no digits or a value outside long gives def. errno is
// cleared first because strtol sets it only on overflow.
long IniFile::ReadInt(const std::string& section, const std::string& key, long def,
                      int radix) const {
    auto v = value(section, key);
    if (!v || v->empty() || radix < 2 || radix > 36)
        return def;
    errno = 0;
    char* end = nullptr;
    long r = std::strtol(v->c_str(), &end, radix);
    if (end == v->c_str() || errno == ERANGE)
        return def;
    return r;
}

// from_chars accepts '-' but not '+', so the sign is taken off by hand and "+2.5" reads 2.5. Text
// after the number is ignored, as from_chars stops there.
double IniFile::ReadDouble(const std::string& section, const std::string& key,
                           double def) const {
    auto v = value(section, key);
    if (!v || v->empty())
        return def;
    std::string_view s = *v;
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (r.ec != std::errc())
        return def;
    return negative ? -d : d;
}

bool IniFile::WriteInt(const std::string& section, const std::string& key, long value,
                       int radix) const {
    // A radix outside 2..36 falls back to 10 instead of failing. The 80 characters hold any long,
    // even in base 2.
    if (radix < 2 || radix > 36)
        radix = 10;
    char buf[80];
    auto r = std::to_chars(buf, buf + sizeof buf, value, radix);
    return change([&](IniDocument& doc) {
        doc.setValue(section, key, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
        return true;
    });
}

bool IniFile::WriteDouble(const std::string& section, const std::string& key, double value,
                          int precision) const {
    char buf[64];
    std::to_chars_result r;
    if (precision < 0)
        r = std::to_chars(buf, buf + sizeof buf, value);
    else
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                          precision > 17 ? 17 : precision);
    return change([&](IniDocument& doc) {
        doc.setValue(section, key, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
        return true;
    });
}

bool IniFile::DeleteSection(const std::string& section) const {
    // A false from removeSection only skips the save, so deleting a missing section still returns
    // true.
    return change([&](IniDocument& doc) { return doc.removeSection(section); });
}

}  // namespace langini
