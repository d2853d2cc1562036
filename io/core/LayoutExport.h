// The placed layout as drawings for other machines and people: every placed
// piece's contours in table millimetres on a layer of its kind, each piece's
// label as text and the work area's frame; written as DXF R12 (ASCII) and as
// SVG at one user unit per millimetre.
#pragma once

#include "io/core/ContourKinds.h"
#include "model/Project.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plaquet {

/// Layer (DXF) and group (SVG) names.
inline constexpr const char* kExportFrameLayer = "FRAME";
inline constexpr const char* kExportLabelLayer = "LABEL";
/// The hide's outline and holes, and the zones marked on it; present only
/// when the project lies on a hide or has zones.
inline constexpr const char* kExportHideLayer = "HIDE";
inline constexpr const char* kExportZoneLayer = "ZONE";
const char* exportLayerName(ContourKind kind);

/// Curves are cut into straight sections no longer than this (and within the
/// layout's chord tolerance), the same in both formats.
constexpr double kExportFlattenStep = 1.0;

struct ExportPolyline {
    ContourKind kind = ContourKind::Outer;
    /// Table millimetres, y down as on the canvas.
    std::vector<std::pair<double, double>> points;
    bool closed = false;
};

struct ExportLabel {
    std::string utf8;
    double xMm = 0, yMm = 0; ///< centre of the text, y down
    double heightMm = 0;
};

/// A closed outline of the hide (zone empty) or a zone (its kind's name:
/// "defect", "A", "B", "C").
struct ExportHideLine {
    std::vector<std::pair<double, double>> points;
    std::string zone;
};

struct LayoutExportDrawing {
    double workWidthMm = 0, workHeightMm = 0;
    size_t placed = 0;
    std::vector<ExportPolyline> polylines;
    std::vector<ExportLabel> labels;
    std::vector<ExportHideLine> hide;  ///< outline first, then holes
    std::vector<ExportHideLine> zones;
};

/// The drawing of the project's placed pieces on a work area of the given
/// size. Labels are the summary keys (name, "#", size) of the pieces' counts.
LayoutExportDrawing buildLayoutExport(const Project& project, double workWidthMm,
                                      double workHeightMm, const ContourKindRules& rules = {});

/// DXF R12 ASCII text. The y axis points up in the file: a table point
/// (x, y) is written as (x, workHeight - y), so the frame runs from (0, 0) to
/// (width, height) and the drawing looks as the table does from above.
/// Texts are written in `narrowCodePage` (an iconv name; GBK gives
/// $DWGCODEPAGE ANSI_936) when it has a DXF code page name, else in
/// Windows-1252 with \U+XXXX escapes for what it cannot hold.
std::string layoutToDxf(const LayoutExportDrawing& drawing, const std::string& narrowCodePage);
/// SVG 1.1 text: width and height in mm and a viewBox of the same numbers,
/// y down as on the table; one group per layer, one path per contour.
std::string layoutToSvg(const LayoutExportDrawing& drawing);

/// Writes either file (an empty path skips it), each through a temporary
/// file renamed into place. Empty string on success, else the reason (the
/// first failure; a file written before it stays).
std::string writeLayoutExport(const LayoutExportDrawing& drawing, const std::string& dxfPath,
                              const std::string& svgPath, const std::string& narrowCodePage);

} // namespace plaquet
