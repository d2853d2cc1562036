// UTF-16, UTF-8 and narrow code-page conversions on top of glibc's iconv.
#include "TextCodec.h"
#include "Utf8.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace plaquet {

namespace {

// The mutex guards gCodePage because it can be written and read from different threads. Readers
// get a copy, never a reference.
std::mutex gCodePageMutex;
std::string gCodePage = "GBK";

// Decodes one UTF-8 character at s[i]; returns its length (1 for an invalid byte,
// with cp set to U+FFFD).
size_t decodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. A continuation byte, or 0xF8 and above, gives 0 and counts as invalid, as does a sequence
    // cut off by the end of the string.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        cp = 0xFFFD;
        return 1;
    }
    if (len == 1) {
        cp = c;
        return 1;
    }
    // 0x7F >> len masks the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3 and 0x07
    // for 4.
    cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            cp = 0xFFFD;
            return 1;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum), surrogates and
    // values beyond U+10FFFF. An invalid character reports length 1, so the caller starts again at
    // the next byte.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
        return 1;
    }
    return len;
}

// Owns one iconv descriptor. iconv_open signals failure with (iconv_t)-1, so the destructor closes
// the descriptor only when it is valid.
class Iconv {
public:
    Iconv(const char* to, const char* from) : mCd(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok())
            iconv_close(mCd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return mCd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return mCd; }

    // Converts all of `in`; on an invalid sequence calls onInvalid(remaining)
    // which returns how many input bytes to skip and appends a replacement.
    template <class OnInvalid>
    std::string run(std::string_view in, OnInvalid onInvalid) {
        std::string out;
        std::vector<char> buf(4096);
        // iconv takes a non-const input pointer, hence the cast; the input is only read.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buf.data();
            size_t dstLeft = buf.size();
            // Output goes through a 4096-byte buffer. The bytes produced are appended before the
            // error check, so the output made before an error is kept.
            size_t r = iconv(mCd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf.data(), buf.size() - dstLeft);
            if (r == static_cast<size_t>(-1)) {
                // E2BIG only means the buffer is full; loop again with an empty buffer.
                if (errno == E2BIG)
                    continue;
                // EILSEQ or EINVAL (truncated sequence at the end): replace and skip.
                size_t skip = onInvalid(std::string_view(src, srcLeft), out);
                // The skip is forced to at least 1 and at most what remains, so every pass makes
                // progress.
                skip = skip == 0 ? 1 : std::min(skip, srcLeft);
                src += skip;
                srcLeft -= skip;
                // Resets the shift state after skipping, so a stateful encoding starts again from
                // its initial state.
                iconv(mCd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        // A call with no input writes any closing shift sequence the target encoding needs.
        iconv(mCd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf.data(), buf.size() - dstLeft);
        return out;
    }

private:
    iconv_t mCd;
};

}  // namespace

std::string utf16leToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // n counts whole code units; an odd trailing byte is left out here and handled after the loop.
    size_t n = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    for (size_t i = 0; i < n; ++i) {
        char16_t u = unit(i);
        // A high surrogate followed by a low one forms one character: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            char16_t lo = unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    if (bytes.size() % 2)
        appendUtf8(out, 0xFFFD);
    return out;
}

std::string utf8ToUtf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&](char16_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += decodeUtf8(utf8, i, cp);
        // Characters above the 16-bit range are split into two code units: 0x1F600 - 0x10000 =
        // 0xF600, high unit D800 + 0x3D = D83D, low unit DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void setNarrowCodePage(std::string name) {
    // An unknown name would make every conversion fail: keep the current one.
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return;
    iconv_close(cd);
    std::lock_guard lock(gCodePageMutex);
    gCodePage = std::move(name);
}

std::string narrowCodePage() {
    std::lock_guard lock(gCodePageMutex);
    return gCodePage;
}

