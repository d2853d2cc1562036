// The size-mark editor's decisions (see SizeMarkEditor.h).
#include "sizemarks/core/SizeMarkEditor.h"

#include "libs/pieceproc/PieceProc.h"
#include "model/RingOperations.h"
#include "platform/TextCodec.h"
#include "sizemarks/core/ToothCodeLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plaquet {

// A function-local static, so one session is created on the first call and then shared by every
// editor. The library, the tool and the other sizes therefore carry over from one editor to the
// next.
SizeMarkSession& sizeMarkSession() {
    static SizeMarkSession session;
    return session;
}

// Example: "12.5" loses ".5" at index 2, which sets half, and leaves "12", so the number is 12.
// "S-10" keeps only its digits, "10", so the number is 10. Only the first marker found is removed,
// because the loop breaks after it.
SizeNumber sizeNumberOf(std::string_view sizeText) {
    SizeNumber r;
    std::string text(sizeText);
    for (const char* half : {".5", "_5"}) {
        // The search starts at index 1, so a marker that is the first character is never removed.
        // For ".5", the '5' stays a digit and the number becomes 5.
        size_t at = text.size() > 1 ? text.find(half, 1) : std::string::npos;
        if (at != std::string::npos) {
            text.erase(at, 2);
            r.half = true;
            break;
        }
    }
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    // More than nine digits leaves no number, because nine digits always fit in an int for
    // std::stoi.
    if (!digits.empty() && digits.size() <= 9)
        r.number = std::stoi(digits);
    return r;
}

// The length is measured with strlen on the buffer after storing, so it matches what
// storeNarrowField actually kept, not the length of the narrow string.
toothcode::ToothParams toothParams(const SizeLibEntry& entry, std::string_view patternUtf8) {
    toothcode::ToothParams p;
    p.inward = entry.inward ? 1 : 0;
    std::string narrow = utf8ToNarrow(patternUtf8);
    size_t n = storeNarrowField(narrow, p.pattern, sizeof p.pattern);
    p.patternLength = static_cast<int32_t>(std::strlen(p.pattern));
    (void)n;
    p.width = entry.width;
    p.height = entry.height;
    p.spacing = entry.spacing;
    p.halfSpacing = entry.halfSpacing;
    return p;
}

namespace {

// An edited copy takes precedence over the drawing's source piece.
PieceNode openingCopy(const DrawingRecord& drawing, size_t piece) {
    if (const MergedCopy* m = drawing.mergedCopyOf(piece))
        return m->copy;
    return drawing.pieces[piece];
}

// Bounds are taken on a copy, so the caller's piece is not passed to pieceBounds. An empty piece
// counts as 1 × 1. Each extent is the larger of the max and the span: minX 5, maxX 25 gives 25;
// minX −5, maxX 20 gives 25.
std::pair<double, double> sizeOf(const PieceNode& piece) {
    PieceNode copy = piece;
    Bounds b = pieceBounds(copy);
    if (b.empty)
        return {1, 1};
    return {std::max(b.maxX, b.maxX - b.minX), std::max(b.maxY, b.maxY - b.minY)};
}

// Straight-line distance between the ends, whatever the segment kind.
double segLength(const SegmentNode& s) {
    return std::hypot(s.x1() - s.x0(), s.y1() - s.y0());
}

// Twice the shoelace area over the segments' own ends; only its sign is used, to tell the winding
// direction.
double signedArea(const ContourNode& c) {
    double a = 0;
    for (const SegmentNode& s : c.segments)
        a += s.x0() * s.y1() - s.x1() * s.y0();
    return a;
}

// Reverses the segment order and swaps each segment's ends, so a walk runs the opposite way round;
// the segment kinds are left as they are.
void reverse(ContourNode& c) {
    std::reverse(c.segments.begin(), c.segments.end());
    for (SegmentNode& s : c.segments) {
        double x0 = s.x0(), y0 = s.y0();
        s.setStart(s.x1(), s.y1());
        s.setEnd(x0, y0);
    }
}

} // namespace

// The view gets its own copy, and its size comes from that copy. Opening an edited copy marks the
// view modified, so storeResult keeps the copy unless the source is restored.
SizeMarkEditor::SizeMarkEditor(DrawingRecord& drawing, size_t piece)
    : mDrawing(drawing), mPiece(piece) {
    PieceNode copy = openingCopy(drawing, piece);
    auto [w, h] = sizeOf(copy);
    mView = std::make_unique<SizeMarkView>(std::move(copy), w, h);
    if (drawing.mergedCopyOf(piece))
        mView->setModified(true);
}

void SizeMarkEditor::restoreSource() {
    mView->restore(mDrawing.pieces[mPiece]);
}

// Indices equal to the current piece, or past the end of counts, are skipped. counts is indexed
// like pieces.
std::vector<size_t> SizeMarkEditor::sizesWithoutPattern(const SizeLibrary& library,
                                                         const std::vector<size_t>& others) const {
    std::vector<size_t> missing;
    for (size_t i : others) {
        if (i == mPiece || i >= mDrawing.counts.size())
            continue;
        std::string size = narrowToUtf8(mDrawing.counts[i].sizeText());
        if (library.patternForSize(size).empty())
            missing.push_back(i);
    }
    return missing;
}

