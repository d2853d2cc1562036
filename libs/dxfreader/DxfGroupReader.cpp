// ASCII lines are found with memchr and numbers parsed with std::from_chars;
// binary values are decoded by the type their group code implies.
#include "DxfGroupReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace plaquet::dxf {

namespace {

// Strips spaces and tabs from both ends and a carriage return from the end only, so a value line
// from a file with CRLF endings compares and parses the same as one with LF endings.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// The kind of value a binary group stores after its code, which decides how many bytes nextBinary
// reads.
enum class ValueType { String, Double, Int16, Int32, Int64, Bool, Binary };

// The ranges are tested in ascending order, so each test covers only the codes above the previous
// bound: code 10 gives Double, 70 gives Int16, 1004 gives Binary, 1071 gives Int32, and negative
// codes or anything above 1071 give String.
ValueType valueType(int code) {
    if (code < 0)
        return ValueType::String;
    if (code <= 9)
        return ValueType::String;
    if (code <= 59)
        return ValueType::Double;
    if (code <= 79)
        return ValueType::Int16;
    if (code <= 99)
        return ValueType::Int32;
    if (code <= 109)
        return ValueType::String;
    if (code <= 149)
        return ValueType::Double;
    if (code <= 169)
        return ValueType::Int64;
    if (code <= 179)
        return ValueType::Int16;
    if (code <= 209)
        return ValueType::String;
    if (code <= 239)
        return ValueType::Double;
    if (code <= 269)
        return ValueType::String;
    if (code <= 289)
        return ValueType::Int16;
    if (code <= 299)
        return ValueType::Bool;
    if (code <= 309)
        return ValueType::String;
    if (code <= 319)
        return ValueType::Binary;
    if (code <= 369)
        return ValueType::String;
    if (code <= 389)
        return ValueType::Int16;
    if (code <= 399)
        return ValueType::String;
    if (code <= 409)
        return ValueType::Int16;
    if (code <= 419)
        return ValueType::String;
    if (code <= 429)
        return ValueType::Int32;
    if (code <= 439)
        return ValueType::String;
    if (code <= 459)
        return ValueType::Int32;
    if (code <= 469)
        return ValueType::Double;
    if (code <= 999)
        return ValueType::String;
    if (code == 1004)
        return ValueType::Binary;
    if (code <= 1009)
        return ValueType::String;
    if (code <= 1059)
        return ValueType::Double;
    if (code <= 1070)
        return ValueType::Int16;
    if (code == 1071)
        return ValueType::Int32;
    return ValueType::String;
}

// The next newline at or after `from`, or null. DXF lines are short (a
// group code, a number), where a plain scan beats a library call; long
// lines (texts, binary chunks) go to memchr.
const char* findNewline(const char* from, const char* end) {
    // Hand-scans at most 24 bytes. From a point 100 bytes before the end it checks 24 bytes, then
    // hands the other 76 to memchr.
    const char* stop = end - from > 24 ? from + 24 : end;
    for (const char* p = from; p != stop; ++p)
        if (*p == '\n')
            return p;
    // The hand scan already covered the whole range, so there is no newline.
    if (stop == end)
        return nullptr;
    return static_cast<const char*>(std::memchr(stop, '\n', static_cast<size_t>(end - stop)));
}

// Copying through memcpy reads values at any byte offset of the buffer, whatever their alignment.
template <typename T> T loadLe(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v; // the build targets little-endian machines only
}

// Plain decimals as DXF writers put them ("-12.345678"): with at most 15
// significant digits and 22 decimals, both the digits and the power of ten
// are exact doubles, so one division gives the correctly rounded value, the
// same as from_chars. Anything else (exponents, more digits, trailing
// characters) is left to from_chars.
bool plainDecimal(std::string_view s, double& out) {
    // Indexed by the number of decimals, 0 to 22, which is the most the loop lets through.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* end = p + s.size();
    bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int significant = 0, decimals = 0, digits = 0;
    bool point = false;
    for (; p != end; ++p) {
        // Characters below '0' wrap around to large unsigned values, so one comparison tests for a
        // digit.
        unsigned d = static_cast<unsigned>(*p - '0');
        if (d < 10) {
            // Leading zeros are not significant. "0.00012" has 2 significant digits and 5 decimals
            // and becomes 12 / 1e5; the mantissa stays below 10^15, which a double holds exactly.
            if (mantissa != 0 || d != 0)
                ++significant;
            mantissa = mantissa * 10 + d;
            decimals += point;
            ++digits;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return false;
        }
        if (significant > 15 || decimals > 22)
            return false;
    }
    // Rejects "-", "." and the empty string. "5." and ".5" pass as 5 and 0.5.
    if (digits == 0)
        return false;
    // "-12.345678" gives mantissa 12345678 and 6 decimals: 12345678 / 1e6, then negated.
    double v = static_cast<double>(mantissa) / kPow10[decimals];
    out = negative ? -v : v;
    return true;
}

} // namespace

