// The library's double click: a second accepted click at the same pixel
// within 800 ms of the first. Times come from the caller so the rule can be
// tested without a clock.
#pragma once

#include <cstdint>

namespace plaquet {

class DoubleClickRule {
public:
    static constexpr int64_t kIntervalMs = 800;

    /// True when a click at (x, y) at `nowMs` is the second of a double click.
    bool isSecond(int64_t nowMs, int x, int y) const {
        return mValid && x == mX && y == mY && nowMs >= mTimeMs && nowMs - mTimeMs < kIntervalMs;
    }
    /// Remembers an accepted click.
    void accept(int64_t nowMs, int x, int y) {
        mValid = true;
        mTimeMs = nowMs;
        mX = x;
        mY = y;
    }
    void reset() { mValid = false; }

private:
    bool mValid = false;
    int64_t mTimeMs = 0;
    int mX = 0;
    int mY = 0;
};

} // namespace plaquet
