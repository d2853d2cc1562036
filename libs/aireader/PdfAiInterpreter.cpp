// PDF content streams to AI path records.
#include "libs/aireader/PdfAiInterpreter.h"

#include "libs/aireader/AiPathBuilder.h"
#include "libs/aireader/PsTokenizer.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace plaquet::ai {

namespace {

// Decoded content is collected against one budget for the whole file, checked
// as each piece of decoded data arrives: a small compressed stream (or one
// stream listed many times) is refused once the budget is spent, never
// decoded whole first. Once spent, nothing more is taken, even when the PDF
// library catches the error and goes on with the next stream.
// Without `out`, the data is only counted against the budget.
class LimitedBuffer : public Pipeline {
public:
    // budgetLeft is a reference: every LimitedBuffer of one run draws on the same counter, which
    // run() owns.
    LimitedBuffer(std::string* out, size_t& budgetLeft)
        : Pipeline("content", nullptr), out_(out), left_(budgetLeft) {}
    void write(unsigned char const* data, size_t len) override {
        // Zeroing the remainder before throwing means that even if the PDF library catches this
        // exception, any later non-empty write throws again.
        if (len > left_) {
            left_ = 0;
            spent_ = true;
            throw PdfAiInterpreter::BudgetExceeded();
        }
        left_ -= len;
        // A sink without `out` only counts bytes and keeps none of them.
        if (out_)
            out_->append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    // Reaching zero exactly also counts as spent, even though no write overflowed.
    bool spent() const { return spent_ || left_ == 0; }

private:
    std::string* out_;
    size_t& left_;
    bool spent_ = false;
};

// Pipes one stream's decoded data into `sink`; false when it cannot be decoded.
// Throws BudgetExceeded when the file's budget ran out on the way.
bool pipeDecoded(QPDFObjectHandle stream, LimitedBuffer& sink) {
    bool attempted = false;
    // Decodes with generalized filters and warnings suppressed. `ok` is false when the stream
    // cannot be decoded at that level.
    bool ok = stream.pipeStreamData(&sink, &attempted, 0, qpdf_dl_generalized, true);
    // This check catches an overrun even when the library swallowed the exception thrown from
    // write().
    if (sink.spent())
        throw PdfAiInterpreter::BudgetExceeded();
    return ok;
}

// The PDF library decodes an object stream whole, in its own memory, the
// first time an object inside it is needed, out of reach of the budget. So
// every object stream the cross-reference names is first decoded here into
// a counter, piece by piece, against the file's budget: one that decodes to
// more is refused before the library holds it.
void measureObjectStreams(QPDF& pdf, size_t& budgetLeft) {
    // Cross-reference entries of type 2 are objects kept inside an object stream. The set keeps
    // each stream once, however many objects name it.
    std::set<int> streams;
    for (const auto& [id, entry] : pdf.getXRefTable())
        if (entry.getType() == 2)
            streams.insert(entry.getObjStreamNumber());
    for (int number : streams) {
        QPDFObjectHandle stream = pdf.getObjectByID(number, 0);
        if (!stream.isStream())
            continue;
        // A new counter is made for each stream, but all of them spend the one budget.
        LimitedBuffer counter(nullptr, budgetLeft);
        pipeDecoded(stream, counter);
    }
}

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // this x m: apply this first, then m (PDF row-vector convention).
    Matrix then(const Matrix& m) const {
        // For example, translating by e=10 and then scaling by a=d=2 gives e=20: the translation
        // is scaled along with everything else.
        return {a * m.a + b * m.c,       a * m.b + b * m.d,       c * m.a + d * m.c,
                c * m.b + d * m.d,       e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        // Row-vector form: x' = a·x + c·y + e and y' = b·x + d·y + f.
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
};

// How a colour space takes its operands.
enum class Space { Gray, Rgb, Cmyk, Tint, Other };

// The whole state is copied by q and by form calls, and restored by Q and on leaving a form.
struct GState {
    Matrix ctm;
    uint32_t stroke = 0, fill = 0;
    Space strokeSpace = Space::Gray, fillSpace = Space::Gray;
};

struct Operand {
    bool isNumber = false;
    double number = 0;
    std::string_view name;  // for names
};

// Walks content tokens, keeping an operand stack and a graphics state. Each operator consumes the
// stack, feeding geometry to the shared builder and counting skipped items in the caller's map.
class ContentRun {
public:
    ContentRun(AiPathBuilder& path, std::map<std::string, int>& skipped, size_t& budgetLeft)
        : path_(path), skipped_(skipped), budgetLeft_(budgetLeft) {}

    void interpret(const std::string& content, QPDFObjectHandle resources, int depth);
    bool truncated = false;

private:
    Space resolveSpace(std::string_view name, QPDFObjectHandle& resources);
    uint32_t colorFrom(Space space, size_t first);
    void doXObject(std::string_view name, QPDFObjectHandle& resources, int depth);
    // Maps user-space operands into page space through the current transformation matrix.
    void point(double x, double y, double& ox, double& oy) const { gs_.ctm.apply(x, y, ox, oy); }

    AiPathBuilder& path_;
    std::map<std::string, int>& skipped_;
    size_t& budgetLeft_;
    GState gs_;
    std::vector<GState> stack_;
    std::vector<Operand> ops_;
    // Forms now being interpreted. A form that calls itself, directly or indirectly, is refused
    // instead of recursing.
    std::set<QPDFObjGen> activeForms_;
    // One is taken per operator. At zero the run stops and is marked truncated.
    size_t operatorBudget_ = 50'000'000;
};

Space spaceOfName(std::string_view n) {
    if (n == "DeviceGray" || n == "G" || n == "CalGray")
        return Space::Gray;
    if (n == "DeviceRGB" || n == "RGB" || n == "CalRGB")
        return Space::Rgb;
    if (n == "DeviceCMYK" || n == "CMYK")
        return Space::Cmyk;
    return Space::Other;
}

// Device names resolve directly. Any other name is looked up in the resources' /ColorSpace
// dictionary, then classified by its family or its ICC component count.
Space ContentRun::resolveSpace(std::string_view name, QPDFObjectHandle& resources) {
    Space s = spaceOfName(name);
    if (s != Space::Other || !resources.isDictionary())
        return s;
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary())
        return Space::Other;
    // Resource keys carry the leading slash, and operand names do not.
    QPDFObjectHandle cs = spaces.getKey("/" + std::string(name));
    if (cs.isName())
        return spaceOfName(cs.getName().substr(1));
    if (!cs.isArray() || cs.getArrayNItems() < 1 || !cs.getArrayItem(0).isName())
        return Space::Other;
    std::string family = cs.getArrayItem(0).getName();
    if (family == "/ICCBased" && cs.getArrayNItems() >= 2 && cs.getArrayItem(1).isStream()) {
        QPDFObjectHandle n = cs.getArrayItem(1).getDict().getKey("/N");
        int comps = n.isNumber() ? static_cast<int>(n.getNumericValue()) : 0;
        // The /N entry gives the component count: 1 is gray, 3 RGB and 4 CMYK, and anything else
        // is Other.
        return comps == 1 ? Space::Gray : comps == 3 ? Space::Rgb : comps == 4 ? Space::Cmyk : Space::Other;
    }
    if (family == "/Separation" || family == "/DeviceN")
        return Space::Tint;
    if (family == "/CalRGB" || family == "/Lab")
        return Space::Rgb;
    if (family == "/CalGray")
        return Space::Gray;
    return Space::Other;
}

// Colour from the numeric operands from index `first` on; the count decides
// when the space is not a plain device space.
uint32_t ContentRun::colorFrom(Space space, size_t first) {
    std::vector<double> v;
    // Non-numeric operands, such as a pattern name given to scn, are skipped.
    for (size_t i = first; i < ops_.size(); ++i)
        if (ops_[i].isNumber)
            v.push_back(ops_[i].number);
    if (space == Space::Tint) {
        double t = 0;
        for (double x : v)
            t = std::max(t, x);
        // The largest tint decides. A tint of 0.25 gives gray 0.75, which becomes channel 191.
        return grayColor(1 - t);  // a spot colour darkens as its tint grows
    }
    // For an Other space the count chooses: 1 number means gray, 3 RGB and 4 or more CMYK. Too few
    // numbers give 0.
    if ((space == Space::Gray || v.size() == 1) && v.size() >= 1)
        return grayColor(v[0]);
    if ((space == Space::Rgb || v.size() == 3) && v.size() >= 3)
        return rgbColor(v[0], v[1], v[2]);
    if (v.size() >= 4)
        return cmykColor(v[0], v[1], v[2], v[3]);
    return 0;
}

void ContentRun::doXObject(std::string_view name, QPDFObjectHandle& resources, int depth) {
    if (!resources.isDictionary())
        return;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary())
        return;
    QPDFObjectHandle x = xobjects.getKey("/" + std::string(name));
    if (!x.isStream())
        return;
    QPDFObjectHandle dict = x.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    // Every XObject that is not a form is counted as an image.
    if (!subtype.isName() || subtype.getName() != "/Form") {
        ++skipped_["images"];
        return;
    }
    QPDFObjGen id = x.getObjGen();
    // The limit of 16 levels and the active set both stop runaway nesting, and both are counted
    // under one label.
    if (depth >= 16 || activeForms_.count(id)) {
        ++skipped_["forms nested too deep"];
        return;
    }
    std::string content;
    // Form content is decoded against the same file-wide budget as the page.
    LimitedBuffer sink(&content, budgetLeft_);
    if (!pipeDecoded(x, sink)) {
        ++skipped_["undecodable forms"];
        return;
    }
    GState saved = gs_;
    size_t savedStack = stack_.size();
    QPDFObjectHandle m = dict.getKey("/Matrix");
    if (m.isArray() && m.getArrayNItems() == 6) {
        double v[6];
        for (int i = 0; i < 6; ++i) {
            QPDFObjectHandle item = m.getArrayItem(i);
            // A missing or non-numeric entry falls back to its identity value.
            v[i] = item.isNumber() ? item.getNumericValue() : (i == 0 || i == 3 ? 1 : 0);
        }
        // The form matrix is applied before the current CTM.
        gs_.ctm = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}.then(gs_.ctm);
    }
    QPDFObjectHandle formResources = dict.getKey("/Resources");
    activeForms_.insert(id);
    std::vector<Operand> savedOps;
    // The form starts with an empty operand stack, and the caller's operands come back afterwards.
    savedOps.swap(ops_);
    interpret(content, formResources.isDictionary() ? formResources : resources, depth + 1);
    ops_.swap(savedOps);
    activeForms_.erase(id);
    // Cutting the stack back to its size before the form keeps a q left unbalanced inside the form
    // from leaking out.
    stack_.resize(std::min(stack_.size(), savedStack));
    gs_ = saved;
}