// Binary numeric groups return their stored value. Text is trimmed and a leading plus removed,
// since from_chars rejects it. Any failure returns the fallback: bad syntax, trailing characters,
// or a result out of range or not finite. When the group has a source reader, that reader also
// records the error and stops.
double DxfGroup::toDouble(double fallback) const {
    if (typed)
        return real;
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = fallback;
    if (plainDecimal(s, v))
        return v;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
        if (source)
            source->failNumber(*this);
        return fallback;
    }
    return v;
}

int64_t DxfGroup::toInt(int64_t fallback) const {
    if (typed)
        return integer;
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int64_t v = fallback;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    const char* end = s.data() + s.size();
    // "1.0" reads 1, then the digits after the point are skipped. "1.5" gives 1 (cut, not
    // rounded), "1." gives 1, and "1.x" fails because the pointer stops at the x.
    if (r.ec == std::errc() && r.ptr != end && *r.ptr == '.') {
        // Some writers put "1.0" in integer groups: the decimals must be digits.
        const char* p = r.ptr + 1;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        r.ptr = p;
    }
    if (r.ec != std::errc() || r.ptr != end) {
        if (source)
            source->failNumber(*this);
        return fallback;
    }
    return v;
}

// Keeps printable ASCII except backslash and double quote, so the result can sit inside quotes in
// a message; other bytes become \xHH (a tab gives \x09). At most maxBytes bytes are shown, with
// "..." when the input was longer.
std::string escapeBytes(std::string_view bytes, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < maxBytes; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (bytes.size() > maxBytes)
        out += "...";
    return out;
}

// A file is binary only when it starts with the sentinel; text files may begin with a UTF-8 byte
// order mark, which is skipped.
DxfGroupReader::DxfGroupReader(std::string_view data) : mData(data) {
    if (mData.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
        mBinary = true;
        mPos = kBinarySentinel.size();
        // Newer binary files write two-byte codes: the first group (0, "SECTION")
        // then starts with two zero bytes, older ones with one.
        mTwoByteCodes = mPos + 1 < mData.size() && mData[mPos] == 0 && mData[mPos + 1] == 0;
    } else {
        if (mData.substr(0, 3) == "\xEF\xBB\xBF")
            mPos = 3;
        // A NUL byte has no place in a text file: the file is damaged (a
        // block of zeros written over it), and reading on would drop or
        // misplace whatever the zeros replaced.
        const void* nul = mData.empty() ? nullptr : std::memchr(mData.data(), 0, mData.size());
        if (nul) {
            size_t at = static_cast<size_t>(static_cast<const char*>(nul) - mData.data());
            // Counts newlines before the NUL to give the 1-based line that fail then reports
            // through position().
            mGroupLine = 1 + static_cast<size_t>(std::count(mData.begin(), mData.begin() + at, '\n'));
            fail("a NUL byte (at byte " + std::to_string(at) +
                 "): a text DXF holds none, so the file is damaged");
        }
    }
}

