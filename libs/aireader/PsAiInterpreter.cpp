// AI PostScript bodies. Each operator line carries exactly its operands, so the
// operand stack is cleared after every operator; operators we do not know
// are ignored with their operands.
#include "libs/aireader/PsAiInterpreter.h"

#include "libs/aireader/AiPathBuilder.h"
#include "libs/aireader/PsTokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace plaquet::ai {

namespace {

// A DSC comment at the start of a line.
size_t findLineComment(std::string_view data, std::string_view comment, size_t from = 0) {
    for (size_t at = data.find(comment, from); at != std::string_view::npos;
         at = data.find(comment, at + 1)) {
        if (at == 0 || data[at - 1] == '\n' || data[at - 1] == '\r')
            return at;
    }
    return std::string_view::npos;
}

size_t afterLine(std::string_view data, size_t at) {
    size_t eol = data.find_first_of("\r\n", at);
    return eol == std::string_view::npos ? data.size() : eol + 1;
}

// "%%BeginData: 1234 Hex Bytes" / "%%BeginBinary: 1234": the byte count.
size_t dataByteCount(std::string_view comment) {
    size_t colon = comment.find(':');
    if (colon == std::string_view::npos)
        return 0;
    size_t i = colon + 1;
    while (i < comment.size() && comment[i] == ' ')
        ++i;
    size_t n = 0;
    std::from_chars(comment.data() + i, comment.data() + comment.size(), n);
    return n;
}

}  // namespace

size_t psAiBodyStart(std::string_view data) {
    size_t at = findLineComment(data, "%%EndSetup");
    if (at == std::string_view::npos)
        at = findLineComment(data, "%%EndProlog");
    return at == std::string_view::npos ? 0 : afterLine(data, at);
}

