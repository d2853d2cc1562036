// Code pages go through the platform's iconv wrapper; escapes and formatting
// codes are handled here, byte by byte, on the decoded UTF-8.
#include "DxfTextDecoder.h"

#include "platform/TextCodec.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <iconv.h>
#include <cctype>
#include <charconv>

namespace plaquet::dxf {

namespace {

// True for an empty string too, so empty input takes the ASCII path of decode.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and
        // 11110xxx four. A stray continuation byte or a byte from 0xF8 up gives 0 and fails. 0xC0
        // and 0xC1 are refused because they could only start an overlong two-byte form.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size() || (len == 2 && c < 0xC2))
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

// Escapes can name anything; what is not a character becomes U+FFFD.
void appendCodePoint(std::string& out, char32_t cp) {
    // Zero, values past U+10FFFF and the surrogate range D800 to DFFF all become U+FFFD, so the
    // output stays valid UTF-8.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    appendUtf8(out, cp);
}

bool hexValue(std::string_view s, size_t pos, size_t count, unsigned& value) {
    if (pos + count > s.size())
        return false;
    // from_chars must consume exactly count characters: "00B0" gives 0xB0, but "0B0;" fails
    // because the ';' stops it early.
    auto r = std::from_chars(s.data() + pos, s.data() + pos + count, value, 16);
    return r.ec == std::errc() && r.ptr == s.data() + pos + count;
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Decodes \U+XXXX and \M+NXXXX; other backslashes stay for the callers that
// know what they mean.
std::string decodeEscapes(std::string_view s) {
    if (s.find('\\') == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // "\U+00B0" is seven characters: the hex starts at i+3, and i += 6 plus the loop's ++i
        // moves past all of them. A malformed escape falls through and its backslash is copied as
        // it is.
        if (s[i] == '\\' && i + 2 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') &&
            s[i + 2] == '+') {
            unsigned v;
            if (hexValue(s, i + 3, 4, v)) {
                appendCodePoint(out, v);
                i += 6;
                continue;
            }
        }
        if (s[i] == '\\' && i + 2 < s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm') &&
            s[i + 2] == '+') {
            unsigned v;
            // "\M+1XXXX" has its page digit at i+3 and four hex digits from i+4, eight characters
            // in all, hence i += 7. A code up to 0xFF is sent as one byte; a larger one is sent as
            // two bytes, high byte first. Digits outside 1 to 5 leave the text unchanged.
            if (i + 3 < s.size() && hexValue(s, i + 4, 4, v)) {
                static const char* const pages[] = {nullptr, "CP932", "CP950",
                                                    "CP949", "JOHAB", "GBK"};
                int page = s[i + 3] - '0';
                if (page >= 1 && page <= 5) {
                    std::string bytes;
                    if (v > 0xFF)
                        bytes += static_cast<char>(v >> 8);
                    bytes += static_cast<char>(v & 0xFF);
                    out += convertEncoding(bytes, pages[page], "UTF-8");
                    i += 7;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

DxfTextDecoder::DxfTextDecoder(std::string fallbackEncoding)
    : mFallback(std::move(fallbackEncoding)), mEncoding(mFallback) {}

std::string DxfTextDecoder::iconvName(std::string_view dwgCodePage) {
    // Matching ignores case and drops trailing spaces and CR, so "ansi_936\r" is read as ANSI_936
    // and maps to GBK.
    std::string u = upper(dwgCodePage);
    while (!u.empty() && (u.back() == ' ' || u.back() == '\r'))
        u.pop_back();
    if (u == "ANSI_936" || u == "GB2312" || u == "GBK" || u == "DOS936")
        return "GBK";
    if (u == "ANSI_932" || u == "DOS932" || u == "SHIFT_JIS")
        return "CP932";
    if (u == "ANSI_949" || u == "DOS949" || u == "KSC5601")
        return "CP949";
    if (u == "ANSI_950" || u == "BIG5" || u == "DOS950")
        return "CP950";
    if (u == "ANSI_1361" || u == "JOHAB")
        return "JOHAB";
    if (u == "UTF8" || u == "UTF-8")
        return "UTF-8";
    if (u == "MAC-ROMAN")
        return "MACINTOSH";
    // Other ANSI_ or DOS names followed only by digits become CP names: "ANSI_1251" gives "CP1251"
    // and "DOS866" gives "CP866". The size check keeps a bare "DOS" or "ANSI_" out.
    for (const char* prefix : {"ANSI_", "DOS"}) {
        std::string_view p(prefix);
        if (u.size() > p.size() && u.compare(0, p.size(), p) == 0) {
            std::string num = u.substr(p.size());
            if (std::all_of(num.begin(), num.end(), ::isdigit))
                return "CP" + num;
        }
    }
    // "ISO8859-5" becomes "ISO-8859-5"; anything else gives "", which setCodePage treats as no
    // change.
    if (u.rfind("ISO8859-", 0) == 0)
        return "ISO-8859-" + u.substr(8);
    return "";
}

void DxfTextDecoder::setCodePage(std::string_view dwgCodePage) {
    // Once setVersion has fixed UTF-8 a code page is ignored, and a code page set first is
    // overwritten by setVersion, so UTF-8 wins in either order.
    if (mExplicit && mEncoding == "UTF-8")
        return; // the version already said UTF-8
    std::string name = iconvName(dwgCodePage);
    if (!name.empty()) {
        mEncoding = name;
        mExplicit = true;
    }
}

bool DxfTextDecoder::everyNonAsciiLineDecodes(std::string_view data, const char* iconvName) {
    iconv_t cd = iconv_open("UTF-8", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool clean = true;
    std::string out;
    // Each line holding a byte above 0x7F is converted whole, with a trailing CR dropped. Setting
    // i to the line's end skips the rest of that line, and the first failure stops the scan.
    for (size_t i = 0; i < data.size() && clean; ++i) {
        if (static_cast<unsigned char>(data[i]) < 0x80)
            continue;
        size_t begin = data.rfind('\n', i);
        begin = begin == std::string_view::npos ? 0 : begin + 1;
        size_t end = data.find('\n', i);
        end = end == std::string_view::npos ? data.size() : end;
        std::string_view line = data.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Resets the converter's shift state so each line is converted from a fresh start.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(line.size() * 4 + 4);
        char* in = const_cast<char*>(line.data());
        size_t inLeft = line.size();
        char* o = out.data();
        size_t outLeft = out.size();
        // The input must also be used up, so a line that ends partway through a multibyte sequence
        // counts as not decoding.
        clean = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
        i = end;
    }
    iconv_close(cd);
    return clean;
}

void DxfTextDecoder::setVersion(std::string_view acadVer) {
    std::string u = upper(acadVer);
    // The first six characters are compared as text: "AC1024" and "AC1032" are at or after
    // "AC1021" and switch to UTF-8, while "AC1018" changes nothing.
    if (u.size() >= 6 && u.rfind("AC", 0) == 0 && u.compare(0, 6, "AC1021") >= 0) {
        mEncoding = "UTF-8";
        mExplicit = true;
    }
}

std::string DxfTextDecoder::decode(std::string_view raw) const {
    // Pure ASCII skips validation and conversion and only has its escapes decoded.
    if (isAscii(raw))
        return decodeEscapes(raw);
    std::string utf8;
    if (mEncoding == "UTF-8") {
        // In UTF-8 mode a string that is not valid UTF-8 is still read, through the fallback
        // encoding.
        utf8 =
            isValidUtf8(raw) ? std::string(raw) : convertEncoding(raw, mFallback.c_str(), "UTF-8");
    } else if (!mExplicit && isValidUtf8(raw)) {
        // Some writers put UTF-8 into files that name no code page.
        utf8 = std::string(raw);
    } else {
        // With a named code page, or with none when the bytes are not valid UTF-8, the current
        // encoding converts them; this is the fallback until setCodePage or setEncoding changes
        // it.
        utf8 = convertEncoding(raw, mEncoding.c_str(), "UTF-8");
    }
    return decodeEscapes(utf8);
}

std::string DxfTextDecoder::decodeSingleLine(std::string_view raw) const {
    std::string s = decode(raw);
    if (s.find("%%") == std::string::npos)
        return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Each %% code takes three characters, through i += 2 and the loop's ++i, and case is
        // ignored. %%d, %%p and %%c give the degree, plus-minus and diameter signs; %%u, %%o and
        // %%k are toggles and vanish; %%% gives one %.
        if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
            if (c == 'd') {
                out += "\xC2\xB0";
                i += 2;
                continue;
            }
            if (c == 'p') {
                out += "\xC2\xB1";
                i += 2;
                continue;
            }
            if (c == 'c') {
                out += "\xE2\x8C\x80";
                i += 2;
                continue;
            }
            if (c == 'u' || c == 'o' || c == 'k') {
                i += 2;
                continue;
            }
            if (c == '%') {
                out += '%';
                i += 2;
                continue;
            }
            // Up to three digits are read as a decimal code point: "%%176" gives U+00B0 and "%%0"
            // gives U+FFFD. i ends on the last digit so the loop resumes after it.
            if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t j = i + 2;
                unsigned v = 0;
                while (j < s.size() && j < i + 5 && std::isdigit(static_cast<unsigned char>(s[j])))
                    v = v * 10 + static_cast<unsigned>(s[j++] - '0');
                appendCodePoint(out, v);
                i = j - 1;
                continue;
            }
        }
        // Unknown %% codes and single % signs are copied unchanged.
        out += s[i];
    }
    return out;
}

std::vector<std::string> DxfTextDecoder::decodeMText(std::string_view raw) const {
    return stripMText(decode(raw));
}

std::vector<std::string> DxfTextDecoder::stripMText(std::string_view s) {
    std::vector<std::string> paragraphs;
    std::string cur;
    auto flush = [&] {
        // Trims spaces at both ends and drops a paragraph that is empty or all spaces, so blank
        // lines give no entry.
        size_t b = cur.find_first_not_of(' ');
        size_t e = cur.find_last_not_of(' ');
        if (b != std::string::npos)
            paragraphs.push_back(cur.substr(b, e - b + 1));
        cur.clear();
    };
    // Codes that take an argument up to the next ';'.
    auto takesArgument = [](char c) {
        return std::string_view("AaCcFfHhQqTtWwpX").find(c) != std::string_view::npos;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Braces only group formatting and are dropped; a literal brace comes through the \{ and
        // \} escapes below.
        if (c == '{' || c == '}')
            continue;
        if (c == '\n') {
            flush();
            continue;
        }
        if (c == '^' && i + 1 < s.size() &&
            (s[i + 1] == 'I' || s[i + 1] == 'J' || s[i + 1] == 'M')) {
            if (s[i + 1] == 'J')
                flush();
            else
                cur += ' ';
            ++i;
            continue;
        }
        // A backslash that is the last character is kept as text.
        if (c != '\\' || i + 1 >= s.size()) {
            cur += c;
            continue;
        }
        char code = s[i + 1];
        if (code == 'P' || code == 'N' || code == 'X') {
            flush();
            i += 1;
        } else if (code == '~') {
            cur += ' ';
            i += 1;
        } else if (code == '\\' || code == '{' || code == '}') {
            cur += code;
            i += 1;
        } else if (code == 'S') {
            // Stacked text "\Snum^den;" or "num/den" or "num#den": shown as num/den.
            size_t end = s.find(';', i + 2);
            if (end == std::string_view::npos)
                end = s.size();
            // "\S1^2;" gives "1/2". Without a ';' the rest of the string is taken, and i lands on
            // the ';' so the loop steps past it.
            for (size_t k = i + 2; k < end; ++k) {
                char sc = s[k];
                cur += (sc == '^' || sc == '#') ? '/' : sc;
            }
            i = end;
        } else if (takesArgument(code)) {
            // A code such as "\H2.5;" is dropped together with everything up to and including its
            // ';', or up to the end of the string.
            size_t end = s.find(';', i + 2);
            i = end == std::string_view::npos ? s.size() : end;
        } else if (std::string_view("LlOoKk").find(code) != std::string_view::npos) {
            // These toggles take no argument, so only the code letter is skipped.
            i += 1;
        } else {
            // Any other code keeps its backslash, and the following character is added as text on
            // the next pass.
            cur += c;
        }
    }
    flush();
    return paragraphs;
}

} // namespace plaquet::dxf