// There are four outcomes. With an edited copy that is still modified, its layers are replaced.
// With an edited copy that is no longer modified, which only happens after restoreSource, the copy
// is erased. With no copy and no change, nothing happens. With no copy and a change, a new copy is
// appended.
SizeMarkEditor::Stored SizeMarkEditor::storeResult() {
    auto it = std::find_if(mDrawing.mergedCopies.begin(), mDrawing.mergedCopies.end(),
                           [&](const MergedCopy& m) { return m.sourceIndex == mPiece; });
    bool modified = mView->modified();
    if (it != mDrawing.mergedCopies.end()) {
        if (modified) {
            it->copy.layers = mView->piece().layers;
            return Stored::Replaced;
        }
        mDrawing.mergedCopies.erase(it);
        return Stored::Removed;
    }
    if (!modified)
        return Stored::Unchanged;
    mDrawing.mergedCopies.push_back({mPiece, mView->piece()});
    return Stored::Added;
}

// Contours are flattened with kLayoutFlattenStep, so curves are measured by their flattened
// points. Empty contours are skipped, and a piece with none gives nullopt. Example: a 100 × 40 box
// scores 140 and beats a 120 × 10 box at 130. The strict > keeps the first contour on ties.
std::optional<ContourRef> SizeMarkEditor::outlineOf(const PieceNode& piece) {
    std::optional<ContourRef> best;
    double bestSize = -1;
    for (size_t li = 0; li < piece.layers.size(); ++li)
        for (size_t ci = 0; ci < piece.layers[li].contours.size(); ++ci) {
            const ContourNode& c = piece.layers[li].contours[ci];
            if (c.segments.empty())
                continue;
            ContourNode flat = c;
            flattenContour(flat, kLayoutFlattenStep);
            Bounds b;
            for (const SegmentNode& s : flat.segments) {
                b.add(s.x0(), s.y0());
                b.add(s.x1(), s.y1());
            }
            double size = (b.maxX - b.minX) + (b.maxY - b.minY);
            if (size > bestSize) {
                bestSize = size;
                best = ContourRef{li, ci};
            }
        }
    return best;
}

// Example: starts (0,50), (0.5,10) and (2,0) give minX 0. (2,0) is more than 1.0 away, so (0.5,10)
// wins on the lower y. An empty contour gives 0.
size_t SizeMarkEditor::startNode(const ContourNode& c) {
    if (c.segments.empty())
        return 0;
    double minX = c.segments.front().x0();
    for (const SegmentNode& s : c.segments)
        minX = std::min(minX, s.x0());
    size_t best = 0;
    bool found = false;
    for (size_t i = 0; i < c.segments.size(); ++i) {
        const SegmentNode& s = c.segments[i];
        if (s.x0() - minX > 1.0)
            continue;
        if (!found || s.y0() < c.segments[best].y0()) {
            best = i;
            found = true;
        }
    }
    return best;
}

// The walk starts at the segment from startNode and goes in stored order. A zero or NaN perimeter
// gives −1. Example: a 10 × 10 square starting at a corner has perimeter 40, so the end of the
// second segment lies at 20/40 = 0.5.
double SizeMarkEditor::fractionAt(const ContourNode& c, double x, double y) {
    size_t n = c.segments.size();
    if (n == 0)
        return -1;
    double perimeter = 0;
    for (const SegmentNode& s : c.segments)
        perimeter += segLength(s);
    if (!(perimeter > 0))
        return -1;
    size_t start = startNode(c);
    double walked = 0;
    for (size_t k = 0; k < n; ++k) {
        const SegmentNode& s = c.segments[(start + k) % n];
        double len = segLength(s);
        // Node ends are matched first, within a Manhattan distance of 1.0, so a point at a corner
        // maps to that node exactly instead of to whichever segment's tolerance it falls into
        // first.
        if (std::abs(x - s.x1()) + std::abs(y - s.y1()) < 1.0)
            return (walked + len) / perimeter;
        walked += len;
    }
    walked = 0;
    for (size_t k = 0; k < n; ++k) {
        const SegmentNode& s = c.segments[(start + k) % n];
        double len = segLength(s);
        double a = std::hypot(x - s.x0(), y - s.y0());
        double b = std::hypot(s.x1() - x, s.y1() - y);
        // The point counts as on the segment when the distances to both ends add up to at most the
        // length plus 0.2.
        if (a + b <= len + 0.2)
            return (walked + a) / perimeter;
        walked += len;
    }
    return -1;
}

