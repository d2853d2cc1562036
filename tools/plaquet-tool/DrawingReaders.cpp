// The extension table of the drawing readers.
#include "DrawingReaders.h"

#include "Verb.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace plaquet::tool {

// A function-local static, so readers registered from static objects in other files find the map
// already constructed, whatever the order of initialisation.
std::map<std::string, DrawingReaderFn>& drawingReaders() {
    static std::map<std::string, DrawingReaderFn> table;
    return table;
}

DrawingReadResult readDrawing(const std::string& path, const DrawingReadOptions& options) {
    // Lower-cased, so "A.DXF" looks up ".dxf". A path with no extension looks up "", which fails
    // unless a reader was registered for it. The error lists the known extensions in the map's
    // sorted order.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = drawingReaders().find(ext);
    if (it == drawingReaders().end()) {
        std::string known;
        for (const auto& [e, fn] : drawingReaders())
            known += (known.empty() ? "" : ", ") + e;
        throw ToolError(path + ": no reader for \"" + ext + "\" files (known: " + known + ")");
    }
    return it->second(path, options);
}

} // namespace plaquet::tool
