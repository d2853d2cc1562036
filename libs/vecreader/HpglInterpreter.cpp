// HPGL interpretation. Positions are held in plotter units; user units (SC)
// are mapped through an affine transform, so arcs computed in user space and
// mapped as Beziers stay exact even with unequal x and y scales.
#include "libs/vecreader/HpglInterpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace plaquet::vec {

namespace {

// HPGL/2 limits every parameter to +-2^30; clamping keeps all later
// arithmetic finite whatever the file says.
constexpr double kParamLimit = 1073741824.0;
// Degrees to radians, for HPGL angles: 90 * kDeg = pi/2.
constexpr double kDeg = std::numbers::pi / 180.0;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Packs a two-letter mnemonic into one int so the switches can dispatch on it. For example,
// code('P','U') = ('P' << 8) | 'U'. run uppercases both letters first, so "pu" matches too.
constexpr int code(char a, char b) { return (a << 8) | b; }

// Commands that only set state we do not model (line type, widths, fonts,
// pages, fill types, plotter output) or that do not draw; read silently.
bool isQuietCommand(int c) {
    // These commands are recognised, so they count in commandCount and are not tallied in skipped.
    // command reads their numeric parameters away with params(0).
    switch (c) {
    case code('B', 'P'): case code('W', 'U'): case code('L', 'A'): case code('P', 'W'):
    case code('L', 'T'): case code('V', 'S'): case code('T', 'R'): case code('M', 'C'):
    case code('P', 'P'): case code('C', 'R'): case code('N', 'P'): case code('F', 'T'):
    case code('S', 'I'): case code('S', 'R'): case code('D', 'I'): case code('D', 'R'):
    case code('C', 'S'): case code('C', 'A'): case code('S', 'S'): case code('S', 'A'):
    case code('E', 'S'): case code('L', 'O'): case code('P', 'G'):
    case code('A', 'F'): case code('A', 'H'): case code('N', 'R'): case code('O', 'I'):
    case code('O', 'P'): case code('O', 'S'): case code('O', 'E'): case code('O', 'H'):
    case code('O', 'W'): case code('O', 'F'): case code('O', 'C'): case code('O', 'A'):
    case code('O', 'D'): case code('O', 'G'): case code('O', 'L'): case code('E', 'C'):
    case code('F', 'S'): case code('A', 'S'): case code('K', 'Y'): case code('Q', 'L'):
    case code('G', 'M'): case code('C', 'T'): case code('M', 'G'): case code('C', 'V'):
    case code('S', 'V'): case code('T', 'D'): case code('L', 'M'): case code('S', 'D'):
    case code('S', 'B'): case code('A', 'D'): case code('C', 'F'): case code('D', 'V'):
    case code('F', 'I'): case code('F', 'N'): case code('S', 'T'): case code('R', 'F'):
    case code('U', 'L'): case code('P', 'T'): case code('D', 'L'): case code('I', 'V'):
    case code('B', 'F'): case code('C', 'C'):
        return true;
    default:
        return false;
    }
}

}  // namespace

// A resolution that is not a finite number above 0 falls back to 1016 units per inch. toMm then
// uses 25.4 / 1016 = 0.025 mm per plotter unit.
HpglInterpreter::HpglInterpreter(double unitsPerInch) {
    if (!(unitsPerInch > 0) || !std::isfinite(unitsPerInch))
        unitsPerInch = 1016;
    unitsPerInch_ = unitsPerInch;
}

// Does what IN does. finishStroke runs while polygonMode_ still holds, so a stroke drawn inside an
// unfinished polygon lands in polygon_ and is cleared with it. The pen number, page size and
// collected output are left alone. p2_ is copied from page_, so page_ must already be set.
void HpglInterpreter::reset() {
    finishStroke();
    polygonMode_ = false;
    polygon_.clear();
    polygonEmitted_ = true;
    pos_ = {};
    penLost_ = false;
    penDown_ = false;
    absolute_ = true;
    rotation_ = 0;
    labelTerminator_ = '\x03';
    terminatorPrinted_ = false;
    p1_ = {};
    p2_ = page_;
    scaled_ = false;
    sx_ = sy_ = 1;
    ox_ = oy_ = 0;
}

// Every per-file field is set afresh, so one interpreter can read several files. page_ is set
// before reset, because reset copies it into p2_. The loop steps byte by byte until it reaches a
// two-letter mnemonic, then lets command consume that mnemonic's parameters.
HpglDrawing HpglInterpreter::run(std::string_view data) {
    out_ = HpglDrawing{};
    pointCount_ = 0;
    pen_ = 1;
    page_ = {33600, 47520};
    reset();
    p_ = data.data();
    begin_ = p_;
    end_ = data.data() + data.size();
    while (p_ < end_) {
        char c = *p_;
        // Escape sequences are stepped over without drawing or counting anything.
        if (c == '\x1b') {
            skipEscape();
            continue;
        }
        // PJL job-control lines are skipped up to the line end.
        if (c == '@' && end_ - p_ >= 4 && std::string_view(p_, 4) == "@PJL") {
            while (p_ < end_ && *p_ != '\n')
                ++p_;
            continue;
        }
        // A mnemonic needs two letters in a row. A lone letter followed by anything else is
        // counted as one unknown byte, the same as any other stray byte.
        if (!isLetter(c) || p_ + 1 >= end_ || !isLetter(p_[1])) {
            // Separators, terminators and line ends belong between
            // instructions; any other byte here belongs to none.
            if (!isSeparator(c) && c != ';' && c != '\0' && c != '\x03' && c != '\x1a')
                ++out_.unknownBytes;
            ++p_;
            continue;
        }
        char a = upper(c), b = upper(p_[1]);
        const char* start = p_;
        p_ += 2;
        // command returns false for a mnemonic it does not know. The two letters and every
        // parameter byte it consumed then count as unknown.
        if (!command(a, b))
            out_.unknownBytes += static_cast<size_t>(p_ - start);
    }
    // Flushes the last stroke. emitPolygon does nothing if the file ended while still in polygon
    // mode, so that buffer is dropped.
    finishStroke();
    emitPolygon();
    return std::move(out_);
}

