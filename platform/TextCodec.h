// Text conversions: UTF-8 <-> UTF-16LE, and the process-wide narrow code page
// used by the fixed-size text fields of records and files (GBK by default).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plaquet {

/// Decodes UTF-16LE bytes (no byte-order mark) to UTF-8; broken surrogates
/// and an odd trailing byte become U+FFFD.
std::string utf16leToUtf8(std::string_view bytes);
/// Encodes UTF-8 to UTF-16LE bytes; invalid UTF-8 bytes become U+FFFD.
std::string utf8ToUtf16le(std::string_view utf8);

/// The iconv name of the narrow code page of record fields. Set once at
/// start-up (from `ansi_code_page` in `layout_set`); "GBK" by default.
void setNarrowCodePage(std::string name);
std::string narrowCodePage();

/// Narrow (code page) text to UTF-8. Undecodable bytes become U+FFFD.
std::string narrowToUtf8(std::string_view narrow);
/// UTF-8 to narrow text. Characters the code page lacks become '?'.
std::string utf8ToNarrow(std::string_view utf8);

/// Narrow text of a fixed field: the bytes up to the first NUL or the end.
std::string_view fieldText(const char* field, size_t fieldSize);
/// Copies narrow text into a fixed field, NUL-padded, always leaving room for
/// the terminating NUL and never splitting a multi-byte character. Returns
/// the number of text bytes stored.
size_t storeNarrowField(std::string_view narrow, char* field, size_t fieldSize);
/// Converts UTF-8 to the narrow code page and stores it as above.
size_t storeUtf8AsNarrowField(std::string_view utf8, char* field, size_t fieldSize);

/// Converts between two iconv encodings; unconvertible input is replaced.
std::string convertEncoding(std::string_view in, const char* from, const char* to);

}  // namespace plaquet
