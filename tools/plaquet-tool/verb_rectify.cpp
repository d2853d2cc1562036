// plaquet-tool rectify: an image file rectified with a stored nine-point
// calibration, as the calibration library does it with a photograph.
#include "Verb.h"

#include "calibcore/CalibrateHandler.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

namespace plaquet::tool {

namespace {

// Turns LoadCalibParam's return code into message text. Any code other than -2 or -3 gets the
// generic text; the caller has already treated 1 as success.
const char* loadReason(int code) {
    switch (code) {
    case -2: return "no nine-point calibration in it (section \"Calib_Param_Proj\" missing or fewer than 9 points)";
    case -3: return "its points give no invertible mapping";
    default: return "cannot be loaded";
    }
}

int rectify(const std::vector<std::string>& args) {
    // The form is fixed and takes exactly four arguments, e.g. "rectify --calib cam.ini in.png
    // out.png"; "--calib" cannot be moved.
    if (args.size() != 4 || args[0] != "--calib")
        throw ToolError("usage: plaquet-tool rectify --calib FILE IN OUT");
    const std::string& calib = args[1];
    const std::string& in = args[2];
    const std::string& out = args[3];
    // Checked before loading, so a missing file reports "cannot open" and not a load code.
    if (!std::filesystem::is_regular_file(calib))
        throw ToolError("rectify: cannot open " + calib);
    tarnel::CalibrateHandler handler;
    const int loaded = handler.LoadCalibParam(calib);
    // Only 1 counts as a successful load.
    if (loaded != 1)
        throw ToolError("rectify: " + calib + ": " + loadReason(loaded));
    cv::Mat image;
    // imread runs only on a regular file; otherwise `image` stays empty and gets the same error.
    if (std::filesystem::is_regular_file(in))
        image = cv::imread(in, cv::IMREAD_UNCHANGED);
    if (image.empty())
        throw ToolError("rectify: cannot read the image " + in);
    const auto& rec = handler.activeRecord();
    // The image must match the calibration's size exactly. A 1920 x 1080 image against a 2048 x
    // 1536 calibration is refused before any warp.
    if (image.cols != rec.nWidth || image.rows != rec.nHeight)
        throw ToolError("rectify: " + in + " is " + std::to_string(image.cols) + " x " +
                        std::to_string(image.rows) + ", the calibration is for " +
                        std::to_string(rec.nWidth) + " x " + std::to_string(rec.nHeight));
    // The camera's buffers run bottom row first: the library turns the file
    // over, rectifies, and turns the result back before writing it.
    cv::flip(image, image, 0);
    // RectifyImage works on `image` in place; any result but 1 is a failure.
    if (handler.RectifyImage(image) != 1)
        throw ToolError("rectify: the warp failed");
    // Flipping back restores top-row-first order for the file written.
    cv::flip(image, image, 0);
    bool written = false;
    // imwrite may throw cv::Exception, for example for an unsupported extension. Catching it makes
    // a throw and a false return give the same error.
    try {
        written = cv::imwrite(out, image);
    } catch (const cv::Exception&) {
    }
    if (!written)
        throw ToolError("rectify: cannot write " + out);
    // ordered_json keeps the keys in insertion order. Width and height are those of the written
    // image, and image_mm comes from the calibration record.
    nlohmann::ordered_json j;
    j["out"] = out;
    j["width"] = image.cols;
    j["height"] = image.rows;
    j["image_mm"] = {{"min_x", rec.dImageShowMmMinX}, {"min_y", rec.dImageShowMmMinY},
                     {"width", rec.dImageShowMmWidth}, {"height", rec.dImageShowMmHeight}};
    std::cout << j.dump(2) << "\n";
    return 0;
}

RegisterVerb reg("rectify", "rectify --calib FILE IN OUT", rectify);

}  // namespace
}  // namespace plaquet::tool
