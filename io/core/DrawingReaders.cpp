// Dispatch of drawing files to their readers.
#include "DrawingReaders.h"

#include "libs/curvemath/DrawingLimits.h"
#include "model/RingOperations.h"

#include <algorithm>
#include <cstdio>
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

std::string curveSectionsProblem(const std::string& path) {
    const double km = static_cast<double>(curvemath::kMaxCurveSections) * kLayoutFlattenStep / 1e6;
    char limit[160];
    std::snprintf(limit, sizeof limit, "%zu line sections of at most %g mm (%.1f km of curve)",
                  curvemath::kMaxCurveSections, kLayoutFlattenStep, km);
    return path + ": its curves are too long to import: the layout would hold them as more than " +
           limit +
           ", the most one drawing may have; check the drawing's units, "
           "or import it in parts";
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
    // The import flattens every curve into the working copy; its length, not
    // the file's size, decides how many records that makes. Weighed here, so
    // the window's reading thread and the tool refuse such a file alike,
    // before anything is made of it.
    if (r.ok && curveSectionCount(r.ring, kLayoutFlattenStep, curvemath::kMaxCurveSections) >
                    curvemath::kMaxCurveSections) {
        r = DrawingReadResult{false, curveSectionsProblem(path), {}};
    }
    return r;
}

}  // namespace plaquet
