// Phases of the import: preparing the read pieces and building the record.
#include "ImportPipeline.h"

#include "io/core/ImportNotes.h"
#include "io/core/ImportSorting.h"
#include "io/core/NameExtraction.h"
#include "libs/groupcalc/GroupCalc.h"
#include "libs/pieceproc/PieceProc.h"
#include "model/RingOperations.h"
#include "model/shapes/ConnectedLineMerge.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <set>

namespace plaquet {

namespace {

// Yellow layers are recoloured by recolourYellow below.
constexpr uint32_t kYellow = 65535;
constexpr double kMergeTolerance = 0.1;

// The static empty string lets a reference be returned for a piece without layers.
const std::string& firstLayerText(const PieceNode& p) {
    static const std::string none;
    return p.layers.empty() ? none : p.layers.front().text;
}

// Contours marked 1.0, such as the vector text addVectorText adds, do not make a piece a naming
// sample.
bool hasUnmarkedContour(const PieceNode& p) {
    for (const auto& l : p.layers)
        for (const auto& c : l.contours)
            if (c.mark() != 1.0)
                return true;
    return false;
}

}  // namespace

void recolourYellow(PieceRing& ring) {
    // Every colour in the whole ring is collected first, so the spare chosen clashes with no layer
    // anywhere.
    std::set<uint32_t> used;
    bool yellow = false;
    for (const auto& p : ring)
        for (const auto& l : p.layers) {
            used.insert(l.color());
            yellow = yellow || l.color() == kYellow;
        }
    if (!yellow)
        return;
    // The first spare no layer uses takes every yellow layer in the ring. When all five are in
    // use, yellow stays.
    for (uint32_t spare : {493999u, 3640962u, 9863453u, 11817637u, 6253418u}) {
        if (used.count(spare))
            continue;
        for (auto& p : ring)
            for (auto& l : p.layers)
                if (l.color() == kYellow)
                    l.setColor(spare);
        return;
    }
}

// Groups are found on a flattened copy, but the new pieces receive the original, unflattened
// contours.
PieceRing groupSinglePiece(const PieceRing& ring) {
    if (ring.size() != 1)
        return ring;
    const PieceNode& piece = ring.front();
    PieceNode flat = flattenedCopy(piece, kLayoutFlattenStep);
    pieceBounds(flat);
    struct Source {
        size_t layer, contour;
    };
    std::vector<Source> sources;
    std::vector<ContourNode> contours;
    for (size_t li = 0; li < flat.layers.size(); ++li)
        for (size_t ci = 0; ci < flat.layers[li].contours.size(); ++ci) {
            ContourNode c = flat.layers[li].contours[ci];
            // Each contour carries its position plus 0.001, so that truncating back to size_t
            // still gives the index if the carried value rounds slightly down. For example, 3.001
            // gives 3.
            groupcalc::setCarriedIndex(c, static_cast<double>(sources.size()) + 0.001);
            sources.push_back({li, ci});
            contours.push_back(std::move(c));
        }
    // groupShapes may reorder the contours. The carried index is what links each one back to its
    // source layer and contour.
    groupcalc::groupShapes(contours);

    PieceRing out;
    for (const auto& c : contours) {
        // A group start opens a new piece, and the first contour always opens one. Each new piece
        // copies the split piece's bytes.
        if (groupcalc::isGroupStart(c) || out.empty()) {
            PieceNode np;
            np.bytes = piece.bytes;
            out.push_back(std::move(np));
        }
        size_t index = static_cast<size_t>(groupcalc::carriedIndex(c));
        // A contour whose carried index is out of range is dropped.
        if (index >= sources.size())
            continue;
        const LayerNode& srcLayer = piece.layers[sources[index].layer];
        const ContourNode& src = srcLayer.contours[sources[index].contour];
        PieceNode& target = out.back();
        auto it = std::find_if(target.layers.begin(), target.layers.end(),
                               [&](const LayerNode& l) { return l.color() == srcLayer.color(); });
        // Contours are gathered into one layer per source colour. A new layer copies the source
        // layer's bytes, then gets only the contours of this group.
        if (it == target.layers.end()) {
            LayerNode l;
            l.bytes = srcLayer.bytes;
            target.layers.push_back(std::move(l));
            it = target.layers.end() - 1;
        }
        it->contours.push_back(src);
    }
    // Every new piece keeps the split piece's name and text for naming.
    for (auto& p : out)
        if (!p.layers.empty())
            p.layers.front().text = firstLayerText(piece);
    // If grouping yields nothing, the original ring is returned.
    return out.empty() ? ring : out;
}

ImportPipeline::Prepared ImportPipeline::prepare(PieceRing ring, const std::string& path,
                                                 Settings& settings,
                                                 std::vector<std::string> readNotes) {
    // Any earlier pending import is dropped before the work begins.
    mPending.reset();
    // Grouping belongs to the reading: the pieces split from one unnamed
    // drawing are numbered afterwards like any others, so they can be told
    // apart.
    if (settings.auto_group && ring.size() == 1)
        ring = groupSinglePiece(ring);
    int blk = 0;
    for (auto& p : ring) {
        ++blk;
        if (p.name().empty()) {
            char buf[32];
            // Numbers follow the position in the ring and count named pieces too. An unnamed third
            // piece becomes "blk3".
            std::snprintf(buf, sizeof buf, "blk%d", blk);
            p.setName(buf);
        }
    }
    // Recolouring runs before the name sort and the line merge.
    recolourYellow(ring);
    if (settings.sort_name)
        std::stable_sort(ring.begin(), ring.end(),
                         [](const PieceNode& a, const PieceNode& b) { return a.name() < b.name(); });
    if (settings.combine_line) {
        for (auto& p : ring) {
            // Merging rebuilds the layers, so the first layer's text is saved here and put back on
            // the new first layer.
            std::string text = firstLayerText(p);
            p.layers = mergeConnectedLines(std::move(p.layers), kMergeTolerance);
            for (auto& l : p.layers)
                for (auto& c : l.contours)
                    closeNearClosed(c);
            if (!p.layers.empty())
                p.layers.front().text = text;
        }
    }
    // Classification runs only when pre_deal and at least one of the two deal options are set. Its
    // result replaces the ring only when it returns one.
    if (settings.pre_deal && (settings.deal_inout || settings.deal_hole)) {
        pieceproc::Colors colors;
        colors.outer = static_cast<uint32_t>(settings.out_color);
        colors.inner = static_cast<uint32_t>(settings.in_color);
        colors.text = static_cast<uint32_t>(settings.txt_color);
        colors.hole[0] = static_cast<uint32_t>(settings.hole1_color);
        colors.hole[1] = static_cast<uint32_t>(settings.hole2_color);
        colors.hole[2] = static_cast<uint32_t>(settings.hole3_color);
        colors.hole[3] = static_cast<uint32_t>(settings.hole4_color);
        if (auto classified = pieceproc::classify(std::move(ring), colors, settings.deal_inout != 0,
                                                  settings.deal_hole != 0))
            ring = std::move(*classified);
    }

    Prepared prepared;
    // The samples come from the first piece that has an unmarked contour and either a text or a
    // name. Pieces with both empty are passed over.
    for (const auto& p : ring) {
        if (!hasUnmarkedContour(p))
            continue;
        prepared.sampleText = narrowToUtf8(firstLayerText(p));
        prepared.sampleBlock = narrowToUtf8(p.name());
        if (!prepared.sampleText.empty() || !prepared.sampleBlock.empty())
            break;
    }
    prepared.askNaming = !prepared.sampleText.empty() || !prepared.sampleBlock.empty();
    // This is the same pair accept returns when nothing is checked. It is changed in memory only,
    // not saved.
    if (!prepared.askNaming) {
        settings.txt_type = 3;
        settings.chosenParts = {-2};
    }
    // Read notes travel with the ring, so finish can report them after the naming dialog.
    mPending = Pending{std::move(ring), path, std::move(readNotes)};
    return prepared;
}

std::optional<DrawingRecord> importDrawing(const DrawingReaders& readers, const std::string& path,
                                           Settings settings, const TextOutliner& outliner,
                                           std::string& error, std::vector<std::string>* notes) {
    // The extension is checked before any reader runs.
    if (drawingKindOf(path) == DrawingKind::Unsupported) {
        error = path + ": not a drawing the import reads (.dxf, .plt or .ai)";
        return std::nullopt;
    }
    DrawingReadResult read = readers.read(path, settings);
    if (!read.ok) {
        // The file by its whole path, whatever the reader said about it.
        if (read.error.empty())
            error = path + ": the drawing could not be read";
        else if (read.error.find(path) == std::string::npos)
            error = path + ": " + read.error;
        else
            error = read.error;
        return std::nullopt;
    }
    ImportPipeline pipeline;
    // askNaming is ignored: settings are used as passed. They are a copy, so prepare's changes
    // stay within this call.
    pipeline.prepare(std::move(read.ring), path, settings, std::move(read.notes));
    std::optional<DrawingRecord> record = pipeline.finish(settings, outliner);
    if (!record)
        error = path + ": the import produced no drawing";
    else if (notes)
        *notes = pipeline.notes();
    return record;
}

void addVectorText(PieceNode& piece, const std::string& utf8Text, uint32_t color,
                   const TextOutliner& outliner) {
    if (utf8Text.empty() || !outliner)
        return;
    std::vector<LayerNode> text(1);
    text[0].contours = outliner(utf8Text);
    Bounds textBox = layerBounds(text);
    // Bounds are taken on a copy so the piece is not touched before the text is known to fit.
    PieceNode probe = piece;
    Bounds box = pieceBounds(probe);
    double tw = textBox.maxX - textBox.minX, th = textBox.maxY - textBox.minY;
    // Nothing is added when the outline or the piece has no extent.
    if (textBox.empty || box.empty || tw <= 0 || th <= 0)
        return;
    // Both axes use the same scale, so the text keeps its shape within half the piece's width and
    // height. For a 200×100 piece and 50×10 text the scale is min(100/50, 50/10) = 2, giving
    // 100×20 text centred on the piece.
    double scale = std::min(0.5 * (box.maxX - box.minX) / tw, 0.5 * (box.maxY - box.minY) / th);
    double cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
    scaleOffset(text, scale, scale, cx - scale * (textBox.minX + textBox.maxX) / 2,
                cy - scale * (textBox.minY + textBox.maxY) / 2);
    // The text layer takes an ordinal one past the highest already in the piece.
    uint16_t ordinal = 0;
    for (const auto& l : piece.layers)
        ordinal = std::max(ordinal, l.ordinal());
    LayerNode& layer = text[0];
    layer.setOrdinal(static_cast<uint16_t>(ordinal + 1));
    layer.setColor(color);
    for (auto& c : layer.contours)
        c.setMark(1.0);
    layerBounds(text);
    piece.layers.push_back(std::move(layer));
}

std::optional<DrawingRecord> ImportPipeline::finish(const Settings& settings,
                                                    const TextOutliner& outliner) {
    mNotes.clear();
    // Notes are already cleared, so a call with nothing pending leaves no old notes.
    if (!mPending)
        return std::nullopt;
    // The pending import is taken over, so a second finish returns nothing.
    Pending pending = std::move(*mPending);
    mPending.reset();
    mNotes = std::move(pending.notes);
    if (std::string note = unwritablePathNote(pending.path); !note.empty())
        mNotes.push_back(std::move(note));
    PieceRing ring = std::move(pending.ring);

    // Vector names are added only for types 1 and 2 with dat_name set, never for text-only type 0.
    // The colour is txt_color when classification ran in prepare, else txt_clr.
    if ((settings.txt_type == 1 || settings.txt_type == 2) && settings.dat_name) {
        uint32_t color = static_cast<uint32_t>(
            settings.pre_deal && (settings.deal_inout || settings.deal_hole) ? settings.txt_color
                                                                              : settings.txt_clr);
        // Parts {-2} mean no naming, so no piece gets vector text.
        bool none = settings.chosenParts.size() == 1 && settings.chosenParts[0] == -2;
        for (auto& p : ring) {
            if (none)
                break;
            std::string block = narrowToUtf8(p.name());
            std::string text = narrowToUtf8(firstLayerText(p));
            // The source is built in the same order as ImportNamingChoice::source, block name
            // first, so the part indexes chosen in the dialog match.
            std::string source = settings.txt_type == 1 ? block : block + text;
            std::string chosen = chooseNameParts(source, settings.split_ch, settings.chosenParts, true);
            addVectorText(p, chosen, color, outliner);
        }
    }

    // Reading and preparing freed as much as the drawing takes, in blocks
    // the heap would otherwise keep: give them back before the working copy
    // is made, so the import's peak is the record and little else.
    malloc_trim(0);
    DrawingRecord record;
    // The ring itself becomes the pieces: a copy would hold the drawing a
    // third time at the peak of the import.
    record.workingPieces = flattenedCopy(ring, kLayoutFlattenStep);
    record.pieces = std::move(ring);
    // The record keeps both a narrow path and the real UTF-8 path.
    record.setPath(utf8ToNarrow(pending.path));
    record.realPath = pending.path;
    for (const auto& p : record.pieces) {
        std::string block = narrowToUtf8(p.name());
        NameAndSize ns;
        // Types 0–2 extract a name and size from the text and block name. Type 3 or any other type
        // uses the block name with size "10".
        if (settings.txt_type >= 0 && settings.txt_type <= 2)
            ns = extractNameAndSize(narrowToUtf8(firstLayerText(p)), block, settings.txt_type,
                                    settings.split_ch, settings.chosenParts);
        else
            ns = {block, "10"};
        PieceCount count = PieceCount::withDefaults({}, {});
        // The name and size are stored in the fixed-size narrow fields of the count record.
        storeUtf8AsNarrowField(ns.name, reinterpret_cast<char*>(count.bytes.data()),
                               PieceCount::kNameSize);
        storeUtf8AsNarrowField(ns.size,
                               reinterpret_cast<char*>(count.bytes.data() + PieceCount::kNameSize),
                               PieceCount::kSizeTextSize);
        record.counts.push_back(count);
    }
    // With sort_name set, the ring was already sorted in prepare, and this call is skipped. The
    // minimum-area filter is therefore not applied in that case either.
    if (!settings.sort_name)
        sortAndFilterImport(record, ImportSortOptions{settings.sort_area != 0, settings.sort_size != 0,
                                                      settings.check_area != 0, settings.min_area});
    whiteToBlack(record.pieces);
    whiteToBlack(record.workingPieces);
    // Index i pairs a piece with its working copy. The working copy's box is used for both.
    for (size_t i = 0; i < record.pieces.size(); ++i) {
        Bounds box = pieceBounds(record.workingPieces[i]);
        if (box.empty)
            continue;
        // x becomes x − minX and y becomes maxY − y. The box then starts at the origin with y
        // flipped. For a box with minX 10 and maxY 50, the point (10,50) goes to (0,0) and (30,20)
        // goes to (20,30).
        scaleOffset(record.pieces[i].layers, 1, -1, -box.minX, box.maxY);
        scaleOffset(record.workingPieces[i].layers, 1, -1, -box.minX, box.maxY);
        pieceBounds(record.pieces[i]);
        pieceBounds(record.workingPieces[i]);
    }
    return record;
}

}  // namespace plaquet
