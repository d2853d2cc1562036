// The demo's calibration: the nine-point calibration dialog run on the
// synthetic photograph of the table (no machine, no camera), the crosses
// clicked and numbered, the calibration, and "拍照" laying the rectified
// photograph under the layout; screenshots of each step.
#pragma once

#include <QString>

namespace plaquet {

class CPlaquetDlg;

/// Saves "calibration_photo.png", "calibration_marks.png" and
/// "main_window_photo.png" into `outDir`. Returns 0, or 1 with a message on
/// standard error.
int runCalibrationDemo(CPlaquetDlg& dlg, const QString& outDir);

} // namespace plaquet
