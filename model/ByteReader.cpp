// Block refills of the streaming byte reader.
#include "model/ByteReader.h"

#include <cstring>

namespace plaquet {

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
            for (size_t i = 0; i < got; ++i)
                base[have + i] ^= mMask;
        have += got;
        mFetched += got;
    }
    mPos = base;
    mEnd = base + have;
    return true;
}

} // namespace plaquet