void ContentRun::interpret(const std::string& content, QPDFObjectHandle resources, int depth) {
    PsTokenizer tok(content);
    // num(0) is the top operand. It is NaN when missing or not a number.
    auto num = [&](size_t fromTop) {
        return fromTop < ops_.size() && ops_[ops_.size() - 1 - fromTop].isNumber
                   ? ops_[ops_.size() - 1 - fromTop].number
                   : NAN;
    };
    // True only when the top n operands are all finite numbers.
    auto have = [&](size_t n) {
        if (ops_.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!std::isfinite(num(i)))
                return false;
        return true;
    };
    for (;;) {
        // This is checked before every token, so both limits stop the whole run, nested forms
        // included.
        if (path_.full() || operatorBudget_ == 0) {
            truncated = true;
            return;
        }
        PsToken t = tok.next();
        if (t.kind == PsToken::End)
            return;
        if (t.kind == PsToken::Number) {
            // A long run of numbers with no operator is dropped at 4096, which keeps the stack
            // bounded.
            if (ops_.size() > 4096)
                ops_.clear();
            ops_.push_back({true, t.number, {}});
            continue;
        }
        if (t.kind == PsToken::Name) {
            ops_.push_back({false, 0, t.text});
            continue;
        }
        if (t.kind == PsToken::Comment)
            continue;
        // Other token kinds still fill a slot, as non-numbers, so have() fails when it counts past
        // them.
        if (t.kind != PsToken::Operator) {
            ops_.push_back({});
            continue;
        }
        --operatorBudget_;
        std::string_view op = t.text;
        double x, y, x2, y2, x3, y3;
        if (op == "m" && have(2)) {
            // The operands read x then y, so x is num(1) and y is num(0).
            point(num(1), num(0), x, y);
            path_.moveTo(x, y);
        } else if (op == "l" && have(2)) {
            point(num(1), num(0), x, y);
            path_.lineTo(x, y);
        } else if (op == "c" && have(6)) {
            point(num(5), num(4), x, y);
            point(num(3), num(2), x2, y2);
            point(num(1), num(0), x3, y3);
            path_.curveTo(x, y, x2, y2, x3, y3);
        } else if (op == "v" && have(4)) {
            point(num(3), num(2), x2, y2);
            point(num(1), num(0), x3, y3);
            // The builder's current point is already in page space, so it goes in untransformed as
            // the first control point.
            path_.curveTo(path_.currentX(), path_.currentY(), x2, y2, x3, y3);
        } else if (op == "y" && have(4)) {
            point(num(3), num(2), x, y);
            point(num(1), num(0), x3, y3);
            // For y, the second control point is the end point.
            path_.curveTo(x, y, x3, y3, x3, y3);
        } else if (op == "h") {
            path_.closePath();
        } else if (op == "re" && have(4)) {
            double rx = num(3), ry = num(2), w = num(1), h = num(0);
            point(rx, ry, x, y);
            path_.moveTo(x, y);
            point(rx + w, ry, x, y);
            path_.lineTo(x, y);
            point(rx + w, ry + h, x, y);
            path_.lineTo(x, y);
            point(rx, ry + h, x, y);
            path_.lineTo(x, y);
            path_.closePath();
        } else if (op == "S" || op == "s") {
            // s closes the last subpath before painting it.
            path_.paint(gs_.stroke, false, op == "s");
        } else if (op == "f" || op == "F" || op == "f*") {
            path_.paint(gs_.fill, true, true);
        } else if (op == "B" || op == "B*" || op == "b" || op == "b*") {
            // These painting operators use the stroke colour.
            path_.paint(gs_.stroke, true, true);
        } else if (op == "n") {
            path_.discard();  // clipping paths end here
        } else if (op == "q") {
            // A q beyond 256 levels is ignored, so its matching Q restores an outer saved state.
            if (stack_.size() < 256)
                stack_.push_back(gs_);
        } else if (op == "Q") {
            if (!stack_.empty()) {
                gs_ = stack_.back();
                stack_.pop_back();
            }
        } else if (op == "cm" && have(6)) {
            // Operands a to f are taken in order, and the matrix is applied before the current
            // CTM.
            Matrix m{num(5), num(4), num(3), num(2), num(1), num(0)};
            gs_.ctm = m.then(gs_.ctm);
        } else if (op == "G" && have(1)) {
            gs_.stroke = grayColor(num(0)), gs_.strokeSpace = Space::Gray;
        } else if (op == "g" && have(1)) {
            gs_.fill = grayColor(num(0)), gs_.fillSpace = Space::Gray;
        } else if (op == "RG" && have(3)) {
            gs_.stroke = rgbColor(num(2), num(1), num(0)), gs_.strokeSpace = Space::Rgb;
        } else if (op == "rg" && have(3)) {
            gs_.fill = rgbColor(num(2), num(1), num(0)), gs_.fillSpace = Space::Rgb;
        } else if (op == "K" && have(4)) {
            gs_.stroke = cmykColor(num(3), num(2), num(1), num(0)), gs_.strokeSpace = Space::Cmyk;
        } else if (op == "k" && have(4)) {
            gs_.fill = cmykColor(num(3), num(2), num(1), num(0)), gs_.fillSpace = Space::Cmyk;
        } else if ((op == "CS" || op == "cs") && !ops_.empty() && !ops_.back().isNumber) {
            // Setting a space also resets that colour to 0, until SC or sc gives numbers.
            Space s = resolveSpace(ops_.back().name, resources);
            (op == "CS" ? gs_.strokeSpace : gs_.fillSpace) = s;
            (op == "CS" ? gs_.stroke : gs_.fill) = s == Space::Cmyk || s == Space::Tint ? 0 : 0;
        } else if (op == "SC" || op == "SCN") {
            // SC and SCN use every number on the stack, whatever their count.
            gs_.stroke = colorFrom(gs_.strokeSpace, 0);
        } else if (op == "sc" || op == "scn") {
            gs_.fill = colorFrom(gs_.fillSpace, 0);
        } else if (op == "Do" && !ops_.empty() && !ops_.back().isNumber) {
            std::string_view name = ops_.back().name;
            // Operands are cleared before the form runs. doXObject also swaps them away for the
            // form's duration.
            ops_.clear();
            doXObject(name, resources, depth);
        } else if (op == "BT") {
            // Everything up to ET is skipped uninterpreted, so paths inside text objects never
            // reach the builder.
            ++skipped_["text"];
            for (PsToken u = tok.next(); u.kind != PsToken::End; u = tok.next())
                if (u.kind == PsToken::Operator && u.text == "ET")
                    break;
        } else if (op == "ID") {
            // Inline image data: binary up to "EI" standing alone.
            ++skipped_["images"];
            std::string_view data = tok.data();
            // The search starts one byte past the ID operator, the whitespace after it.
            size_t at = tok.offset() + 1;
            for (;;) {
                at = data.find("EI", at);
                if (at == std::string_view::npos) {
                    at = data.size();
                    break;
                }
                auto white = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
                // EI counts only with whitespace before it and whitespace or the data's end after
                // it, so an "EI" inside the binary data does not end the image.
                if (white(data[at - 1]) && (at + 2 >= data.size() || white(data[at + 2])))
                    break;
                ++at;
            }
            // With no EI found, the seek goes past the end, and the next token is End.
            tok.seek(at + 2);
        } else if (op == "sh") {
            ++skipped_["shadings"];
        }
        // Operands are cleared after every operator, known or not, so leftovers never reach the
        // next operator.
        ops_.clear();
    }
}

}  // namespace

