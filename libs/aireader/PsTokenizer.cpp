// PostScript / PDF lexer. Works on a view of the whole input without copying;
// malformed input (unclosed strings, stray delimiters) ends the token at the
// end of the data rather than failing.
#include "libs/aireader/PsTokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plaquet::ai {

namespace {

// The NUL byte counts as white space alongside the usual blanks, so it separates tokens and is
// skipped before each one.
bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
// These bytes end a regular word, so "10(" lexes as the number 10 followed by a string, and "/a/b"
// as two names.
bool isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

// A PostScript or PDF number: optional sign, digits with at most one point.
// Radix numbers (16#FF) are taken as operators; AI files do not use them.
bool parseNumber(std::string_view w, double& out) {
    size_t i = 0;
    bool negative = false;
    // The sign is taken off here and put back at the end, since std::from_chars does not accept a
    // leading '+'; "-.5" leaves ".5" for it to parse.
    if (i < w.size() && (w[i] == '+' || w[i] == '-'))
        negative = w[i++] == '-';
    // A lone "+" or "-" is not a number and comes back as an operator.
    if (i >= w.size())
        return false;
    bool digits = false;
    bool point = false;
    // A second point ("1.2.3") or any other letter rejects the word, as does a trailing "1e"; an
    // 'e' after digits with something behind it hands the rest to from_chars.
    for (size_t j = i; j < w.size(); ++j) {
        if (w[j] >= '0' && w[j] <= '9')
            digits = true;
        else if (w[j] == '.' && !point)
            point = true;
        else if ((w[j] == 'e' || w[j] == 'E') && digits && j + 1 < w.size())
            break;  // exponent: let from_chars decide
        else
            return false;
    }
    if (!digits)
        return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(w.data() + i, w.data() + w.size(), v);
    // A parse that stops short of the word's end (as in "1e5x") makes the whole word an operator.
    if (ptr != w.data() + w.size() && ec == std::errc())
        return false;
    // Overflow such as "1e400" is clamped to 1e30 before the sign is applied, so callers always
    // get a finite number.
    if (ec == std::errc::result_out_of_range || !std::isfinite(v))
        v = 1e30;
    out = negative ? -v : v;
    return true;
}

}  // namespace

size_t PsTokenizer::line() const {
    // Only '\n' is counted, scanning from the start of the data on each call.
    return 1 + static_cast<size_t>(std::count(data_.begin(), data_.begin() + pos_, '\n'));
}

PsToken PsTokenizer::next() {
    const size_t n = data_.size();
    while (pos_ < n && isWhite(data_[pos_]))
        ++pos_;
    PsToken t;
    if (pos_ >= n)
        return t;
    const size_t start = pos_;
    char c = data_[pos_];
    switch (c) {
    // The text keeps the '%' and stops before the line break, which the next call skips as white
    // space.
    case '%': {
        while (pos_ < n && data_[pos_] != '\n' && data_[pos_] != '\r')
            ++pos_;
        t.kind = PsToken::Comment;
        t.text = data_.substr(start, pos_ - start);
        return t;
    }
    // Nested parentheses balance, and a backslash skips the byte after it, so "(a\)b)" is one
    // string.
    case '(': {
        int depth = 1;
        ++pos_;
        while (pos_ < n && depth > 0) {
            char d = data_[pos_++];
            if (d == '\\')
                ++pos_;
            else if (d == '(')
                ++depth;
            else if (d == ')')
                --depth;
        }
        // A backslash as the last byte moves pos_ one past the end.
        pos_ = std::min(pos_, n);
        t.kind = PsToken::String;
        // A closed string drops both parentheses ("(a(b)c)" gives "a(b)c"); an unclosed one runs
        // to the end of the data.
        t.text = data_.substr(start + 1, pos_ - start - (depth == 0 ? 2 : 1));
        return t;
    }
    case '<':
        if (pos_ + 1 < n && data_[pos_ + 1] == '<') {
            pos_ += 2;
            t.kind = PsToken::DictOpen;
            return t;
        }
        {
            // Hex strings, and the ASCII85 strings <~ ~> of PostScript.
            bool a85 = pos_ + 1 < n && data_[pos_ + 1] == '~';
            ++pos_;
            size_t close = a85 ? data_.find("~>", pos_) : data_.find('>', pos_);
            size_t stop = close == std::string_view::npos ? n : close;
            t.kind = PsToken::String;
            t.text = data_.substr(pos_, stop - pos_);
            pos_ = close == std::string_view::npos ? n : close + (a85 ? 2 : 1);
            return t;
        }
    // A single '>' and ">>" both yield DictClose.
    case '>':
        pos_ += (pos_ + 1 < n && data_[pos_ + 1] == '>') ? 2 : 1;
        t.kind = PsToken::DictClose;
        return t;
    case '[':
    case ']':
    case '{':
    case '}':
        ++pos_;
        t.kind = c == '[' ? PsToken::ArrayOpen
                 : c == ']' ? PsToken::ArrayClose
                 : c == '{' ? PsToken::ProcOpen
                            : PsToken::ProcClose;
        return t;
    case ')':
        ++pos_;  // stray closing parenthesis: an operator nobody knows
        t.kind = PsToken::Operator;
        t.text = data_.substr(start, 1);
        return t;
    default:
        break;
    }
    // A lone "/" yields a name with empty text.
    bool name = c == '/';
    if (name)
        ++pos_;
    const size_t wordStart = pos_;
    while (pos_ < n && !isWhite(data_[pos_]) && !isDelimiter(data_[pos_]))
        ++pos_;
    std::string_view word = data_.substr(wordStart, pos_ - wordStart);
    if (name) {
        t.kind = PsToken::Name;
        t.text = word;
        return t;
    }
    if (parseNumber(word, t.number)) {
        t.kind = PsToken::Number;
        t.text = word;
        return t;
    }
    t.kind = PsToken::Operator;
    t.text = word;
    return t;
}

}  // namespace plaquet::ai