// Tallies a command that was read but not drawn.
void HpglInterpreter::skip(const char* mnemonic) { ++out_.skipped[mnemonic]; }

// Only the first message is kept. Setting p_ to end_ ends the main loop and every inner loop that
// checks p_ < end_, so reading stops at once.
void HpglInterpreter::fail(std::string message) {
    if (out_.error.empty())
        out_.error = std::move(message);
    p_ = end_;
}

// Device-control escapes of serial plotters (ESC . x params :), PCL mode
// switches (ESC % n A|B|X) and the printer reset (ESC E) carry no drawing.
void HpglInterpreter::skipEscape() {
    // ESC itself. For "ESC . x params :", the byte after '.' is the command letter. The parameters
    // are consumed only when a ':' closes them; otherwise only the three escape bytes are skipped
    // and the rest is scanned normally. For "ESC % -12345 X", the signed digits and one letter are
    // consumed. For "ESC E", the letter is taken by the read below.
    ++p_;
    if (p_ >= end_)
        return;
    char c = *p_++;
    if (c == '.') {
        if (p_ >= end_)
            return;
        ++p_;
        const char* q = p_;
        while (q < end_ && ((*q >= '0' && *q <= '9') || *q == ';' || *q == ' '))
            ++q;
        if (q < end_ && *q == ':')
            p_ = q + 1;
    } else if (c == '%') {
        while (p_ < end_ && (*p_ == '-' || *p_ == '+' || (*p_ >= '0' && *p_ <= '9')))
            ++p_;
        if (p_ < end_ && isLetter(*p_))
            ++p_;
    }
}

// Reads one parameter. Returns false without consuming a sign when no digit or '.' follows it, so
// a mnemonic after a separator stays in place for the main loop.
bool HpglInterpreter::nextNumber(double& v) {
    while (p_ < end_ && isSeparator(*p_))
        ++p_;
    if (p_ >= end_)
        return false;
    const char* q = p_;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    if (q >= end_ || !((*q >= '0' && *q <= '9') || *q == '.'))
        return false;
    // Plain integers are by far the most common parameter: read them directly.
    {
        const char* d = q;
        int64_t n = 0;
        // The 15-digit cap keeps n below 10^15, well inside int64 and exact as a double. A 16th
        // digit falls through to from_chars.
        while (d < end_ && *d >= '0' && *d <= '9' && d - q < 15)
            n = n * 10 + (*d++ - '0');
        // The fast path applies only when the digits end at something other than '.', 'e', 'E' or
        // a further digit. For example, "1234," gives 1234 with p_ left on the ','.
        if (d > q && (d >= end_ || (*d != '.' && *d != 'e' && *d != 'E' &&
                                    !(*d >= '0' && *d <= '9')))) {
            p_ = d;
            // The shown text starts at the sign, so "-2000000000" is quoted whole.
            if (static_cast<double>(n) > kParamLimit)
                return outOfRange(q - (negative ? 1 : 0), d);
            v = negative ? -static_cast<double>(n) : static_cast<double>(n);
            return true;
        }
    }
    double value = 0;
    // HPGL writes no exponents, but a number written with one is still read
    // as the number it is, so that a value out of range is told as such.
    const char* e = q;
    while (e < end_ && ((*e >= '0' && *e <= '9') || *e == '.'))
        ++e;
    // 'e' is taken as an exponent only when a digit, or a sign and a digit, follows it. In
    // "PA10EA20,20" the "EA" stays a command, and the parameter reads as 10.
    bool exponent = e + 1 < end_ && (*e == 'e' || *e == 'E') &&
                    ((e[1] >= '0' && e[1] <= '9') ||
                     ((e[1] == '+' || e[1] == '-') && e + 2 < end_ && e[2] >= '0' && e[2] <= '9'));
    // q is past any sign, so from_chars sees only the magnitude; negative is applied afterwards.
    auto [ptr, ec] = std::from_chars(q, end_, value,
                                     exponent ? std::chars_format::general : std::chars_format::fixed);
    if (ptr == q)
        return false;
    p_ = ptr;
    // This also turns a number too large for a double into a range message instead of an infinity.
    if (ec == std::errc::result_out_of_range || !(std::fabs(value) <= kParamLimit))
        return outOfRange(q - (negative ? 1 : 0), ptr);
    v = negative ? -value : value;
    return true;
}

// Quotes at most 40 bytes of the offending number, then "...", with its offset from the file
// start. fail stops reading. The false return also ends the caller's parameter loop.
bool HpglInterpreter::outOfRange(const char* from, const char* to) {
    std::string shown;
    for (const char* c = from; c < to && shown.size() < 40; ++c)
        shown += *c;
    if (to - from > 40)
        shown += "...";
    fail("the number " + shown + " at byte " + std::to_string(from - begin_) +
         " is beyond the range of HPGL parameters (+-2^30 plotter units)");
    return false;
}

// Quoted strings (CO, BP) and unquoted comments are stepped over whole, so a
// comment's letters are never taken for commands.
void HpglInterpreter::skipQuotedOrToTerminator() {
    // Blanks before the argument are skipped. An unclosed quote runs to the end of the file.
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t'))
        ++p_;
    if (p_ < end_ && *p_ == '"') {
        ++p_;
        while (p_ < end_ && *p_ != '"')
            ++p_;
        if (p_ < end_)
            ++p_;
        return;
    }
    while (p_ < end_ && *p_ != ';' && *p_ != '\x1b')
        ++p_;
}

