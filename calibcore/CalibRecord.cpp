// The calibration record: the nine-point computation and the section of the
// parameter file it is stored in (through langini's IniFile, key by key).
#include "calibcore/CalibRecord.h"

#include "libs/langini/IniFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace tarnel {

namespace {

// A broken file must not make the loader read keys without end.
constexpr long kMaxStoredPoints = 1000;

// Accumulates the bounding box of pixel points; an empty box keeps the start values.
struct Box {
    // Start values of the stored bounding boxes, as the file has always had.
    double minX = 99999, maxX = -99999, minY = 99999, maxY = -99999;
    void add(const PixelPoint& p) {
        minX = std::min(minX, p.col);
        maxX = std::max(maxX, p.col);
        minY = std::min(minY, p.row);
        maxY = std::max(maxY, p.row);
    }
};

// For example, pointKey(3, "ColSrc") gives CalPt__3__ColSrc.
std::string pointKey(size_t i, const char* what) {
    return "CalPt__" + std::to_string(i) + "__" + what;
}

}  // namespace

// Truncates toward zero at three decimals, so 1.23456 becomes 1.234 and -0.0015 becomes -0.001.
double truncateToMicron(double mm) { return std::trunc(mm * 1000.0) / 1000.0; }

// Rejects records with a side below 1 or above kMaxImageSide, any non-finite value, non-positive
// scales or show sizes, extents beyond kMaxExtentMm, or points beyond the reach below.
bool usableRecord(const CalibRecord& r) {
    if (r.nWidth < 1 || r.nHeight < 1 || r.nWidth > kMaxImageSide || r.nHeight > kMaxImageSide)
        return false;
    const double all[] = {r.dImageWidth,        r.dImageHeight,        r.dScalePixToMmX,
                          r.dScalePixToMmY,     r.dScalePixToMmAverage, r.dGridPointSpacePixX,
                          r.dGridPointSpacePixY, r.dGridPointSpacePixAverage, r.dMaxErrorMmX,
                          r.dMaxErrorMmY,       r.dMaxErrorMmXY,       r.dMaxErrorPixX,
                          r.dMaxErrorPixY,      r.dMaxErrorPixXY,      r.dImageShowMmMinX,
                          r.dImageShowMmMaxX,   r.dImageShowMmMinY,    r.dImageShowMmMaxY,
                          r.dImageShowMmWidth,  r.dImageShowMmHeight,  r.dImageShowMmCenterX,
                          r.dImageShowMmCenterY};
    for (double v : all)
        if (!std::isfinite(v))
            return false;
    for (const auto& c : {r.cameraParam, r.cameraParamOut})
        for (double v : c)
            if (!std::isfinite(v))
                return false;
    if (!(r.dScalePixToMmX > 0) || !(r.dScalePixToMmY > 0))
        return false;
    // The rectangle the photograph is laid on, in machine millimetres.
    if (!(r.dImageShowMmWidth > 0) || !(r.dImageShowMmHeight > 0))
        return false;
    for (double v : {r.dImageShowMmMinX, r.dImageShowMmMaxX, r.dImageShowMmMinY,
                     r.dImageShowMmMaxY, r.dImageShowMmWidth, r.dImageShowMmHeight})
        if (std::abs(v) > kMaxExtentMm)
            return false;
    // Points may lie up to ten times the larger side away, so a 2448 x 2048 image allows 24480.
    const double reach = 10.0 * std::max(r.nWidth, r.nHeight);
    for (const auto* list : {&r.source, &r.target})
        for (const auto& p : *list)
            if (!std::isfinite(p.col) || !std::isfinite(p.row) || std::abs(p.col) > reach ||
                std::abs(p.row) > reach)
                return false;
    return true;
}

