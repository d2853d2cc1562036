// The pause of the projector's export-and-cut button: presses are ignored for
// five seconds after the first press of the run and after each confirmed
// export, so one hurried double press never sends a layout twice.
#pragma once

#include <chrono>
#include <optional>

namespace plaquet {

class ExportGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPause{5};

    /// Whether a press at `now` is handled. The first press of the run is,
    /// and starts the pause.
    bool pressAllowed(Clock::time_point now) {
        if (!mStart) {
            mStart = now;
            return true;
        }
        return now - *mStart >= kPause;
    }
    /// An export was confirmed at `now`: the pause starts again.
    void confirmed(Clock::time_point now) { mStart = now; }

private:
    std::optional<Clock::time_point> mStart;
};

} // namespace plaquet