// Text runs up to the current terminator. Bytes below 0x20, such as CR and LF, are dropped.
// Without a terminator the label takes the rest of the file. Empty labels are not recorded.
void HpglInterpreter::readLabel() {
    std::string text;
    while (p_ < end_ && *p_ != labelTerminator_) {
        unsigned char c = static_cast<unsigned char>(*p_++);
        if (c >= 0x20)
            text += static_cast<char>(c);
    }
    if (p_ < end_) {
        // The terminator joins the text only when DT set mode 0 and it is a printable character.
        if (terminatorPrinted_ && static_cast<unsigned char>(labelTerminator_) >= 0x20)
            text += labelTerminator_;
        ++p_;
    }
    if (!text.empty())
        out_.labels.push_back(std::move(text));
}

// DT with no character, or followed directly by ';', restores ETX as a non-printed terminator.
// Otherwise the next byte is the terminator.
void HpglInterpreter::readLabelTerminator() {
    if (p_ >= end_ || *p_ == ';') {
        labelTerminator_ = '\x03';
        terminatorPrinted_ = false;
        return;
    }
    labelTerminator_ = *p_++;
    terminatorPrinted_ = false;
    double mode = 1;
    const char* save = p_;
    // Only ",0" makes the terminator printed. If no number follows the comma, p_ is put back
    // before it.
    if (p_ < end_ && *p_ == ',') {
        ++p_;
        if (nextNumber(mode))
            terminatorPrinted_ = mode == 0;
        else
            p_ = save;
    }
}

// SC with no parameters switches scaling off. One to three parameters cannot define a scale, so
// the command is tallied and the previous scaling stays. Otherwise up to seven values are kept for
// updateScaling, which is also re-run whenever P1 or P2 move.
void HpglInterpreter::setScaling(const double* v, int n) {
    if (n == 0) {
        scaled_ = false;
        updateScaling();
        return;
    }
    if (n < 4) {
        skip("SC");
        return;
    }
    std::copy(v, v + n, scaleArgs_);
    scaleArgCount_ = n;
    scaled_ = true;
    updateScaling();
}

// Sets the user-to-plotter mapping x_plotter = ox_ + sx_ * x_user. Example for the anisotropic
// type 0: P1=(0,0), P2=(1000,500), SC 0,10,0,10 gives sx=100, sy=50, ox=oy=0. Type 2 takes the
// factors directly and puts user (Xmin, Ymin) at P1.
void HpglInterpreter::updateScaling() {
    sx_ = sy_ = 1;
    ox_ = oy_ = 0;
    if (!scaled_)
        return;
    const double* a = scaleArgs_;
    // The type is the fifth parameter, truncated; it is 0 when absent.
    int type = scaleArgCount_ >= 5 ? static_cast<int>(a[4]) : 0;
    double sx = 0, sy = 0, ox = 0, oy = 0;
    if (type == 2) {
        sx = a[1];
        sy = a[3];
        ox = p1_.x - a[0] * sx;
        oy = p1_.y - a[2] * sy;
    } else {
        double w = p2_.x - p1_.x, h = p2_.y - p1_.y;
        sx = w / (a[1] - a[0]);
        sy = h / (a[3] - a[2]);
        ox = p1_.x - a[0] * sx;
        oy = p1_.y - a[2] * sy;
        // For type 1, both axes get the smaller factor, and the spare room is shared out by the
        // left and bottom percentages, 50 by default. In the example above: s=50 and spareX = 1000
        // - 50*10 = 500, so ox = 0 + 250 = 250, and the drawing is centred horizontally.
        if (type == 1 && std::isfinite(sx) && std::isfinite(sy)) {
            double s = std::min(std::fabs(sx), std::fabs(sy));
            double left = scaleArgCount_ >= 6 ? a[5] : 50, bottom = scaleArgCount_ >= 7 ? a[6] : 50;
            double spareX = std::fabs(w) - s * std::fabs(a[1] - a[0]);
            double spareY = std::fabs(h) - s * std::fabs(a[3] - a[2]);
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
            ox = p1_.x + std::copysign(spareX * left / 100, w) - a[0] * sx;
            oy = p1_.y + std::copysign(spareY * bottom / 100, h) - a[2] * sy;
        }
    }
    // A range with Xmin == Xmax divides by zero, and a zero factor would make toUser divide by
    // zero. Either falls back to unscaled and is tallied as a skipped SC.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(ox) || !std::isfinite(oy) ||
        sx == 0 || sy == 0) {
        // A scale with an empty range cannot map anything: drawn as unscaled.
        scaled_ = false;
        skip("SC");
        return;
    }
    sx_ = sx;
    sy_ = sy;
    ox_ = ox;
    oy_ = oy;
}

// toPlotter and toUser invert each other. updateScaling keeps sx_ and sy_ finite and non-zero, so
// toUser never divides by zero.
HpglInterpreter::Point HpglInterpreter::toPlotter(double ux, double uy) const {
    return {ox_ + sx_ * ux, oy_ + sy_ * uy};
}

HpglInterpreter::Point HpglInterpreter::toUser(Point plotter) const {
    return {(plotter.x - ox_) / sx_, (plotter.y - oy_) / sy_};
}

