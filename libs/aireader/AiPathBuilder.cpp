// Path accumulation shared by the PDF and PostScript interpreters.
#include "libs/aireader/AiPathBuilder.h"

#include <algorithm>
#include <cmath>

namespace plaquet::ai {

namespace {
// Page coordinates are in points, 72 to the inch, so one point is 25.4/72 ≈ 0.3528 mm and 72
// points become 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

// The negated test sends NaN, zero and negatives to 0, and values above 1 are cut to 1; 0.5 gives
// lround(127.5) = 128.
uint32_t channel(double v) {
    if (!(v > 0))
        return 0;
    return static_cast<uint32_t>(std::lround(std::min(v, 1.0) * 255));
}
}  // namespace

// Red goes in bits 0–7, green in 8–15 and blue in 16–23, so rgbColor(1, 0.5, 0) gives 0x0080FF.
uint32_t rgbColor(double r, double g, double b) {
    return channel(r) | (channel(g) << 8) | (channel(b) << 16);
}
uint32_t grayColor(double gray) { return rgbColor(gray, gray, gray); }
uint32_t cmykColor(double c, double m, double y, double k) {
    auto inv = [](double v) { return 1 - std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); };
    return rgbColor(inv(c) * inv(k), inv(m) * inv(k), inv(y) * inv(k));
}

// Once the point budget is spent, points are dropped without notice, so interpreters must poll
// full() to notice truncation.
void AiPathBuilder::addPoint(double x, double y, int32_t type) {
    if (points_ >= kMaxPoints)
        return;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = std::isfinite(x) ? x : 0;  // keeps the record's shape: anchor/control order
        y = std::isfinite(y) ? y : 0;
    }
    ++points_;
    current_.x.push_back(x * kMmPerPoint);
    current_.y.push_back(y * kMmPerPoint);
    current_.types.push_back(type);
}

// A subpath with fewer than two points is dropped, and current_ starts empty either way.
void AiPathBuilder::finishSubpath() {
    if (current_.count() >= 2)
        pending_.push_back(std::move(current_));
    current_ = AiPath{};
}

void AiPathBuilder::moveTo(double x, double y) {
    finishSubpath();
    addPoint(x, y, AiPath::kAnchor);
    open_ = true;
    curX_ = startX_ = x;
    curY_ = startY_ = y;
}

void AiPathBuilder::lineTo(double x, double y) {
    if (!open_) {
        moveTo(x, y);
        return;
    }
    // After closePath the record is empty, so the next segment first writes the current point,
    // which is the closed subpath's start, as its anchor.
    if (current_.x.empty())
        addPoint(curX_, curY_, AiPath::kAnchor);
    addPoint(x, y, AiPath::kAnchor);
    curX_ = x;
    curY_ = y;
}

void AiPathBuilder::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    // With no current point, the first control point becomes the start anchor.
    if (!open_)
        moveTo(x1, y1);
    if (current_.x.empty())
        addPoint(curX_, curY_, AiPath::kAnchor);
    addPoint(x1, y1, AiPath::kControl);
    addPoint(x2, y2, AiPath::kControl);
    addPoint(x3, y3, AiPath::kAnchor);
    curX_ = x3;
    curY_ = y3;
}

void AiPathBuilder::closePath() {
    if (!open_)
        return;
    current_.closed = 1;
    finishSubpath();
    // A path continuing after a close starts again at the subpath's start.
    curX_ = startX_;
    curY_ = startY_;
}

void AiPathBuilder::paint(uint32_t color, bool fill, bool closeFirst) {
    if (closeFirst)
        current_.closed = 1;
    finishSubpath();
    for (auto& p : pending_) {
        if (fill)
            p.closed = 1;
        // A closed record ends on its start, so its segments go all round.
        if (p.closed && (p.x.back() != p.x.front() || p.y.back() != p.y.front()) &&
            points_ < kMaxPoints) {
            ++points_;
            p.x.push_back(p.x.front());
            p.y.push_back(p.y.front());
            p.types.push_back(AiPath::kAnchor);
        }
        p.color = color;
        paths_.push_back(std::move(p));
    }
    pending_.clear();
    // With no current point left, a following lineTo begins a fresh subpath at its own
    // coordinates.
    open_ = false;
}

void AiPathBuilder::discard() {
    current_ = AiPath{};
    pending_.clear();
    open_ = false;
}

}  // namespace plaquet::ai