// Only groups made by readValueLine carry this reader as their source, so the value sits on the
// line after the group's code line.
void DxfGroupReader::failNumber(const DxfGroup& group) {
    const size_t valueLine = mGroupLine + 1;
    std::string message = "line " + std::to_string(valueLine) + ": the value of group " +
                          std::to_string(group.code) + " is not a number: \"" +
                          escapeBytes(group.text, 40) + "\"";
    // The first error wins; moving the cursor to the end makes every later read return false.
    if (mError.empty())
        mError = std::move(message);
    mPos = mData.size();
}

// Binary files have no lines, so errors there name the byte offset where the group began.
std::string DxfGroupReader::position() const {
    if (mBinary)
        return "byte " + std::to_string(mGroupStart);
    return "line " + std::to_string(mGroupLine);
}

// Always returns false, so readers can write `return fail(...)` and end the group stream at once.
bool DxfGroupReader::fail(std::string message) {
    if (mError.empty())
        mError = position() + ": " + std::move(message);
    mPos = mData.size();
    return false;
}

bool DxfGroupReader::nextAscii(DxfGroup& group) {
    const char* base = mData.data();
    const size_t size = mData.size();
    // Nearly every code line is a few digits after optional spaces: read
    // those in one pass. Anything else takes the general path below, which
    // also gives the errors.
    {
        const char* p = base + mPos;
        const char* const e = base + size;
        // The fast path accepts only leading spaces, up to six digits, an optional carriage return
        // and a newline with at least one byte after it. Tabs, signs, trailing spaces or a code
        // line that ends the file fall through to the general path.
        while (p != e && *p == ' ')
            ++p;
        const char* const digits = p;
        int code = 0;
        while (p != e && p - digits < 6 && static_cast<unsigned>(*p - '0') < 10)
            code = code * 10 + (*p++ - '0');
        if (p != digits && p != e && *p == '\r' && p + 1 != e)
            ++p;
        if (p != digits && p != e && *p == '\n' && p + 1 != e) {
            mGroupStart = mPos;
            // mLine counts the lines already consumed, so this is the 1-based line of the code.
            mGroupLine = mLine + 1;
            mPos = static_cast<size_t>(p + 1 - base);
            ++mLine;
            readValueLine(group, code);
            return true;
        }
    }
    // Blank lines between groups occur in hand-edited files; skip them.
    for (;;) {
        if (mPos >= size)
            return false;
        // Each pass consumes one whole line as the code line; mPos moves past its newline, or to
        // the end when none is left.
        const char* nl = findNewline(base + mPos, base + size);
        size_t end = nl ? static_cast<size_t>(nl - base) : size;
        std::string_view codeLine(base + mPos, end - mPos);
        mGroupStart = mPos;
        mGroupLine = mLine + 1;
        mPos = nl ? end + 1 : size;
        ++mLine;
        std::string_view s = trim(codeLine);
        // A blank last line ends the stream without error.
        if (s.empty()) {
            if (mPos >= size)
                return false;
            continue;
        }
        int code = 0;
        // from_chars takes a leading minus, so negative codes are accepted; anything after the
        // number is an error.
        auto r = std::from_chars(s.data(), s.data() + s.size(), code);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            return fail("expected a group code, found \"" + escapeBytes(s, 40) + "\"");
        // The code line was the last line, so its value is missing.
        if (mPos >= size)
            return fail("group code " + std::to_string(code) + " has no value line");
        readValueLine(group, code);
        return true;
    }
}

// The value keeps its inner and leading spaces; only one trailing carriage return is removed, and
// the numeric conversions do their own trimming. group.text points into the reader's data, so it
// is valid only while that data lives.
void DxfGroupReader::readValueLine(DxfGroup& group, int code) {
    const char* base = mData.data();
    const size_t size = mData.size();
    const char* nl = findNewline(base + mPos, base + size);
    size_t end = nl ? static_cast<size_t>(nl - base) : size;
    std::string_view value(base + mPos, end - mPos);
    if (!value.empty() && value.back() == '\r')
        value.remove_suffix(1);
    mPos = nl ? end + 1 : size;
    ++mLine;
    group.code = code;
    group.text = value;
    group.typed = false;
    group.source = this;
    // mLastMarker keeps the most recent code-0 value, such as a section or entity name.
    if (code == 0)
        mLastMarker = value;
}

