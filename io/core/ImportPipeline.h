// The road from a drawing file to a DrawingRecord, in the two phases the
// main window runs: reading and preparing the pieces (phase 1, which may ask
// for the naming choices), then building the record (phase 2).
#pragma once

#include "settings/Settings.h"
#include "io/core/DrawingReaders.h"
#include "model/DrawingRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plaquet {

/// Outlines of a text for vector names: contours in millimetres with y
/// growing upwards (font orientation), any scale; the import fits them.
using TextOutliner = std::function<std::vector<ContourNode>(const std::string& utf8Text)>;

class ImportPipeline {
public:
    struct Prepared {
        /// A sample exists: show the naming dialog with these (UTF-8) texts.
        bool askNaming = false;
        std::string sampleText;
        std::string sampleBlock;
    };

    /// Phase 1 on a ring that was read: groups a single piece (`auto_group`,
    /// part of the reading), names unnamed pieces, recolours yellow layers, sorts by name,
    /// merges connected lines, classifies, looks for the naming samples. May
    /// change `settings` in memory (no sample: `txt_type` 3, parts {-2}).
    /// The prepared ring becomes the pending import.
    Prepared prepare(PieceRing ring, const std::string& path, Settings& settings,
                     std::vector<std::string> readNotes = {});

    /// The naming dialog was cancelled: the pending import is dropped.
    void cancel() { mPending.reset(); }
    bool hasPending() const { return mPending.has_value(); }
    /// The pending ring (for tests and for the tool).
    const PieceRing* pendingRing() const { return mPending ? &mPending->ring : nullptr; }

    /// Phase 2: takes the pending import over and builds the record (nothing
    /// when there is none). Vector names need `outliner`.
    std::optional<DrawingRecord> finish(const Settings& settings, const TextOutliner& outliner = {});
    /// The notes of the import `finish` last completed (the reader's, then
    /// the path's), to be shown once; empty when there is nothing to say.
    const std::vector<std::string>& notes() const { return mNotes; }

private:
    struct Pending {
        PieceRing ring;
        std::string path;
        std::vector<std::string> notes;
    };
    std::optional<Pending> mPending;
    std::vector<std::string> mNotes;
};

/// The whole import of one file as the main window runs it, without windows:
/// the reader of the file's extension, both phases, and the naming dialog
/// answered OK with `settings` as they stand (a script's or a command
/// line's). On failure nothing is returned and `error` says why.
std::optional<DrawingRecord> importDrawing(const DrawingReaders& readers, const std::string& path,
                                           Settings settings, const TextOutliner& outliner,
                                           std::string& error,
                                           std::vector<std::string>* notes = nullptr);

/// Yellow (65535) layers take the first of five spare colours no layer uses.
void recolourYellow(PieceRing& ring);
/// Splits a single piece into one piece per containment group.
PieceRing groupSinglePiece(const PieceRing& ring);
/// Adds the chosen name parts as a text layer scaled into half the piece's box.
void addVectorText(PieceNode& piece, const std::string& utf8Text, uint32_t color,
                   const TextOutliner& outliner);

}  // namespace plaquet