// A relative step is scaled by sx_ and sy_ but not offset, since the origin cancels out. It needs
// the pen's place, so penKnown is consulted; when the pen is lost, that call stops reading through
// fail.
HpglInterpreter::Point HpglInterpreter::target(double a, double b) {
    if (absolute_)
        return toPlotter(a, b);
    penKnown();
    return {pos_.x + a * sx_, pos_.y + b * sy_};
}

// penLost_ is set only by a damaged PE instruction and cleared only by moveTo. Anything measured
// from the pen's place in between ends the read with this message.
bool HpglInterpreter::penKnown() {
    if (!penLost_)
        return true;
    fail("the PE (encoded polyline) data is damaged from byte " +
         std::to_string(out_.firstDamagedPeOffset) + " on (" + std::to_string(out_.damagedPe) +
         " PE instruction" + (out_.damagedPe == 1 ? "" : "s") +
         " hold bytes no plot can mean), and the plot goes on from where the damaged data "
         "left the pen: the file was changed after it was written (re-encoded as text or cut)");
    return false;
}

// Every point of every stroke goes through here, so kMaxPoints caps the whole drawing. When the
// cap is reached, the reason is recorded once and reading stops. Strokes collected so far are
// kept.
void HpglInterpreter::addPoint(std::vector<HpglPoint>& out, Point plotter, bool control) {
    if (pointCount_ >= kMaxPoints) {
        if (out_.truncatedReason.empty())
            out_.truncatedReason = "more than " + std::to_string(kMaxPoints) + " points";
        p_ = end_;
        return;
    }
    ++pointCount_;
    out.push_back(toMm(plotter, control));
}

// Plotter units become millimetres at 25.4 / unitsPerInch_ each, then turn counter-clockwise by
// rotation_. For example, at 90 degrees, (x, y) becomes (-y, x).
HpglPoint HpglInterpreter::toMm(Point plotter, bool control) const {
    const double k = 25.4 / unitsPerInch_;
    switch (rotation_) {
    case 90:
        return {-plotter.y * k, plotter.x * k, control};
    case 180:
        return {-plotter.x * k, -plotter.y * k, control};
    case 270:
        return {plotter.y * k, -plotter.x * k, control};
    default:
        return {plotter.x * k, plotter.y * k, control};
    }
}

// Every move from the pen's place was checked before it was computed: a
// move that gets here puts the pen at a known point.
void HpglInterpreter::moveTo(Point to) {
    // finishStroke runs before pos_ changes, so the run ends at the old position. The target
    // becomes known again even after damaged PE data.
    finishStroke();
    pos_ = to;
    penLost_ = false;
}

// Returns true only when the caller should draw. With the pen up, the target becomes a move. A new
// stroke takes the current pen and starts with the pen's place as its first anchor.
bool HpglInterpreter::continueStroke(Point to) {
    if (!penDown_) {
        moveTo(to);
        return false;
    }
    if (!penKnown())
        return false;
    if (current_.points.empty()) {
        current_.pen = pen_;
        addPoint(current_.points, pos_, false);
    }
    return true;
}

// Two equal points record a dot. PD to the spot where the pen stands gives [P] then [P, P]. A
// following PD to Q sees the dot, pops one P and appends Q, giving [P, Q]. Further moves to the
// same spot add nothing.
void HpglInterpreter::lineTo(Point to) {
    if (!continueStroke(to))
        return;
    auto& pts = current_.points;
    HpglPoint mm = toMm(to, false);
    bool same = !pts.empty() && pts.back().xMm == mm.xMm && pts.back().yMm == mm.yMm;
    if (pts.size() == 2 && pts[0].xMm == pts[1].xMm && pts[0].yMm == pts[1].yMm && !same)
        pts.pop_back();  // a dot that turned into a line
    if (!same || pts.size() == 1)
        addPoint(pts, to, false);  // a pen-down move on the spot plots a dot (a punch mark)
    pos_ = to;
}

// Appends control, control, anchor, the HpglPoint convention for a cubic Bezier. The previous
// anchor is the curve's start.
void HpglInterpreter::curveTo(Point c1, Point c2, Point to) {
    if (!continueStroke(to))
        return;
    auto& pts = current_.points;
    addPoint(pts, c1, true);
    addPoint(pts, c2, true);
    addPoint(pts, to, false);
    pos_ = to;
}

// Cubic Bezier pieces of at most 90 degrees each, computed in user space and
// mapped point by point to plotter units.
void HpglInterpreter::appendUserArc(std::vector<HpglPoint>& out, Point c, double r, double a0,
                                    double sweep) {
    // The sweep is split into at most 90-degree pieces; the 1e-9 keeps an exact 90 degrees at one
    // piece, not two. k = 4/3 * tan(step/4) is the Bezier handle length per unit radius, about
    // 0.5523 for 90 degrees. Each handle lies along the circle's tangent at its end. The arc's
    // start anchor must already be in `out`.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / pieces;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double s = a0 + step * i, e = s + step;
        double cs = std::cos(s), ss = std::sin(s), ce = std::cos(e), se = std::sin(e);
        Point p0{c.x + r * cs, c.y + r * ss};
        Point p3{c.x + r * ce, c.y + r * se};
        Point q1{p0.x - k * r * ss, p0.y + k * r * cs};
        Point q2{p3.x + k * r * se, p3.y - k * r * ce};
        addPoint(out, toPlotter(q1.x, q1.y), true);
        addPoint(out, toPlotter(q2.x, q2.y), true);
        addPoint(out, toPlotter(p3.x, p3.y), false);
    }
}

