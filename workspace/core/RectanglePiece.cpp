// Rectangle pieces: the checks of the add-rectangle dialog and the piece.
#include "RectanglePiece.h"

#include "settings/SettingsKeys.h"
#include "model/RingOperations.h"
#include "platform/TextCodec.h"

namespace plaquet {

namespace {
// Smallest accepted side in mm; a typed "0.0005" is refused.
constexpr double kMinSideMm = 0.001;

std::string trimmed(const std::string& s) {
    // Spaces, tabs, CR and LF are trimmed; an all-blank text gives "".
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Name and size exactly as a quantity record would hold them.
PieceCount storedTexts(const RectangleInput& in) {
    PieceCount c;
    PieceNode piece;
    // The name passes through PieceNode::setName and is copied back, so the record gets the same
    // narrowed, cut name the piece will hold.
    piece.setName(utf8ToNarrow(trimmed(in.name)));
    c.setName(piece.name());
    c.setSizeText(utf8ToNarrow(trimmed(in.size))); // 59 bytes and the NUL
    return c;
}
} // namespace

RectangleCheck checkRectangle(const RectangleInput& in, const DrawingRecord& drawing) {
    if (trimmed(in.name).empty() || trimmed(in.size).empty() || trimmed(in.length).empty() ||
        trimmed(in.width).empty())
        return RectangleCheck::Invalid;
    // Both sides are read by decimalValue and must reach kMinSideMm.
    if (decimalValue(in.length) < kMinSideMm || decimalValue(in.width) < kMinSideMm)
        return RectangleCheck::Invalid;
    // Duplicates are compared in stored form, so " Strap " clashes with an existing "Strap" of the
    // same size.
    const PieceCount want = storedTexts(in);
    for (const PieceCount& c : drawing.counts)
        if (c.name() == want.name() && c.sizeText() == want.sizeText())
            return RectangleCheck::Duplicate;
    return RectangleCheck::Ok;
}

PieceNode makeRectanglePiece(const RectangleInput& in) {
    const double l = decimalValue(in.length), w = decimalValue(in.width);
    ContourNode contour;
    contour.setClosed(1);
    contour.setKind(ContourNode::kKindLines);
    // Four lines, counter-clockwise from the origin, ending where they began.
    contour.segments = {SegmentNode::line(0, 0, l, 0), SegmentNode::line(l, 0, l, w),
                        SegmentNode::line(l, w, 0, w), SegmentNode::line(0, w, 0, 0)};
    contour.setBox(0, 0, l, w);
    LayerNode layer;
    layer.setColor(in.colour);
    layer.contours.push_back(std::move(contour));
    PieceNode piece;
    piece.setName(utf8ToNarrow(trimmed(in.name)));
    piece.layers.push_back(std::move(layer));
    return piece;
}

void addRectangle(DrawingRecord& drawing, const RectangleInput& in) {
    PieceNode piece = makeRectanglePiece(in);
    PieceNode working = workingCopy(piece);  // as opening a project makes it
    const PieceCount texts = storedTexts(in);
    PieceCount count = PieceCount::withDefaults(texts.name(), texts.sizeText());
    // Each foot gets 999 planned copies and foot mode is off, so only the left count is used.
    count.setLeftPlanned(999);
    count.setRightPlanned(999);
    count.setFootMode(PieceCount::kFootModeOff);
    // Piece, working copy and record are appended together so their indexes stay aligned across
    // the three vectors.
    drawing.pieces.push_back(std::move(piece));
    drawing.workingPieces.push_back(std::move(working));
    drawing.counts.push_back(count);
}

} // namespace plaquet