std::string convertEncoding(std::string_view in, const char* from, const char* to) {
    Iconv cv(to, from);
    // When either encoding is unknown, the input is returned unchanged.
    if (!cv.ok())
        return std::string(in);
    // Only the exact name "UTF-8" selects the U+FFFD replacement; any other target gets '?'.
    bool toUtf8 = std::strcmp(to, "UTF-8") == 0;
    bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
    return cv.run(in, [&](std::string_view rest, std::string& out) -> size_t {
        if (toUtf8)
            out += "\xEF\xBF\xBD";
        else
            out += '?';
        if (fromUtf8) {
            char32_t cp;
            // decodeUtf8 returns 1 for an invalid sequence, so bad UTF-8 input is skipped one byte
            // at a time, each byte with its own replacement.
            return decodeUtf8(rest, 0, cp);
        }
        return 1;
    });
}

std::string narrowToUtf8(std::string_view narrow) {
    bool ascii = true;
    // Text with no byte of 0x80 or above is returned without going through iconv.
    for (char c : narrow)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return std::string(narrow);
    return convertEncoding(narrow, narrowCodePage().c_str(), "UTF-8");
}

std::string utf8ToNarrow(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return std::string(utf8);
    return convertEncoding(utf8, "UTF-8", narrowCodePage().c_str());
}

std::string_view fieldText(const char* field, size_t fieldSize) {
    size_t n = 0;
    // Stops at the first NUL or at fieldSize, so a field filled to the end without a NUL is still
    // read safely.
    while (n < fieldSize && field[n] != '\0')
        ++n;
    return {field, n};
}

size_t storeNarrowField(std::string_view narrow, char* field, size_t fieldSize) {
    if (fieldSize == 0)
        return 0;
    // Zero-fills the whole field, so every byte after the text is NUL.
    std::memset(field, 0, fieldSize);
    // One byte is kept for the terminator: a field of 8 bytes holds at most 7 text bytes.
    size_t limit = fieldSize - 1;
    if (narrow.size() <= limit) {
        if (!narrow.empty()) // an empty view may carry a null pointer
            std::memcpy(field, narrow.data(), narrow.size());
        return narrow.size();
    }
    // Too long: cut at a character boundary. Decoding the text one character
    // at a time in the narrow code page tells where characters start.
    std::string cp = narrowCodePage();
    Iconv cv("UTF-32LE", cp.c_str());
    size_t keep = 0;
    if (cv.ok()) {
        size_t pos = 0;
        while (pos < narrow.size()) {
            size_t len = 0;
            // Finds the length of the character at pos by converting 1, 2, 3, then 4 bytes from a
            // reset state until a conversion uses up all its input. In GBK, a lead byte B0 alone
            // fails, while B0 A1 converts, so len is 2.
            for (size_t tryLen = 1; tryLen <= 4 && pos + tryLen <= narrow.size(); ++tryLen) {
                char* src = const_cast<char*>(narrow.data() + pos);
                size_t srcLeft = tryLen;
                char buf[16];
                char* dst = buf;
                size_t dstLeft = sizeof buf;
                iconv(cv.handle(), nullptr, nullptr, nullptr, nullptr);
                if (iconv(cv.handle(), &src, &srcLeft, &dst, &dstLeft) !=
                        static_cast<size_t>(-1) &&
                    srcLeft == 0) {
                    len = tryLen;
                    break;
                }
            }
            if (len == 0)
                len = 1;  // undecodable byte: treat as a character of its own
            // Stops before a character that would cross the limit: with a limit of 7 and a 2-byte
            // character at pos 6, keep is 6.
            if (pos + len > limit)
                break;
            pos += len;
        }
        keep = pos;
    } else {
        // Without a decoder for the code page, the text is cut at exactly the limit.
        keep = limit;
    }
    std::memcpy(field, narrow.data(), keep);
    return keep;
}

size_t storeUtf8AsNarrowField(std::string_view utf8, char* field, size_t fieldSize) {
    // The text is converted first and cut afterwards, so the limit counts narrow bytes, not UTF-8
    // bytes.
    return storeNarrowField(utf8ToNarrow(utf8), field, fieldSize);
}

}  // namespace plaquet
