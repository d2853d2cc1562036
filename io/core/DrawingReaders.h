// Reading a drawing file into a piece ring, by the file name's extension.
#pragma once

#include "settings/Settings.h"
#include "model/OutlineRecords.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

enum class DrawingKind { Unsupported, Dxf, Plt, Ai };

/// ".dxf", else ".plt", else ".ai", looked for in lower case anywhere after
/// the first character of the file name.
DrawingKind drawingKindOf(std::string_view path);

struct DrawingReadResult {
    bool ok = false;
    /// Why the file could not be read, for a person to act on.
    std::string error;
    PieceRing ring;
    /// What the operator should know of a file that was read (what was
    /// left out, names the records cannot hold), one note each.
    std::vector<std::string> notes;
};

/// One reader per kind; each gets the path and the settings it needs
/// (`dxf_txt`, `auto_group`, `combine_line`, `plt_unit`).
struct DrawingReaders {
    using Reader = std::function<DrawingReadResult(const std::string& path, const Settings&)>;
    Reader dxf, plt, ai;

    DrawingReadResult read(const std::string& path, const Settings& settings) const;

    /// The program's own readers.
    static DrawingReaders standard();
};

}  // namespace plaquet