// Example: perimeter 40 with four sides of 10, f = 0.3, gives a target of 12. The first side ends
// at 10, short of 12. The second ends at 20, so t = 0.2 and the point is 20% along it. An end
// within 0.1 of the target is returned exactly. An f past the end gives the last segment's end. An
// empty contour gives (0,0).
std::pair<double, double> SizeMarkEditor::pointAtFraction(const ContourNode& c, double f) {
    size_t n = c.segments.size();
    if (n == 0)
        return {0, 0};
    double perimeter = 0;
    for (const SegmentNode& s : c.segments)
        perimeter += segLength(s);
    double target = f * perimeter;
    size_t start = startNode(c);
    double walked = 0;
    for (size_t k = 0; k < n; ++k) {
        const SegmentNode& s = c.segments[(start + k) % n];
        double len = segLength(s);
        if (std::abs(walked + len - target) <= 0.1)
            return {s.x1(), s.y1()};
        if (walked + len > target) {
            double t = len > 0 ? (target - walked) / len : 0;
            return {s.x0() + t * (s.x1() - s.x0()), s.y0() + t * (s.y1() - s.y0())};
        }
        walked += len;
    }
    const SegmentNode& last = c.segments[(start + n - 1) % n];
    return {last.x1(), last.y1()};
}

// Returns 0 without changes when there are no anchors, no other sizes, no library entries, or no
// outline in the reference.
int SizeMarkEditor::transferMarks(const SizeLibrary& library, const std::vector<size_t>& others,
                                  const ToothCodeLibrary& teeth) {
    const SizeMarkView& view = *mView;
    if (view.anchors().empty() || others.empty() || library.entries.empty())
        return 0;
    std::optional<ContourRef> refOutline = outlineOf(view.reference());
    if (!refOutline)
        return 0;
    // Fractions are measured on the prepared reference outline, and each target outline is
    // prepared the same way, so both walks run over comparable segments.
    ContourNode reference = pieceproc::prepareForSizeMarks(
        view.reference().layers[refOutline->layer].contours[refOutline->contour]);
    bool refPositive = signedArea(reference) > 0;
    std::vector<double> fractions;
    // Measured on the graphic as it was opened: a piece turned in the editor
    // has its marks carried to the other sizes, which are not turned.
    for (const auto& [x, y] : view.referenceAnchors())
        fractions.push_back(fractionAt(reference, x, y));

    // The same chosen entry supplies the parameters for every size; only the pattern changes per
    // size.
    const SizeLibEntry& entry = library.entry();
    int added = 0;
    // Pieces are visited in drawing order, and only those listed in others.
    for (size_t i = 0; i < mDrawing.pieces.size(); ++i) {
        if (i == mPiece || std::find(others.begin(), others.end(), i) == others.end())
            continue;
        const MergedCopy* existing = mDrawing.mergedCopyOf(i);
        PieceNode copy;
        // A size that already has an edited copy builds on it. Otherwise its source is merged and
        // closed the same way as in mergeConnected.
        if (existing) {
            copy = existing->copy;
        } else {
            copy = mDrawing.pieces[i];
            SizeMarkView::mergeAndClose(copy);
        }
        // A piece without an outline is still stored, as an unchanged copy.
        std::optional<ContourRef> outlineRef = outlineOf(copy);
        if (outlineRef) {
            ContourNode outline = pieceproc::prepareForSizeMarks(
                copy.layers[outlineRef->layer].contours[outlineRef->contour]);
            // Walk the target the same way round as the reference, so that a
            // fraction lands on the same side of the piece and the teeth run
            // the same way.
            if ((signedArea(outline) > 0) != refPositive)
                reverse(outline);
            std::vector<std::pair<double, double>> targets;
            // Fractions of −1, from anchors that lay on no segment, are dropped.
            for (double f : fractions)
                if (f >= 0)
                    targets.push_back(pointAtFraction(outline, f));
            // The pattern is looked up per target size, so each size gets its own tooth code.
            std::string pattern =
                library.patternForSize(narrowToUtf8(mDrawing.counts[i].sizeText()));
            toothcode::ToothParams params = toothParams(entry, pattern);
            bool changed = false;
            for (const auto& [x, y] : targets) {
                // Each mark is generated on the outline as already changed by the previous marks
                // of this size. added counts every successful mark.
                ToothCodeLibrary::Outcome r =
                    teeth.generate(outline, params, x, y, view.transform().s);
                if (r.contour) {
                    outline.segments = r.contour->segments;
                    changed = true;
                    ++added;
                }
            }
            // The toothed outline is written back as lines, and layerBounds recomputes the boxes.
            if (changed) {
                ContourNode& target = copy.layers[outlineRef->layer].contours[outlineRef->contour];
                target.segments = outline.segments;
                target.setKind(ContourNode::kKindLines);
                layerBounds(copy.layers);
            }
        }
        // An existing copy is replaced where it stands; otherwise a new copy is appended.
        if (existing) {
            for (MergedCopy& m : mDrawing.mergedCopies)
                if (m.sourceIndex == i)
                    m.copy = std::move(copy);
        } else {
            mDrawing.mergedCopies.push_back({i, std::move(copy)});
        }
    }
    return added;
}

} // namespace plaquet
