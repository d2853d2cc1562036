// Decodes the strings of a DXF file to UTF-8: the code page named by
// $DWGCODEPAGE before R2007, UTF-8 from R2007 on, the \U+XXXX and \M+NXXXX
// escapes, the %% control codes of single-line text, and the formatting codes
// of multi-line text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plaquet::dxf {

class DxfTextDecoder {
public:
    /// Encoding used when the file names none and a string is not valid UTF-8.
    explicit DxfTextDecoder(std::string fallbackEncoding = "CP1252");

    /// The value of $DWGCODEPAGE ("ANSI_936", "dos932", ...).
    void setCodePage(std::string_view dwgCodePage);
    /// From $ACADVER: AC1021 (R2007) and later store UTF-8.
    void setVersion(std::string_view acadVer);
    /// Decodes from this iconv encoding, whatever the file said.
    void setEncoding(std::string iconvName) {
        mEncoding = std::move(iconvName);
        mExplicit = true;
    }
    /// Whether every line of `data` that holds a byte above 0x7F decodes in
    /// `iconvName` without a single invalid or incomplete sequence.
    static bool everyNonAsciiLineDecodes(std::string_view data, const char* iconvName);
    /// The iconv encoding strings are decoded from ("UTF-8" for new files).
    const std::string& encoding() const { return mEncoding; }

    /// Raw file bytes to UTF-8, with \U+ and \M+ escapes decoded.
    std::string decode(std::string_view raw) const;
    /// A TEXT, ATTRIB or ATTDEF value: decode() plus the %% codes (degree,
    /// plus-minus, diameter, %%nnn character codes; underline and overline
    /// toggles removed).
    std::string decodeSingleLine(std::string_view raw) const;
    /// An MTEXT value: decode() then the formatting codes stripped; each
    /// paragraph becomes one entry.
    std::vector<std::string> decodeMText(std::string_view raw) const;

    /// The iconv name of a $DWGCODEPAGE value, or "" when unknown.
    static std::string iconvName(std::string_view dwgCodePage);
    /// Strips MTEXT formatting from already decoded UTF-8 text; paragraphs
    /// (\P and line breaks) split the result.
    static std::vector<std::string> stripMText(std::string_view utf8);

private:
    std::string mFallback;
    std::string mEncoding;
    bool mExplicit = false; // a code page or version fixed the encoding
};

} // namespace plaquet::dxf
