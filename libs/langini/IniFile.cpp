// IniFile on top of the platform's ini document.
#include "IniFile.h"

#include "platform/IniDocument.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace langini {

using plaquet::IniDocument;

long IniFile::ReadInt(const std::string& section, const std::string& key, long def,
                      int radix) const {
    auto v = IniDocument::load(mPath).value(section, key);
    if (!v || v->empty() || radix < 2 || radix > 36)
        return def;
    errno = 0;
    char* end = nullptr;
    long r = std::strtol(v->c_str(), &end, radix);
    if (end == v->c_str() || errno == ERANGE)
        return def;
    return r;
}

double IniFile::ReadDouble(const std::string& section, const std::string& key,
                           double def) const {
    auto v = IniDocument::load(mPath).value(section, key);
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
    if (radix < 2 || radix > 36)
        radix = 10;
    char buf[80];
    auto r = std::to_chars(buf, buf + sizeof buf, value, radix);
    IniDocument doc = IniDocument::load(mPath);
    if (!doc.writable())
        return false;
    doc.setValue(section, key, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    return doc.save(mPath);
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
    IniDocument doc = IniDocument::load(mPath);
    if (!doc.writable())
        return false;
    doc.setValue(section, key, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    return doc.save(mPath);
}

bool IniFile::DeleteSection(const std::string& section) const {
    IniDocument doc = IniDocument::load(mPath);
    if (!doc.writable())
        return false;
    if (!doc.removeSection(section))
        return true;
    return doc.save(mPath);
}

}  // namespace langini
