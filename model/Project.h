// The whole working state of a layout: the drawing list, the current
// selection and the placed pieces. Held as one value so that opening a file
// can build a new one and swap it in only when the whole file was read.
#pragma once

#include "model/DrawingRecord.h"
#include "model/LeatherHide.h"
#include "model/PlacedLayout.h"

#include <vector>

namespace plaquet {

/// The current drawing and piece; -1 for none.
struct Selection {
    int drawing = -1;
    int piece = -1;
    bool none() const { return drawing < 0 || piece < 0; }
    void clear() { drawing = piece = -1; }
    bool operator==(const Selection&) const = default;
};

struct Project {
    std::vector<DrawingRecord> drawings;
    Selection selection;
    PlacedLayout placed;
    /// The layout carries marker layers (a cutting layout read with marks);
    /// they are left out when the project is saved.
    bool layoutHasMarkingLayers = false;
    /// The hide under the layout, its zones and the pieces' accepted grades;
    /// kept in a side file beside the project file (io/core/HideFile.h).
    LeatherHide leather;

    /// Empties everything: no drawing, nothing placed, nothing selected.
    void reset() { *this = Project{}; }

    bool operator==(const Project&) const = default;
};

} // namespace plaquet
