// A bounds-checked cursor over a byte buffer: every read says whether the
// bytes were there, so parsers never read past their input.
#pragma once

#include "model/ByteImage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plaquet {

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes)
        : mData(reinterpret_cast<const unsigned char*>(bytes.data())), mSize(bytes.size()) {}

    size_t remaining() const { return mSize - mPos; }
    size_t position() const { return mPos; }

    /// Points `out` at the next `n` bytes and moves past them; false (and no
    /// move) when fewer remain.
    bool take(size_t n, const unsigned char*& out) {
        if (n > remaining())
            return false;
        out = mData + mPos;
        mPos += n;
        return true;
    }
    bool readU32(uint32_t& out) {
        const unsigned char* p;
        if (!take(4, p))
            return false;
        out = loadLE<uint32_t>(p);
        return true;
    }

private:
    const unsigned char* mData;
    size_t mSize;
    size_t mPos = 0;
};

} // namespace plaquet
