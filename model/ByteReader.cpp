// Block refills of the streaming byte reader.
#include "model/ByteReader.h"

#include <cstring>

namespace plaquet {

void applyMask(unsigned char* p, size_t n, unsigned char mask) {
    // Eight bytes at a time: a byte loop is not vectorised at -O2 and was a
    // fair share of opening a large project.
    const uint64_t wide = 0x0101010101010101ull * mask;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v ^= wide;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i)
        p[i] ^= mask;
}

bool ByteReader::refill(size_t n) {
    if (!mSource || n > kMaxTake || n > remaining())
        return false;
    // Keep what is left of the block at the front, then fill up behind it.
    size_t left = static_cast<size_t>(mEnd - mPos);
    unsigned char* base = mBuffer.data();
    if (left)
        std::memmove(base, mPos, left);
    size_t have = left;
    while (have < n) {
        uint64_t unfetched = mTotal - mFetched;
        size_t want = static_cast<size_t>(std::min<uint64_t>(mBuffer.size() - have, unfetched));
        size_t got = mSource(base + have, want);
        if (got == 0 || got > want) {
            mSourceFailed = true;
            mPos = base;
            mEnd = base + have;
            return false;
        }
        if (mMask)
            applyMask(base + have, got, mMask);
        have += got;
        mFetched += got;
    }
    mPos = base;
    mEnd = base + have;
    return true;
}

} // namespace plaquet
