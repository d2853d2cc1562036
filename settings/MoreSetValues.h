// What the settings dialog shows, and what its OK and its calibrate button
// do to the settings, without the window.
#pragma once

#include "Settings.h"

#include <string>

namespace plaquet {

struct MoreSetValues {
    int32_t language = 0;  // index in the language list
    std::string layoutDis; // edit texts as typed
    std::string rotateAng1;
    std::string rotateAng2;
    bool showGrid = false;
    bool showTxt = false;
    bool autoLeftRight = false;
    bool fillPart = false;
    bool flagExport = false;
    bool useCamera = false;
    bool minApp = false;

    /// The dialog's initial state: spacing "%.1f", rotation steps "%.2f".
    static MoreSetValues fromSettings(const Settings& s);
};

/// What the caller of the dialog reacts to after OK.
struct MoreSetOutcome {
    bool fillPartChanged = false;
    bool autoLeftRightSwitchedOn = false;
    bool saved = false; // the file write succeeded
};

/// OK: takes every value into `settings` (a spacing of 0.0001 or less becomes
/// 0.5; text that is no number counts as 0) and writes the dialog's keys in
/// one atomic write to `path`.
MoreSetOutcome applyMoreSet(const MoreSetValues& values, Settings& settings,
                            const std::string& path);

/// The calibrate button: the camera is switched on and stored at once; no
/// other value of the dialog is taken.
bool storeCameraForCalibration(Settings& settings, const std::string& path);

} // namespace plaquet