bool DxfGroupReader::nextBinary(DxfGroup& group) {
    const size_t size = mData.size();
    const char* base = mData.data();
    if (mPos >= size)
        return false;
    mGroupStart = mPos;
    int code;
    // In one-byte mode, 255 escapes to a 16-bit code: the bytes FF E8 03 give code 1000.
    if (mTwoByteCodes) {
        if (mPos + 2 > size)
            return fail("truncated group code");
        code = loadLe<uint16_t>(base + mPos);
        mPos += 2;
    } else {
        code = static_cast<unsigned char>(base[mPos++]);
        if (code == 255) {
            if (mPos + 2 > size)
                return fail("truncated group code");
            code = loadLe<uint16_t>(base + mPos);
            mPos += 2;
        }
    }
    group.code = code;
    group.text = {};
    group.real = 0;
    group.integer = 0;
    group.typed = true;
    // Every fixed-size read is bounds-checked first, so a truncated file yields an error rather
    // than a read past the end.
    auto need = [&](size_t n) { return mPos + n <= size; };
    switch (valueType(code)) {
    case ValueType::String: {
        // A string runs up to its NUL terminator, and the cursor moves past that NUL.
        const char* z = static_cast<const char*>(std::memchr(base + mPos, 0, size - mPos));
        if (!z)
            return fail("string of group " + std::to_string(code) + " is not terminated");
        group.text = std::string_view(base + mPos, static_cast<size_t>(z - base) - mPos);
        mPos = static_cast<size_t>(z - base) + 1;
        group.typed = false; // strings are parsed like ASCII values
        // With no source, a failed conversion of such a string returns the fallback without
        // stopping the reader.
        group.source = nullptr;
        if (code == 0)
            mLastMarker = group.text;
        break;
    }
    case ValueType::Double:
        if (!need(8))
            return fail("truncated value of group " + std::to_string(code));
        group.real = loadLe<double>(base + mPos);
        // A real read where an integer is expected: out-of-range or NaN values
        // have no integer meaning.
        group.integer = std::isfinite(group.real) && std::fabs(group.real) < 9.0e18
                            ? static_cast<int64_t>(group.real)
                            : 0;
        mPos += 8;
        break;
    case ValueType::Int16:
        if (!need(2))
            return fail("truncated value of group " + std::to_string(code));
        group.integer = loadLe<int16_t>(base + mPos);
        mPos += 2;
        break;
    case ValueType::Int32:
        if (!need(4))
            return fail("truncated value of group " + std::to_string(code));
        group.integer = loadLe<int32_t>(base + mPos);
        mPos += 4;
        break;
    case ValueType::Int64:
        if (!need(8))
            return fail("truncated value of group " + std::to_string(code));
        group.integer = loadLe<int64_t>(base + mPos);
        mPos += 8;
        break;
    case ValueType::Bool:
        if (!need(1))
            return fail("truncated value of group " + std::to_string(code));
        group.integer = static_cast<unsigned char>(base[mPos]);
        mPos += 1;
        break;
    case ValueType::Binary: {
        if (!need(1))
            return fail("truncated value of group " + std::to_string(code));
        // A binary chunk is one length byte and then up to 255 raw bytes, kept as text.
        size_t n = static_cast<unsigned char>(base[mPos]);
        ++mPos;
        if (!need(n))
            return fail("truncated value of group " + std::to_string(code));
        group.text = std::string_view(base + mPos, n);
        mPos += n;
        group.typed = false;
        group.source = nullptr;
        break;
    }
    }
    if (group.typed)
        group.real =
            valueType(code) == ValueType::Double ? group.real : static_cast<double>(group.integer);
    return true;
}

} // namespace plaquet::dxf
