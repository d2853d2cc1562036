// Dispatch of drawing files to their readers.
#include "DrawingReaders.h"

#include <algorithm>
#include <filesystem>

namespace plaquet {

DrawingKind drawingKindOf(std::string_view path) {
    std::string name = std::filesystem::path(std::string(path)).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    auto after = [&](const char* ext) { return name.size() > 1 && name.find(ext, 1) != std::string::npos; };
    if (after(".dxf"))
        return DrawingKind::Dxf;
    if (after(".plt"))
        return DrawingKind::Plt;
    if (after(".ai"))
        return DrawingKind::Ai;
    return DrawingKind::Unsupported;
}

DrawingReadResult DrawingReaders::read(const std::string& path, const Settings& settings) const {
    const Reader* reader = nullptr;
    switch (drawingKindOf(path)) {
    case DrawingKind::Dxf:
        reader = &dxf;
        break;
    case DrawingKind::Plt:
        reader = &plt;
        break;
    case DrawingKind::Ai:
        reader = &ai;
        break;
    case DrawingKind::Unsupported:
        return {false, "not a DXF, PLT or AI file: " + path, {}};
    }
    if (!*reader)
        return {false, "no reader is available for " + path, {}};
    DrawingReadResult r = (*reader)(path, settings);
    if (r.ok && r.ring.empty()) {
        r.ok = false;
        if (r.error.empty())
            r.error = path + " holds nothing that can be drawn";
    }
    return r;
}

}  // namespace plaquet
