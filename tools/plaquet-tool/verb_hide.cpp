// plaquet-tool hide: the hide found on a rectified photograph, in machine
// millimetres through a stored calibration's image rectangle.
#include "Verb.h"

#include "calibcore/CalibrateHandler.h"
#include "leather/core/HideDetector.h"
#include "platform/AtomicFile.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

// Turns a ring into a JSON array of [x, y] pairs in millimetres.
nlohmann::json ringJson(const RingMm& ring) {
    nlohmann::json out = nlohmann::json::array();
    for (const PointMm& p : ring)
        out.push_back({p.x, p.y});
    return out;
}

int hide(const std::vector<std::string>& args) {
    std::string photo, calib, outFile;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option is taken only when a value follows it, so "--calib" as the last argument falls
        // through to the usage error, as does a second photo argument.
        if (args[i] == "--calib" && i + 1 < args.size())
            calib = args[++i];
        else if (args[i] == "--out" && i + 1 < args.size())
            outFile = args[++i];
        else if (photo.empty() && args[i].rfind("--", 0) != 0)
            photo = args[i];
        else
            throw ToolError("usage: plaquet-tool hide PHOTO --calib FILE [--out FILE.json]");
    }
    if (photo.empty() || calib.empty())
        throw ToolError("usage: plaquet-tool hide PHOTO --calib FILE [--out FILE.json]");
    // LoadCalibParam must return exactly 1; any other code means no usable nine-point calibration.
    if (!std::filesystem::is_regular_file(calib))
        throw ToolError("hide: cannot open " + calib);
    tarnel::CalibrateHandler handler;
    if (handler.LoadCalibParam(calib) != 1)
        throw ToolError("hide: " + calib + " holds no usable nine-point calibration");
    cv::Mat image;
    if (std::filesystem::is_regular_file(photo)) {
        // Exceptions from imread are caught, so an unreadable file ends in the same message as an
        // empty image.
        try {
            image = cv::imread(photo, cv::IMREAD_COLOR);
        } catch (const cv::Exception&) {
        }
    }
    if (image.empty())
        throw ToolError("hide: cannot read the image " + photo);
    const auto& rec = handler.activeRecord();
    // The photo must have exactly the pixel size stored in the calibration, because the millimetre
    // rectangle passed on comes from that record.
    if (image.cols != rec.nWidth || image.rows != rec.nHeight)
        throw ToolError("hide: " + photo + " is " + std::to_string(image.cols) + " x " +
                        std::to_string(image.rows) + ", the calibration is for " +
                        std::to_string(rec.nWidth) + " x " + std::to_string(rec.nHeight));
    // The record's displayed image extent (minimum x, minimum y, width, height) is the millimetre
    // rectangle the photo is mapped onto.
    const leather::ImageRectMm rect{rec.dImageShowMmMinX, rec.dImageShowMmMinY,
                                    rec.dImageShowMmWidth, rec.dImageShowMmHeight};
    const leather::HideDetection found = leather::detectHide(image, rect);
    if (!found.found)
        throw ToolError("hide: no hide found on " + photo + ": " + found.reason);
    nlohmann::ordered_json j;
    j["outline_mm"] = ringJson(found.hide.outline);
    nlohmann::json holes = nlohmann::json::array();
    for (const RingMm& h : found.hide.holes)
        holes.push_back(ringJson(h));
    j["holes_mm"] = holes;
    j["area_mm2"] = found.areaMm2;
    j["holes_area_mm2"] = found.holesAreaMm2;
    const std::string text = j.dump() + "\n";
    if (outFile.empty()) {
        std::cout << text;
        return 0;
    }
    // With --out the JSON goes to the file through writeFileAtomically and nothing is printed; a
    // non-empty error text throws.
    const std::string error = writeFileAtomically(outFile, text);
    if (!error.empty())
        throw ToolError("hide: " + error);
    return 0;
}

RegisterVerb reg("hide", "hide PHOTO --calib FILE [--out FILE.json]", hide);

} // namespace
} // namespace plaquet::tool
