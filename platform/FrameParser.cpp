// Stream to frames: headers are collected, bodies filled in place.
#include "FrameParser.h"

#include <algorithm>

namespace plaquet {

// Works through the chunk in a loop, either filling the fixed-size header buffer or appending to
// the current body, so a header or body cut anywhere by the stream carries over to the next call.
// Once broken, further bytes are ignored.
void FrameParser::feed(const char* data, size_t size) {
    while (!mBroken && size > 0) {
        if (mInBody) {
            // Takes only what the body still lacks, so bytes of the following frame stay in `data`
            // for the next pass.
            size_t take = std::min<size_t>(mBody.header.size - mBody.payload.size(), size);
            mBody.payload.append(data, take);
            data += take;
            size -= take;
        } else {
            size_t take = std::min(kFrameHeaderSize - mHead.size(), size);
            mHead.append(data, take);
            data += take;
            size -= take;
            if (mHead.size() < kFrameHeaderSize)
                return;
            auto header = decodeFrameHeader(reinterpret_cast<const unsigned char*>(mHead.data()),
                                            mMaxPayload);
            mHead.clear();
            if (!header) {
                mBroken = true;
                return;
            }
            mBody = Frame{*header, {}};
            mBody.payload.reserve(header->size);
            mInBody = true;
        }
        // A header announcing size zero completes here, in the same pass that decoded it.
        if (mInBody && mBody.payload.size() == mBody.header.size) {
            mReady.push_back(std::move(mBody));
            mBody = Frame{};
            mInBody = false;
        }
    }
}

FrameParser::Status FrameParser::next(Frame& out) {
    // Queued frames are handed out before Broken is reported.
    if (!mReady.empty()) {
        out = std::move(mReady.front());
        mReady.pop_front();
        return Status::Frame;
    }
    return mBroken ? Status::Broken : Status::NeedMore;
}

} // namespace plaquet