// The steps run in order: reset the state, load the PDF, charge object streams to the budget, take
// the first page, join its decoded content streams, then interpret them. Load failures propagate
// to the caller as exceptions.
AiPathList PdfAiInterpreter::run(std::string_view pdfBytes, const std::string& description) {
    skipped_.clear();
    truncated_ = false;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(description.c_str(), pdfBytes.data(), pdfBytes.size());
    size_t budgetLeft = kDecodeBudget;
    // This must come before any page access, since the page objects themselves may sit inside
    // object streams.
    measureObjectStreams(pdf, budgetLeft);  // what they hold stays in memory: it counts
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty())
        throw std::runtime_error("the PDF has no page");
    // Only the first page is read. The others are only counted.
    if (pages.size() > 1)
        skipped_["pages after the first"] = static_cast<int>(pages.size() - 1);
    // The page's content streams one by one into our own buffer: the PDF
    // library's own way of joining them decodes all of them in memory first.
    std::string content;
    LimitedBuffer sink(&content, budgetLeft);
    for (QPDFObjectHandle stream : pages[0].getPageContents()) {
        if (!pipeDecoded(stream, sink))
            ++skipped_["undecodable content streams"];
        // A newline between streams keeps the last token of one from joining the first of the
        // next.
        content += '\n';
    }
    AiPathBuilder path;
    ContentRun run(path, skipped_, budgetLeft);
    run.interpret(content, pages[0].getAttribute("/Resources", false), 0);
    truncated_ = run.truncated;
    // The records are moved out of the builder, which goes away when run() returns.
    return std::move(path.paths());
}

}  // namespace plaquet::ai