int computeNinePointRecord(const std::vector<PixelPoint>& points, int32_t width,
                           int32_t height, double gridStepXMm, double gridStepYMm,
                           double gridOriginXMm, double gridOriginYMm, CalibRecord& out) {
    // Return codes are -1 for a point count other than nine, -2 for image size, -3 for grid steps
    // or an unusable result, and -5 for non-finite or collinear clicks.
    if (points.size() != 9)
        return -1;
    if (width < 1 || height < 1)
        return -2;
    if (!(gridStepXMm > 0) || !(gridStepYMm > 0) || !std::isfinite(gridStepXMm) ||
        !std::isfinite(gridStepYMm))
        return -3;
    for (const auto& p : points)
        if (!std::isfinite(p.col) || !std::isfinite(p.row))
            return -5;

    CalibRecord r;
    r.nWidth = width;
    r.nHeight = height;
    r.dImageWidth = width;
    r.dImageHeight = height;
    r.iGridRowCount = r.iGridColCount = 2;
    r.iGridPointRowCount = r.iGridPointColCount = 3;
    r.nCalPtCount = 9;
    r.source = points;

    Box src;
    for (const auto& p : points)
        src.add(p);
    // Three points per axis span two steps, so half the box is one step; clicks from column 100 to
    // 1900 give sx = 900.
    const double sx = (src.maxX - src.minX) / 2;
    const double sy = (src.maxY - src.minY) / 2;
    if (!(sx > 0) || !(sy > 0))
        return -5;
    r.dGridPointSpacePixX = sx;
    r.dGridPointSpacePixY = sy;
    r.dGridPointSpacePixAverage = (sx + sy) / 2;

    // The ideal grid: axis-parallel, evenly spaced, spanning the clicked box.
    r.target.resize(9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.target[3 * i + j] = PixelPoint{src.minX + j * sx, src.minY + i * sy};
    Box trg;
    for (const auto& p : r.target)
        trg.add(p);

    // Pixels per millimetre: the span of 2·sx over two steps reduces to sx over the step, so sx =
    // 900 with a 100 mm step gives 9.
    r.dScalePixToMmX = (trg.maxX - trg.minX) / (2 * gridStepXMm);
    r.dScalePixToMmY = (trg.maxY - trg.minY) / (2 * gridStepYMm);
    r.dScalePixToMmAverage = (r.dScalePixToMmX + r.dScalePixToMmY) / 2;

    // The middle target point is the middle cross at (ox + sx_mm, oy + sy_mm).
    r.dImageShowMmMinX =
        gridStepXMm + gridOriginXMm - ((trg.minX + trg.maxX) / 2) / r.dScalePixToMmX;
    r.dImageShowMmMaxX = r.dImageShowMmMinX + width / r.dScalePixToMmX;
    r.dImageShowMmMinY =
        gridStepYMm + gridOriginYMm - ((trg.minY + trg.maxY) / 2) / r.dScalePixToMmY;
    r.dImageShowMmMaxY = r.dImageShowMmMinY + height / r.dScalePixToMmY;
    r.dImageShowMmWidth = r.dImageShowMmMaxX - r.dImageShowMmMinX;
    r.dImageShowMmHeight = r.dImageShowMmMaxY - r.dImageShowMmMinY;
    r.dImageShowMmCenterX = (r.dImageShowMmMinX + r.dImageShowMmMaxX) / 2;
    r.dImageShowMmCenterY = (r.dImageShowMmMinY + r.dImageShowMmMaxY) / 2;

    // Largest error per axis (the XY value is the larger one, not a distance).
    for (size_t k = 0; k < 9; ++k) {
        r.dMaxErrorPixX = std::max(r.dMaxErrorPixX, std::abs(r.target[k].col - points[k].col));
        r.dMaxErrorPixY = std::max(r.dMaxErrorPixY, std::abs(r.target[k].row - points[k].row));
    }
    r.dMaxErrorPixXY = std::max(r.dMaxErrorPixX, r.dMaxErrorPixY);
    // Pixel errors become millimetres by dividing by the scale and are truncated to 0.001 mm.
    r.dMaxErrorMmX = truncateToMicron(r.dMaxErrorPixX / r.dScalePixToMmX);
    r.dMaxErrorMmY = truncateToMicron(r.dMaxErrorPixY / r.dScalePixToMmY);
    r.dMaxErrorMmXY = std::max(r.dMaxErrorMmX, r.dMaxErrorMmY);

    if (!usableRecord(r))
        return -3;
    // out is written only on success; every failure leaves it as it was.
    out = std::move(r);
    return 1;
}

// Edits a copy named path + ".writing" and renames it over path only after a full successful
// commit. On any failure the copy is removed and path is left as it was.
bool writeCalibRecord(const std::string& path, const char* section, const CalibRecord& r) {
    namespace fs = std::filesystem;
    if (path.empty())
        return false;
    const std::string work = path + ".writing";
    std::error_code ec;
    // A leftover work file is removed first; its error is ignored.
    fs::remove(work, ec);
    if (fs::exists(path, ec)) {
        fs::copy_file(path, work, ec);
        if (ec)
            return false;
    }
    const langini::IniFile ini(work);
    auto fail = [&] {
        fs::remove(work, ec);
        return false;
    };
    // The whole record in one write of the work copy.
    ini.BeginBatch();
    // Both record sections are dropped before one is written, so the file ends up holding only the
    // section given.
    if (!ini.DeleteSection(kRadialSection) || !ini.DeleteSection(kNinePointSection))
        return fail();

    bool ok = true;
    // ok stays false after the first failed write, and the && skips every write after it.
    auto putI = [&](const char* key, long v) { ok = ok && ini.WriteInt(section, key, v); };
    auto putD = [&](const std::string& key, double v) {
        ok = ok && ini.WriteDouble(section, key, v);  // shortest text that reads back exactly
    };
    // Camera parameters are stored only in the radial section.
    if (std::string(section) == kRadialSection) {
        for (size_t i = 0; i < 12; ++i)
            putD("CameraParam_" + std::to_string(i), r.cameraParam[i]);
        for (size_t i = 0; i < 12; ++i)
            putD("CamParamOut_" + std::to_string(i), r.cameraParamOut[i]);
    }
    putI("nWidth", r.nWidth);
    putI("nHeight", r.nHeight);
    putD("dImageWidth", r.dImageWidth);
    putD("dImageHeight", r.dImageHeight);
    putI("iGridRowCount", r.iGridRowCount);
    putI("iGridColCount", r.iGridColCount);
    putI("iGridPointRowCount", r.iGridPointRowCount);
    putI("iGridPointColCount", r.iGridPointColCount);
    putD("dScalePixToMmX", r.dScalePixToMmX);
    putD("dScalePixToMmY", r.dScalePixToMmY);
    putD("dScalePixToMmAverage", r.dScalePixToMmAverage);
    putD("dGridPointSpacePixX", r.dGridPointSpacePixX);
    putD("dGridPointSpacePixY", r.dGridPointSpacePixY);
    putD("dGridPointSpacePixAverage", r.dGridPointSpacePixAverage);
    putD("dMaxErrorMmX", r.dMaxErrorMmX);
    putD("dMaxErrorMmY", r.dMaxErrorMmY);
    putD("dMaxErrorMmXY", r.dMaxErrorMmXY);
    putD("dMaxErrorPixX", r.dMaxErrorPixX);
    putD("dMaxErrorPixY", r.dMaxErrorPixY);
    putD("dMaxErrorPixXY", r.dMaxErrorPixXY);
    putD("dImageShowMmMinX", r.dImageShowMmMinX);
    putD("dImageShowMmMaxX", r.dImageShowMmMaxX);
    putD("dImageShowMmMinY", r.dImageShowMmMinY);
    putD("dImageShowMmMaxY", r.dImageShowMmMaxY);
    putD("dImageShowMmWidth", r.dImageShowMmWidth);
    putD("dImageShowMmHeight", r.dImageShowMmHeight);
    putD("dImageShowMmCenterX", r.dImageShowMmCenterX);
    putD("dImageShowMmCenterY", r.dImageShowMmCenterY);
    putI("nCalPtCount", r.nCalPtCount);

    Box src, trg;
    // Only pairs present in both lists are written; with none, the ranges below hold the Box start
    // values.
    const size_t n = std::min(r.source.size(), r.target.size());
    for (size_t i = 0; i < n; ++i) {
        putD(pointKey(i, "ColSrc"), r.source[i].col);
        putD(pointKey(i, "RowSrc"), r.source[i].row);
        putD(pointKey(i, "TransCol"), r.target[i].col);
        putD(pointKey(i, "TransRow"), r.target[i].row);
        src.add(r.source[i]);
        trg.add(r.target[i]);
    }
    for (const auto& [name, b] : {std::pair{"Src", src}, std::pair{"Trans", trg}}) {
        const std::string p = std::string("dGridPointRange") + name + "Pix";
        putD(p + "MinX", b.minX);
        putD(p + "MaxX", b.maxX);
        putD(p + "MinY", b.minY);
        putD(p + "MaxY", b.maxY);
        putD(p + "Width", b.maxX - b.minX);
        putD(p + "Height", b.maxY - b.minY);
        putD(p + "CenterX", (b.minX + b.maxX) / 2);
        putD(p + "CenterY", (b.minY + b.maxY) / 2);
    }
    // All writes reach the work file in this one commit.
    if (!ok || !ini.CommitBatch())
        return fail();
    fs::rename(work, path, ec);
    if (ec)
        return fail();
    return true;
}

int readCalibRecord(const std::string& path, const char* section, CalibRecord& out) {
    // Keys that are missing read as 0, which the range checks and usableRecord then reject.
    const langini::IniFile ini(path);
    ini.BeginRead();  // one reading of the file for all its keys
    CalibRecord r;
    auto getI = [&](const char* key) { return ini.ReadInt(section, key, 0); };
    auto getD = [&](const std::string& key) { return ini.ReadDouble(section, key, 0); };
    const long w = getI("nWidth"), h = getI("nHeight");
    // ReadInt gives a long, so sizes beyond int32_t are rejected before the casts.
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX)
        return -2;
    r.nWidth = static_cast<int32_t>(w);
    r.nHeight = static_cast<int32_t>(h);
    if (std::string(section) == kRadialSection) {
        for (size_t i = 0; i < 12; ++i)
            r.cameraParam[i] = getD("CameraParam_" + std::to_string(i));
        for (size_t i = 0; i < 12; ++i)
            r.cameraParamOut[i] = getD("CamParamOut_" + std::to_string(i));
    }
    r.dImageWidth = getD("dImageWidth");
    r.dImageHeight = getD("dImageHeight");
    r.iGridRowCount = static_cast<int32_t>(getI("iGridRowCount"));
    r.iGridColCount = static_cast<int32_t>(getI("iGridColCount"));
    r.iGridPointRowCount = static_cast<int32_t>(getI("iGridPointRowCount"));
    r.iGridPointColCount = static_cast<int32_t>(getI("iGridPointColCount"));
    r.dScalePixToMmX = getD("dScalePixToMmX");
    r.dScalePixToMmY = getD("dScalePixToMmY");
    r.dScalePixToMmAverage = getD("dScalePixToMmAverage");
    r.dGridPointSpacePixX = getD("dGridPointSpacePixX");
    r.dGridPointSpacePixY = getD("dGridPointSpacePixY");
    r.dGridPointSpacePixAverage = getD("dGridPointSpacePixAverage");
    r.dMaxErrorMmX = getD("dMaxErrorMmX");
    r.dMaxErrorMmY = getD("dMaxErrorMmY");
    r.dMaxErrorMmXY = getD("dMaxErrorMmXY");
    r.dMaxErrorPixX = getD("dMaxErrorPixX");
    r.dMaxErrorPixY = getD("dMaxErrorPixY");
    r.dMaxErrorPixXY = getD("dMaxErrorPixXY");
    r.dImageShowMmMinX = getD("dImageShowMmMinX");
    r.dImageShowMmMaxX = getD("dImageShowMmMaxX");
    r.dImageShowMmMinY = getD("dImageShowMmMinY");
    r.dImageShowMmMaxY = getD("dImageShowMmMaxY");
    r.dImageShowMmWidth = getD("dImageShowMmWidth");
    r.dImageShowMmHeight = getD("dImageShowMmHeight");
    r.dImageShowMmCenterX = getD("dImageShowMmCenterX");
    r.dImageShowMmCenterY = getD("dImageShowMmCenterY");
    const long count = getI("nCalPtCount");
    // At least nine points, and at most kMaxStoredPoints, so a corrupt count cannot drive the loop
    // below far.
    if (count < 9 || count > kMaxStoredPoints)
        return -2;
    r.nCalPtCount = static_cast<int32_t>(count);
    for (long i = 0; i < count; ++i) {
        const auto k = static_cast<size_t>(i);
        r.source.push_back({getD(pointKey(k, "ColSrc")), getD(pointKey(k, "RowSrc"))});
        r.target.push_back({getD(pointKey(k, "TransCol")), getD(pointKey(k, "TransRow"))});
    }
    // Returns -4 when the values read fail usableRecord, for example a zero scale from a missing
    // key.
    if (!usableRecord(r))
        return -4;
    out = std::move(r);
    return 1;
}

}  // namespace tarnel