AiPathList PsAiInterpreter::run(std::string_view data) {
    skipped_.clear();
    fills_ = strokes_ = 0;
    truncated_ = false;
    AiPathBuilder path;
    bool clipping = false; // W marked the path under construction as a clipping path
    uint32_t fill = 0, stroke = 0;
    std::vector<double> nums;  // numbers on the stack; strings and names count as NaN
    PsTokenizer tok(data);
    tok.seek(psAiBodyStart(data));

    auto arg = [&](size_t fromTop) { return fromTop < nums.size() ? nums[nums.size() - 1 - fromTop] : NAN; };
    auto have = [&](size_t n) {
        if (nums.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!std::isfinite(arg(i)))
                return false;
        return true;
    };

    for (;;) {
        if (path.full()) {
            truncated_ = true;
            break;
        }
        PsToken t = tok.next();
        if (t.kind == PsToken::End)
            break;
        switch (t.kind) {
        case PsToken::Number:
            if (nums.size() > 4096)
                nums.clear();
            nums.push_back(t.number);
            continue;
        case PsToken::String:
        case PsToken::Name:
            nums.push_back(NAN);
            continue;
        case PsToken::Comment:
            if (t.text.starts_with("%%Trailer") || t.text.starts_with("%%EOF"))
                return std::move(path.paths());
            if (t.text.starts_with("%%BeginData:") || t.text.starts_with("%%BeginBinary:")) {
                // Raw bytes follow the comment's line; the count says how many.
                size_t bytes = dataByteCount(t.text);
                size_t from = afterLine(data, tok.offset());
                size_t end = findLineComment(data, t.text.starts_with("%%BeginData:") ? "%%EndData" : "%%EndBinary", from);
                tok.seek(end != std::string_view::npos ? end : from + bytes);
            } else if (t.text.starts_with("%AI5_Begin_NonPrinting")) {
                size_t end = findLineComment(data, "%AI5_End_NonPrinting", tok.offset());
                tok.seek(end == std::string_view::npos ? data.size() : afterLine(data, end));
            }
            continue;
        case PsToken::ProcOpen: {
            // Procedures are not drawn where they stand: skip to the matching brace.
            int depth = 1;
            while (depth > 0) {
                PsToken u = tok.next();
                if (u.kind == PsToken::End)
                    break;
                depth += u.kind == PsToken::ProcOpen ? 1 : u.kind == PsToken::ProcClose ? -1 : 0;
            }
            nums.push_back(NAN);
            continue;
        }
        case PsToken::Operator:
            break;
        default:
            nums.push_back(NAN);
            continue;
        }

        std::string_view op = t.text;
        // Version 9 and later write the path operators as mo, li, cv and cp
        // (procedures of their prolog over moveto, lineto, curveto and
        // closepath), with the same operands.
        if ((op == "m" || op == "mo") && have(2)) {
            path.moveTo(arg(1), arg(0));
        } else if ((op == "l" || op == "L" || op == "li") && have(2)) {
            path.lineTo(arg(1), arg(0));
        } else if (op == "cp") {
            path.closePath();
        } else if (op == "np") {
            path.discard();
        } else if (op == "clp" || op == "eoclp" || op == "clip" || op == "eoclip") {
            // Clipping paths (the artboard's, a mask's) limit what is seen;
            // they outline nothing to cut.
            if (path.hasCurrentPoint())
                ++skipped_["clipping paths"];
            path.discard();
            clipping = false;
        } else if (op == "W") {
            clipping = true;
        } else if (op == "ef") {
            ++fills_;
            path.paint(fill, true, true);
        } else if ((op == "c" || op == "C" || op == "cv") && have(6)) {
            path.curveTo(arg(5), arg(4), arg(3), arg(2), arg(1), arg(0));
        } else if ((op == "v" || op == "V") && have(4)) {
            path.curveTo(path.currentX(), path.currentY(), arg(3), arg(2), arg(1), arg(0));
        } else if ((op == "y" || op == "Y") && have(4)) {
            path.curveTo(arg(3), arg(2), arg(1), arg(0), arg(1), arg(0));
        } else if (op == "F" || op == "f") {
            ++fills_;
            path.paint(fill, true, op == "f");
            clipping = false;
        } else if (op == "S" || op == "s") {
            ++strokes_;
            path.paint(stroke, false, op == "s");
            clipping = false;
        } else if (op == "B" || op == "b") {
            ++fills_;
            ++strokes_;
            path.paint(stroke, true, op == "b");
            clipping = false;
        } else if (op == "N" || op == "n" || op == "H" || op == "h") {
            if (path.hasCurrentPoint())
                ++skipped_[clipping ? "clipping paths" : "unpainted paths"];
            path.discard();
            clipping = false;
        } else if ((op == "g" || op == "G") && have(1)) {
            (op == "g" ? fill : stroke) = grayColor(arg(0));
        } else if ((op == "k" || op == "K") && have(4)) {
            (op == "k" ? fill : stroke) = cmykColor(arg(3), arg(2), arg(1), arg(0));
        } else if ((op == "x" || op == "X") && nums.size() >= 6) {
            // c m y k (name) tint x: tint 0 is the full colour, 1 is white.
            double tint = std::isfinite(arg(0)) ? std::clamp(arg(0), 0.0, 1.0) : 0;
            double s = 1 - tint;
            (op == "x" ? fill : stroke) = cmykColor(arg(5) * s, arg(4) * s, arg(3) * s, arg(2) * s);
        } else if ((op == "Xa" || op == "XA") && have(3)) {
            (op == "Xa" ? fill : stroke) = rgbColor(arg(2), arg(1), arg(0));
        } else if (op == "To") {
            // Text objects hold no outlines of their own: skip to their end.
            ++skipped_["text"];
            for (PsToken u = tok.next(); u.kind != PsToken::End; u = tok.next())
                if (u.kind == PsToken::Operator && u.text == "TO")
                    break;
        } else if (op == "XI" || op == "XG" || op == "XF") {
            ++skipped_["images"];
        }
        nums.clear();
    }
    return std::move(path.paths());
}

}  // namespace plaquet::ai
