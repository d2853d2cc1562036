// Export of the placed layout and of calibration crosses to the companion.
#include "CompanionExport.h"

#include "io/core/LayoutBlock.h"
#include "model/ByteImage.h"
#include "model/RingOperations.h"
#include "settings/MessageTexts.h"

namespace plaquet {

namespace {
// Message types passed to port.send: kTypeExport for a plain export, kTypeExportAndCut when the
// request asks to cut, and kTypeCrosses for calibration crosses.
constexpr uint32_t kTypeExport = 21;
constexpr uint32_t kTypeExportAndCut = 22;
constexpr uint32_t kTypeCrosses = 23;
constexpr int kTextNothingPlaced = textid::kNothingPlaced;
// Written by setExportedMark on the first layer of each placed piece's full and working copies,
// once a flagged export has been sent.
constexpr int16_t kExportedMark = 9;
// Layer ordinals stripped from the export copy, in this order, when the project's layout carries
// marking layers.
constexpr uint16_t kMarkerOrdinals[] = {8, 9};

// Looks up the count entry a placement record names. It returns nullptr when the drawing index or
// the piece index is negative or past the end, so a record without a matching count never indexes
// out of range.
const PieceCount* countOf(const Project& project, const PlacementRecord& record) {
    int32_t d = record.drawingIndex(), p = record.pieceIndex();
    if (d < 0 || static_cast<size_t>(d) >= project.drawings.size())
        return nullptr;
    const auto& counts = project.drawings[static_cast<size_t>(d)].counts;
    if (p < 0 || static_cast<size_t>(p) >= counts.size())
        return nullptr;
    return &counts[static_cast<size_t>(p)];
}
} // namespace

std::string buildExportBlock(const Project& project, LabelGrouping grouping) {
    PieceRing ring = project.placed.fullRing();
    // Which placed entry each piece of the copy came from: dropping a
    // marker-only piece must not shift the labels of the pieces after it.
    std::vector<size_t> source(ring.size());
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = i;
    // Each pass returns in kept the indices of the surviving entries, counted in the ring it was
    // given, and mapping them through source combines both passes. Example: with five entries, the
    // first pass drops entry 1, giving kept 0,2,3,4 and source 0,2,3,4. The second pass then drops
    // what is now entry 2, giving kept 0,1,3 and source 0,2,4.
    if (project.layoutHasMarkingLayers) {
        for (uint16_t ordinal : kMarkerOrdinals) {
            std::vector<size_t> kept;
            ring = withoutMarkingLayer(ring, ordinal, &kept);
            std::vector<size_t> next;
            next.reserve(kept.size());
            for (size_t k : kept)
                next.push_back(source[k]);
            source = std::move(next);
        }
    }
    std::vector<std::string> names, sizes;
    for (size_t s : source) {
        // A record pointing at a drawing that no longer exists gets empty
        // texts rather than another piece's.
        const PieceCount* count = countOf(project, project.placed[s].record);
        names.push_back(count ? count->name() : std::string());
        sizes.push_back(count ? count->sizeText() : std::string());
    }
    // Group numbers come from whichever list the grouping picks. Names, sizes and groups all stay
    // aligned with the stripped ring, so label i belongs to ring entry i.
    std::vector<int> groups = groupNumbers(grouping == LabelGrouping::ByName ? names : sizes);
    std::vector<LabelBlock> labels;
    labels.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); ++i)
        labels.push_back(LabelBlock::make(names[i], sizes[i], groups[i]));
    return encodeLayoutBlock(ring, labels);
}

ExportOutcome exportLayout(Project& project, const ExportRequest& request,
                           const CompanionPort& port) {
    // The default outcome is NoCompanion with every window flag false. It is returned unchanged
    // when find is unset or finds no companion.
    ExportOutcome out;
    if (!port.find || !port.find())
        return out;
    out.hideExportPanel = true;
    if (project.placed.empty()) {
        out.status = ExportOutcome::Status::NothingPlaced;
        out.messageTextId = kTextNothingPlaced;
        return out;
    }
    std::string block = buildExportBlock(project, request.grouping);
    if (!port.send(request.cut ? kTypeExportAndCut : kTypeExport, block)) {
        out.status = ExportOutcome::Status::SendFailed;
        return out;
    }
    out.status = ExportOutcome::Status::Sent;
    if (request.flagExport) {
        // Both the full and the working copy get the mark on their first layer, and a copy without
        // layers is skipped. The piece is still counted in piecesMarked.
        for (size_t i = 0; i < project.placed.size(); ++i) {
            PlacedPiece& p = project.placed[i];
            for (PieceNode* piece : {&p.full, &p.working})
                if (!piece->layers.empty())
                    piece->layers.front().setExportedMark(kExportedMark);
            ++out.piecesMarked;
        }
    }
    // The windows are told to hide the projector and minimise after a plain export; after
    // export-and-cut they are told so only when minimiseApp is set.
    if (!request.cut || request.minimiseApp) {
        out.hideProjector = true;
        out.minimiseMainWindow = true;
        out.updateShowProjection = true;
    }
    return out;
}

std::string encodeCrosses(const CalibrationCrosses& crosses) {
    // Each cross takes 16 bytes: x as a little-endian double at offset 16i, and y at 16i + 8. Nine
    // crosses fill the 144 bytes exactly.
    std::string out(kCrossesSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    for (size_t i = 0; i < crosses.size(); ++i) {
        storeLE<double>(p + 16 * i, crosses[i].first);
        storeLE<double>(p + 16 * i + 8, crosses[i].second);
    }
    return out;
}

bool decodeCrosses(std::string_view bytes, CalibrationCrosses& out) {
    // Any other length is refused before out is touched, so on false out keeps its previous
    // crosses.
    if (bytes.size() != kCrossesSize)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {loadLE<double>(p + 16 * i), loadLE<double>(p + 16 * i + 8)};
    return true;
}

// Returns false both when no companion is found and when send reports the message as not handled.
bool sendCalibrationCrosses(const CalibrationCrosses& crosses, const CompanionPort& port) {
    if (!port.find || !port.find())
        return false;
    return port.send(kTypeCrosses, encodeCrosses(crosses));
}

} // namespace plaquet
