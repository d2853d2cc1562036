// A bounds-checked cursor over bytes held in memory or read from a stream in
// blocks: every read says whether the bytes were there, so parsers never read
// past their input, and a large file never has to be held whole.
#pragma once

#include "model/ByteImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace plaquet {

/// Combines each of the `n` bytes at `p` with `mask` by exclusive-or.
void applyMask(unsigned char* p, size_t n, unsigned char mask);

class ByteReader {
public:
    /// Fills `dst` with up to `max` bytes; returns how many (0: end or error).
    using Source = std::function<size_t(unsigned char* dst, size_t max)>;

    /// Largest single take() a streaming reader serves.
    static constexpr size_t kMaxTake = 4096;

    explicit ByteReader(std::string_view bytes)
        : mPos(reinterpret_cast<const unsigned char*>(bytes.data())), mEnd(mPos + bytes.size()),
          mTotal(bytes.size()), mFetched(bytes.size()) {}

    /// Streams `total` bytes from `source` in blocks, each byte combined by
    /// exclusive-or with `mask` as it arrives.
    ByteReader(Source source, uint64_t total, unsigned char mask = 0,
               size_t blockSize = size_t{1} << 20)
        : mSource(std::move(source)), mBuffer(std::max(blockSize, kMaxTake)), mPos(mBuffer.data()),
          mEnd(mBuffer.data()), mTotal(total), mMask(mask) {}

    uint64_t remaining() const { return mTotal - position(); }
    uint64_t position() const { return mFetched - static_cast<uint64_t>(mEnd - mPos); }
    /// The source stopped before the bytes it promised.
    bool sourceFailed() const { return mSourceFailed; }

    /// Points `out` at the next `n` bytes (valid until the next call) and
    /// moves past them; false (and no move) when fewer remain.
    bool take(size_t n, const unsigned char*& out) {
        if (n > static_cast<size_t>(mEnd - mPos) && !refill(n))
            return false;
        out = mPos;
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
    bool refill(size_t n);

    Source mSource;
    std::vector<unsigned char> mBuffer;
    const unsigned char* mPos;
    const unsigned char* mEnd;
    uint64_t mTotal;
    uint64_t mFetched = 0; // bytes obtained so far (from the source or in memory)
    unsigned char mMask = 0;
    bool mSourceFailed = false;
};

} // namespace plaquet