// The radius is the distance from the pen to the centre in user units. A zero radius or sweep
// draws nothing and leaves the pen in place. The sweep is clamped to one turn, positive
// counter-clockwise.
void HpglInterpreter::arcAround(Point centerUser, double sweepDeg) {
    if (!penKnown())
        return;
    Point start = toUser(pos_);
    double r = std::hypot(start.x - centerUser.x, start.y - centerUser.y);
    sweepDeg = std::clamp(sweepDeg, -360.0, 360.0);
    if (r == 0 || sweepDeg == 0 || !std::isfinite(r))
        return;
    double a0 = std::atan2(start.y - centerUser.y, start.x - centerUser.x);
    double a1 = a0 + sweepDeg * kDeg;
    Point endUser{centerUser.x + r * std::cos(a1), centerUser.y + r * std::sin(a1)};
    // With the pen up, the arc only moves the pen to its end point.
    if (!penDown_) {
        moveTo(toPlotter(endUser.x, endUser.y));
        return;
    }
    auto& pts = current_.points;
    if (pts.empty()) {
        current_.pen = pen_;
        addPoint(pts, pos_, false);
    }
    appendUserArc(pts, centerUser, r, a0, sweepDeg * kDeg);
    pos_ = toPlotter(endUser.x, endUser.y);
}

// The circle is a closed stroke of its own around the pen's place, and the pen stays at the
// centre. A negative radius starts the circle at 180 degrees instead of 0. The full turn gives
// four Bezier pieces.
void HpglInterpreter::circle(double radius) {
    finishStroke();
    if (!penKnown())
        return;
    if (radius == 0)
        return;
    Point c = toUser(pos_);
    double a0 = radius < 0 ? std::numbers::pi : 0;
    double r = std::fabs(radius);
    HpglStroke s;
    s.pen = pen_;
    s.closed = true;
    addPoint(s.points, toPlotter(c.x + r * std::cos(a0), c.y + r * std::sin(a0)), false);
    appendUserArc(s.points, c, r, a0, 2 * std::numbers::pi);
    // The last anchor is computed, not copied: make the ring meet exactly.
    if (s.points.size() > 1)
        s.points.back() = s.points.front();
    emitStroke(std::move(s));
}

// The pen's place and the given point, in user units, are opposite corners. A rectangle with no
// width or height is not drawn. The five corners close the ring, and the pen stays where it was.
void HpglInterpreter::rectangle(double ux, double uy) {
    finishStroke();
    if (!penKnown())
        return;
    Point a = toUser(pos_);
    if (ux == a.x || uy == a.y)
        return;
    HpglStroke s;
    s.pen = pen_;
    s.closed = true;
    Point corners[5] = {{a.x, a.y}, {ux, a.y}, {ux, uy}, {a.x, uy}, {a.x, a.y}};
    for (const auto& c : corners)
        addPoint(s.points, toPlotter(c.x, c.y), false);
    emitStroke(std::move(s));
}

// Draws a wedge centred on the pen. A sweep of a full turn draws a closed circle starting at the
// start angle. Any other sweep draws a closed pie: from the centre to the arc start, along the
// arc, and back to the centre. A negative radius turns the start angle by 180 degrees.
void HpglInterpreter::wedge(double radius, double startDeg, double sweepDeg) {
    if (!penKnown())
        return;
    sweepDeg = std::clamp(sweepDeg, -360.0, 360.0);
    if (std::fabs(sweepDeg) >= 360) {
        Point save = pos_;
        // fmod keeps the sign, so -450 degrees becomes -90.
        double a0 = std::fmod(startDeg, 360.0) * kDeg;
        finishStroke();
        if (radius == 0)
            return;
        Point c = toUser(pos_);
        HpglStroke s;
        s.pen = pen_;
        s.closed = true;
        double r = std::fabs(radius);
        addPoint(s.points, toPlotter(c.x + r * std::cos(a0), c.y + r * std::sin(a0)), false);
        appendUserArc(s.points, c, r, a0, 2 * std::numbers::pi);
        if (s.points.size() > 1)
            s.points.back() = s.points.front();
        emitStroke(std::move(s));
        pos_ = save;
        return;
    }
    finishStroke();
    if (radius == 0 || sweepDeg == 0)
        return;
    Point c = toUser(pos_);
    double r = radius;
    double a0 = std::fmod(startDeg, 360.0) * kDeg;
    if (r < 0) {
        r = -r;
        a0 += std::numbers::pi;
    }
    HpglStroke s;
    s.pen = pen_;
    s.closed = true;
    addPoint(s.points, pos_, false);
    addPoint(s.points, toPlotter(c.x + r * std::cos(a0), c.y + r * std::sin(a0)), false);
    appendUserArc(s.points, c, r, a0, sweepDeg * kDeg);
    addPoint(s.points, pos_, false);
    emitStroke(std::move(s));
}

// A run with fewer than two points, such as a lone anchor, is dropped. In polygon mode every run
// is closed, adding its start point again if needed. Otherwise it is closed only when at least
// three points end within one plotter unit of the start; at 1016 units per inch that is 0.025 mm.
// The end is then snapped onto the start.
void HpglInterpreter::finishStroke() {
    if (current_.points.size() >= 2) {
        auto& pts = current_.points;
        const auto& f = pts.front();
        const auto& l = pts.back();
        if (polygonMode_) {
            if (f.xMm != l.xMm || f.yMm != l.yMm)
                pts.push_back({f.xMm, f.yMm, false});
            current_.closed = true;
        } else {
            // A run that ends less than one plotter unit from its start
            // (the plot's resolution) ends where it began: what is left
            // between them is rounding, not an opening.
            const double unitMm = 25.4 / unitsPerInch_;
            current_.closed = pts.size() >= 3 && std::hypot(f.xMm - l.xMm, f.yMm - l.yMm) < unitMm;
            if (current_.closed)
                pts.back() = {f.xMm, f.yMm, false};
        }
        emitStroke(std::move(current_));
    }
    current_ = HpglStroke{};
}

