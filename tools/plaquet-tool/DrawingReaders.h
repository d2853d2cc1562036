// Drawing readers of plaquet-tool, chosen by file extension. Each reader
// registers itself from its own reader_*.cpp file, so adding one needs no
// edit elsewhere.
#pragma once

#include "model/OutlineRecords.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace plaquet::tool {

struct DrawingReadOptions {
    bool dxfText = false; // texts also as outline contours
    bool group = false;   // split loose geometry into pieces
};

struct DrawingReadResult {
    PieceRing pieces;               // drawing millimetres
    std::vector<std::string> names; // UTF-8, one per piece (may be empty: names from pieces)
    std::vector<std::string> texts; // UTF-8, one per piece (may be empty: texts from layers)
    nlohmann::ordered_json skipped = nlohmann::ordered_json::object(); // what was not drawn
    nlohmann::ordered_json info = nlohmann::ordered_json::object();    // reader-specific facts
};

/// Reads the file or throws ToolError with the reader's reason.
using DrawingReaderFn =
    std::function<DrawingReadResult(const std::string& path, const DrawingReadOptions& options)>;

/// Extension (lower case, with the dot) to reader.
std::map<std::string, DrawingReaderFn>& drawingReaders();

struct RegisterDrawingReader {
    RegisterDrawingReader(const std::string& extension, DrawingReaderFn fn) {
        drawingReaders()[extension] = std::move(fn);
    }
};

/// Picks the reader by the file's extension and reads the file.
DrawingReadResult readDrawing(const std::string& path, const DrawingReadOptions& options);

} // namespace plaquet::tool
