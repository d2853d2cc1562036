// Texts shown for a piece: the library label with its shortening rule, and
// the label over the hover piece on the canvas.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plaquet {

/// Name, "#" when the name is longer than one character and does not end in
/// "#" already, then the size text. Empty when both are empty.
std::u32string pieceLabel(const std::u32string& name, const std::u32string& size);
/// The library's label: as pieceLabel, "Unnamed" when name and size are empty.
std::u32string libraryLabel(const std::u32string& name, const std::u32string& size);
/// The canvas label: pieceLabel, then "  (completed/planned)".
std::u32string hoverLabel(const std::u32string& name, const std::u32string& size, int32_t completed,
                          int32_t planned);

/// Width of a text in pixels, as the panel's font measures it.
using TextWidth = std::function<int(const std::u32string&)>;

/// Shortens a label wider than `cellWidth` so that its size digits stay
/// visible: leading characters go first, and text after the last digit is
/// kept only while it fits.
std::u32string shortenLabel(const std::u32string& label, int cellWidth, const TextWidth& width);

} // namespace plaquet
