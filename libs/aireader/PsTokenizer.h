// Tokens of PostScript and of PDF content streams (the same lexical rules):
// numbers, names, strings, brackets, comments and operators.
#pragma once

#include <cstddef>
#include <string_view>

namespace plaquet::ai {

struct PsToken {
    enum Kind {
        End,
        Number,
        Name,        ///< /name; text without the slash
        Operator,    ///< any other regular word, true/false/null included
        String,      ///< (...) or <...>; text is the raw bytes between the delimiters
        ArrayOpen,   ///< [
        ArrayClose,  ///< ]
        ProcOpen,    ///< {
        ProcClose,   ///< }
        DictOpen,    ///< <<
        DictClose,   ///< >>
        Comment,     ///< % to the end of the line; text includes the %
    };
    Kind kind = End;
    std::string_view text;
    double number = 0;
};

class PsTokenizer {
public:
    explicit PsTokenizer(std::string_view data) : data_(data) {}

    PsToken next();
    /// Byte offset of the next token.
    size_t offset() const { return pos_; }
    void seek(size_t offset) { pos_ = offset < data_.size() ? offset : data_.size(); }
    std::string_view data() const { return data_; }
    /// 1-based line of the next token, for messages.
    size_t line() const;

private:
    std::string_view data_;
    size_t pos_ = 0;
};

}  // namespace plaquet::ai