// While in polygon mode, strokes are held back in the buffer until emitPolygon.
void HpglInterpreter::emitStroke(HpglStroke&& stroke) {
    if (stroke.points.size() < 2)
        return;
    if (polygonMode_)
        polygon_.push_back(std::move(stroke));
    else
        out_.strokes.push_back(std::move(stroke));
}

// The polygon buffer is drawn once, by the first EP or FP after it was built:
// a cutting outline is wanted once, however often the plot fills and edges it.
void HpglInterpreter::emitPolygon() {
    // Does nothing while the buffer is still being built, or once it has been emitted.
    if (polygonMode_ || polygonEmitted_)
        return;
    for (auto& s : polygon_)
        out_.strokes.push_back(std::move(s));
    polygon_.clear();
    polygonEmitted_ = true;
}

// Reads one PE number. The digits come least significant first, 5 bits each in seven-bit mode and
// 6 bits otherwise, and a digit from the upper range ends the number. The lowest bit of the result
// is the sign, the rest the magnitude. Example in eight-bit mode: byte 66 (digit 3) then byte 191
// (digit 0, last) gives acc = 3, which is -1.
bool HpglInterpreter::nextPeNumber(double& v, bool sevenBit) {
    uint64_t acc = 0;
    int shift = 0;
    const int bits = sevenBit ? 5 : 6;
    while (p_ < end_) {
        unsigned char c = static_cast<unsigned char>(*p_);
        int digit = -1;
        bool last = false;
        if (sevenBit) {
            if (c >= 63 && c <= 94)
                digit = c - 63;
            else if (c >= 95 && c <= 126)
                digit = c - 95, last = true;
        } else {
            if (c >= 63 && c <= 126)
                digit = c - 63;
            else if (c >= 191 && c <= 254)
                digit = c - 191, last = true;
        }
        if (digit < 0) {
            const unsigned char low = c & 0x7F;
            // A terminator or flag is left unconsumed, so polylineEncoded handles it.
            if (c == ';' || low == ':' || low == '<' || low == '>' || low == '=' || low == '7')
                return false;
            ++p_;  // line breaks and other bytes inside encoded data are ignored
            continue;
        }
        ++p_;
        // Digits past 60 bits saturate the value instead of shifting out of range. The magnitude
        // is then clamped to kParamLimit.
        if (shift <= 60 - bits)
            acc |= static_cast<uint64_t>(digit) << shift;
        else
            acc = ~uint64_t{0} >> 2;  // saturate a run of digits too long to mean anything
        shift += bits;
        if (last) {
            double magnitude = std::min(static_cast<double>(acc >> 1), kParamLimit);
            v = (acc & 1) ? -magnitude : magnitude;
            return true;
        }
    }
    return false;
}

// The bytes a PE instruction may hold up to its terminator: value digits
// (63 to 126, in eight-bit mode also 191 to 254), the flags : < > = 7 (also
// with the high bit set, as eight-bit channels send them) and control
// characters and blanks, which are ignored. Anything else means the data was
// damaged on its way (re-encoded as text, cut, mixed with other bytes), and
// the numbers read from it would be wrong without looking wrong. Returns the
// first such byte, or null.
const char* HpglInterpreter::damagedPeByte() const {
    // Scans ahead to the terminator without moving p_. After a '7' flag, the eight-bit range 191
    // to 254 counts as damage.
    bool sevenBit = false;
    for (const char* q = p_; q < end_ && *q != ';'; ++q) {
        const unsigned char u = static_cast<unsigned char>(*q);
        const unsigned char low = u & 0x7F;
        if (u <= 32 || (u >= 63 && u <= 126) || (!sevenBit && u >= 191 && u <= 254))
            continue;
        if (low == ':' || low == '<' || low == '>' || low == '=' || low == '7') {
            if (low == '7')
                sevenBit = true;
            continue;
        }
        return q;
    }
    return nullptr;
}

// PE: coordinates are relative unless flagged absolute, pen down unless
// flagged up, optionally with binary fraction bits.
void HpglInterpreter::polylineEncoded() {
    // The check runs before anything is read, so a damaged instruction draws nothing at all.
    if (const char* bad = damagedPeByte()) {
        // The whole instruction is dropped: its numbers up to the damage may
        // be wrong too. Where the pen stands after it nobody knows, so only
        // an absolute move with the pen up makes the plot readable again.
        if (out_.damagedPe == 0)
            out_.firstDamagedPeOffset = static_cast<size_t>(bad - begin_);
        ++out_.damagedPe;
        finishStroke();
        penLost_ = true;
        while (p_ < end_ && *p_ != ';')
            ++p_;
        if (p_ < end_)
            ++p_;
        return;
    }
    // The '<' and '=' flags apply to the next coordinate pair only and are cleared after it. The
    // seven-bit mode and the fraction divisor last until the terminator.
    bool sevenBit = false, penUpNext = false, absoluteNext = false;
    double divisor = 1;
    while (p_ < end_) {
        char c = *p_;
        if (c == ';') {
            ++p_;
            break;
        }
        // A flag sent with the high bit set is read as the plain flag.
        if (static_cast<unsigned char>(c) >= 0x80) {
            const char low = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
            if (low == ':' || low == '<' || low == '>' || low == '=' || low == '7')
                c = low; // a flag sent with the high bit set
        }
        double v = 0, w = 0;
        // The pen changes only when a number follows, and the stroke is finished first, so each
        // stroke has one pen.
        if (c == ':') {
            ++p_;
            if (nextPeNumber(v, sevenBit)) {
                finishStroke();
                pen_ = static_cast<int>(std::clamp(v, 0.0, 32767.0));
            }
        } else if (c == '<') {
            ++p_;
            penUpNext = true;
        } else if (c == '>') {
            ++p_;
            if (nextPeNumber(v, sevenBit))
                divisor = std::ldexp(1.0, static_cast<int>(std::clamp(v, 0.0, 26.0)));
        } else if (c == '=') {
            ++p_;
            absoluteNext = true;
        } else if (c == '7') {
            ++p_;
            sevenBit = true;
        } else {
            unsigned char u = static_cast<unsigned char>(c);
            bool digit = sevenBit ? (u >= 63 && u <= 126) : ((u >= 63 && u <= 126) || (u >= 191 && u <= 254));
            if (!digit) {
                ++p_;
                continue;
            }
            // A pair needs two numbers. If the second is missing, the loop goes on at the flag or
            // terminator that stopped it.
            if (!nextPeNumber(v, sevenBit) || !nextPeNumber(w, sevenBit))
                continue;
            v /= divisor;
            w /= divisor;
            if (!absoluteNext && !penKnown())
                return;
            // Relative offsets are scaled by sx_ and sy_ like PR; absolute pairs go through the
            // full user mapping.
            Point to = absoluteNext ? toPlotter(v, w) : Point{pos_.x + v * sx_, pos_.y + w * sy_};
            if (penUpNext) {
                penDown_ = false;
                moveTo(to);
            } else {
                penDown_ = true;
                lineTo(to);
            }
            penUpNext = absoluteNext = false;
        }
    }
}

