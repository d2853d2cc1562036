// Tokenizer of DXF group codes and values, ASCII and binary, over a buffer
// that the caller keeps alive. Values are views into that buffer, so reading
// allocates nothing per group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plaquet::dxf {

class DxfGroupReader;

/// One group: a code and its value. For ASCII files only `text` is set and
/// numbers are parsed on request; binary files deliver typed values.
struct DxfGroup {
    int code = 0;
    std::string_view text; // the value as written (ASCII) or a binary string value
    double real = 0.0;     // binary: the value of a floating-point group
    int64_t integer = 0;   // binary: the value of an integer group
    bool typed = false;    // true when real/integer hold the binary value
    /// The reader of a written (ASCII) value, told when the value is not a number.
    DxfGroupReader* source = nullptr;

    /// The value as a number. A written value that is not a finite number
    /// (empty, "12,5", "12.5abc", "1e400") fails the reader, naming the line,
    /// and gives `fallback`.
    double toDouble(double fallback = 0.0) const;
    /// The value as an integer (a decimal written value is truncated); fails
    /// the reader as toDouble does.
    int64_t toInt(int64_t fallback = 0) const;
    /// True when the value is a string equal to `s`.
    bool is(std::string_view s) const { return text == s; }
};

/// Raw bytes of a file shown in a message: printable ASCII as it is, every
/// other byte as \xNN, at most `maxBytes` of them.
std::string escapeBytes(std::string_view bytes, size_t maxBytes);

class DxfGroupReader {
public:
    /// `data` must stay valid while the reader is used.
    explicit DxfGroupReader(std::string_view data);

    bool isBinary() const { return mBinary; }
    /// Reads the next group. False at the end of the data or on an error
    /// (then `error()` says where and why).
    bool next(DxfGroup& group) { return mBinary ? nextBinary(group) : nextAscii(group); }
    /// Puts the group just read back, so the next call returns it again:
    /// the reader steps back to where that group began (cheaper than keeping
    /// a copy of every group read).
    void pushBack() {
        if (!mError.empty())
            return; // a failed reader stays at the end
        mPos = mGroupStart;
        if (!mBinary)
            mLine = mGroupLine - 1;
    }

    const std::string& error() const { return mError; }
    /// Fails the read with `message`, naming where the last group began.
    void failHere(std::string message) { fail(std::move(message)); }
    /// Fails the read: the value of `group` (just read) is not a number.
    void failNumber(const DxfGroup& group);
    /// The value of the last group with code 0 read (ASCII files), to tell a
    /// file that stops in the middle of a section.
    std::string_view lastMarker() const { return mLastMarker; }
    /// "line N" for ASCII files, "byte N" for binary ones: where the last group began.
    std::string position() const;
    /// Line (ASCII) or byte offset (binary) where the last group began.
    size_t groupStart() const { return mBinary ? mGroupStart : mGroupLine; }

    /// The sentinel that opens a binary DXF file.
    static constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

private:
    bool nextAscii(DxfGroup& group);
    /// Reads the value line of a group whose code line was just read.
    void readValueLine(DxfGroup& group, int code);
    bool nextBinary(DxfGroup& group);
    bool fail(std::string message);

    std::string_view mData;
    size_t mPos = 0;
    size_t mGroupStart = 0;
    size_t mLine = 0; // lines consumed so far (ASCII)
    size_t mGroupLine = 0;
    bool mBinary = false;
    bool mTwoByteCodes = false;
    std::string_view mLastMarker;
    std::string mError;
};

} // namespace plaquet::dxf