// Returns false only for an unknown mnemonic. Every known one returns true, including those
// tallied in skipped.
bool HpglInterpreter::command(char a, char b) {
    const int c = code(a, b);
    double v[8];
    // Reads every number up to the next non-number. Only the first `max` are stored in v, so the
    // count returned never exceeds `max`. The rest are consumed, so their digits never start a
    // command.
    auto params = [&](int max) {
        int n = 0;
        double x;
        while (nextNumber(x)) {
            if (n < max)
                v[n++] = x;
        }
        return n;
    };
    // A trailing odd number is read and dropped. The loop also stops once reading has ended
    // through fail or the point cap.
    auto pairs = [&](auto&& each) {
        double x, y;
        while (nextNumber(x)) {
            if (!nextNumber(y))
                break;
            each(x, y);
            if (p_ >= end_)
                break;
        }
    };
    // Counted before dispatch; the default branch takes the count back for unknown mnemonics.
    ++out_.commandCount;
    switch (c) {
    // Lifting the pen finishes the current run. PU without parameters only lifts the pen.
    case code('P', 'U'):
        penDown_ = false;
        finishStroke();
        pairs([&](double x, double y) { moveTo(target(x, y)); });
        break;
    // PD takes its pairs as absolute or relative according to the last PA or PR.
    case code('P', 'D'):
        penDown_ = true;
        pairs([&](double x, double y) { lineTo(target(x, y)); });
        break;
    // PA and PR switch the coordinate mode, then move or draw according to the current pen state.
    case code('P', 'A'):
        absolute_ = true;
        pairs([&](double x, double y) { lineTo(target(x, y)); });
        break;
    case code('P', 'R'):
        absolute_ = false;
        pairs([&](double x, double y) { lineTo(target(x, y)); });
        break;
    case code('P', 'E'):
        polylineEncoded();
        break;
    // One curve per six numbers: two controls and the end point. An incomplete group ends the
    // command. In BR all three points are offsets from the pen's place before the curve, because
    // `at` is evaluated before curveTo moves pos_.
    case code('B', 'Z'):
    case code('B', 'R'): {
        bool relative = b == 'R';
        for (;;) {
            double q[6];
            int n = 0;
            while (n < 6 && nextNumber(q[n]))
                ++n;
            if (n < 6)
                break;
            if (!penKnown())
                break; // a curve starts where the pen stands
            auto at = [&](double x, double y) {
                return relative ? Point{pos_.x + x * sx_, pos_.y + y * sy_} : toPlotter(x, y);
            };
            curveTo(at(q[0], q[1]), at(q[2], q[3]), at(q[4], q[5]));
        }
        break;
    }
    // The radius is the first parameter. The circle is drawn as exact Bezier pieces.
    case code('C', 'I'):
        if (params(2) >= 1)
            circle(v[0]);
        break;
    // The centre is in user units, absolute for AA and relative to the pen for AR. The sweep in
    // degrees is the third parameter, so at least three are needed.
    case code('A', 'A'):
    case code('A', 'R'): {
        if (params(4) < 3)
            break;
        Point centre{v[0], v[1]};
        if (b == 'R') {
            Point u = toUser(pos_);
            centre = {u.x + v[0], u.y + v[1]};
        }
        arcAround(centre, v[2]);
        break;
    }
    // EA and RA need exactly two parameters: the opposite corner, absolute in user units.
    case code('E', 'A'):
    case code('R', 'A'):
        if (params(2) == 2)
            rectangle(v[0], v[1]);
        break;
    // ER and RR give the opposite corner as an offset from the pen.
    case code('E', 'R'):
    case code('R', 'R'):
        if (params(2) == 2 && penKnown()) {
            Point u = toUser(pos_);
            rectangle(u.x + v[0], u.y + v[1]);
        }
        break;
    // The parameters are radius, start angle and sweep, in degrees.
    case code('E', 'W'):
    case code('W', 'G'):
        if (params(4) >= 3)
            wedge(v[0], v[1], v[2]);
        break;
    // Mode 0, or no parameter, starts a new buffer and drops any earlier one. Mode 1 closes the
    // current subpolygon through finishStroke. Mode 2 also leaves polygon mode. Modes 1 and 2
    // outside polygon mode change nothing. The buffer is drawn later by EP or FP.
    case code('P', 'M'): {
        int n = params(1);
        int mode = n ? static_cast<int>(v[0]) : 0;
        if (mode == 0) {
            finishStroke();
            polygon_.clear();
            polygonMode_ = true;
            polygonEmitted_ = false;
        } else if (polygonMode_) {
            finishStroke();
            if (mode == 2)
                polygonMode_ = false;
        }
        break;
    }
    // The fill and edge parameters are read away. Only the first EP or FP after PM 2 draws the
    // buffer.
    case code('E', 'P'):
    case code('F', 'P'):
        params(2);
        emitPolygon();
        break;
    // SP with no parameter selects pen 0. The stroke is finished first, so a stroke never mixes
    // pens.
    case code('S', 'P'): {
        int n = params(1);
        finishStroke();
        pen_ = n ? static_cast<int>(std::clamp(v[0], 0.0, 32767.0)) : 0;
        break;
    }
    // A pen with all three channels gets a colour, red in the low byte: "PC1,255,0,0" stores
    // 0x0000FF. A pen with fewer values loses any colour set before.
    case code('P', 'C'): {
        int n = params(4);
        if (n >= 1) {
            int pen = static_cast<int>(std::clamp(v[0], 0.0, 32767.0));
            if (n >= 4) {
                auto ch = [&](double x) { return static_cast<uint32_t>(std::clamp(x, 0.0, 255.0)); };
                out_.penColors[pen] = ch(v[1]) | (ch(v[2]) << 8) | (ch(v[3]) << 16);
            } else {
                out_.penColors.erase(pen);
            }
        }
        break;
    }
    // Up to seven scaling values are kept; setScaling sorts out the count.
    case code('S', 'C'):
        setScaling(v, params(7));
        break;
    // IP without parameters puts P1 at the origin and P2 at the page corner. With two parameters
    // P1 moves and P2 keeps its offset: P1=(0,0), P2=(100,50), "IP10,10" gives P2=(110,60). Either
    // way the user scaling is recomputed against the new points.
    case code('I', 'P'): {
        int n = params(4);
        if (n == 0) {
            p1_ = {};
            p2_ = page_;
        } else if (n >= 2) {
            Point d{p2_.x - p1_.x, p2_.y - p1_.y};
            p1_ = {v[0], v[1]};
            p2_ = n >= 4 ? Point{v[2], v[3]} : Point{v[0] + d.x, v[1] + d.y};
        }
        updateScaling();
        break;
    }
    // A positive page size also resets P1 and P2 to it. The height defaults to the width.
    case code('P', 'S'): {
        int n = params(2);
        if (n >= 1 && v[0] > 0) {
            page_ = {v[0], n >= 2 && v[1] > 0 ? v[1] : v[0]};
            p1_ = {};
            p2_ = page_;
            updateScaling();
        }
        break;
    }
    // IN resets everything reset covers; its parameter is read away.
    case code('I', 'N'):
        params(1);
        reset();
        break;
    // Unlike IN, DF keeps the pen's place, P1/P2 and rotation. Leaving polygon mode here keeps the
    // buffer, and a later EP or FP can still draw it.
    case code('D', 'F'):
        finishStroke();
        absolute_ = true;
        scaled_ = false;
        updateScaling();
        labelTerminator_ = '\x03';
        terminatorPrinted_ = false;
        polygonMode_ = false;
        break;
    case code('L', 'B'):
        readLabel();
        break;
    case code('D', 'T'):
        readLabelTerminator();
        break;
    // A non-integer angle becomes -1, so "RO90.5" is tallied as skipped. The run is finished
    // first, so each stroke is converted under one rotation.
    case code('R', 'O'): {
        // The plot turned counter-clockwise about the origin; the import
        // moves each piece to its own origin afterwards, so turning the
        // points is all it takes.
        int n = params(1);
        int degrees = n ? static_cast<int>(v[0]) : 0;
        if (n && v[0] != degrees)
            degrees = -1;
        if (degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270) {
            finishStroke();
            rotation_ = degrees;
        } else {
            skip("RO");
        }
        break;
    }
    // Only a complete four-value window is tallied; its parameters are read either way.
    case code('I', 'W'):
        // Clipping to the input window is not applied: the outline is kept whole.
        if (params(4) == 4)
            skip("IW");
        break;
    // SM carries one symbol character. It is consumed so a letter symbol does not start a command.
    case code('S', 'M'):
        if (p_ < end_ && *p_ != ';')
            ++p_;
        break;
    // The comment text is stepped over whole.
    case code('C', 'O'):
    case code('W', 'D'):
        skipQuotedOrToTerminator();
        break;
    // Numbers and quoted strings may alternate. Anything else ends the instruction.
    case code('B', 'P'): {
        // Begin plot: numbered options, some with quoted strings.
        for (;;) {
            double x;
            if (nextNumber(x))
                continue;
            while (p_ < end_ && isSeparator(*p_))
                ++p_;
            if (p_ < end_ && *p_ == '"') {
                skipQuotedOrToTerminator();
                continue;
            }
            break;
        }
        break;
    }
    // An unknown mnemonic is tallied under its own two letters and is not counted as a command.
    default:
        if (isQuietCommand(c)) {
            params(0);
            break;
        }
        --out_.commandCount;
        {
            const char name[3] = {a, b, '\0'};
            skip(name);
        }
        // Parameters of commands we do not draw are stepped over like any
        // other numbers so their digits cannot start a command.
        params(0);
        return false;
    }
    return true;
}

}  // namespace plaquet::vec
