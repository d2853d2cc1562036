// The demo's size marks: the library menu's edit-shape entry on one size of
// the sample model, two marks clicked onto its outline, carried to the other
// size of the same part, and a screenshot of the editor.
#pragma once

#include <QString>

namespace plaquet {

class CPlaquetDlg;

/// Runs on the window's project after the layout demo. Saves
/// "size_marks.png" into `outDir`. Returns 0, or 1 with a message on
/// standard error.
int runSizeMarkDemo(CPlaquetDlg& dlg, const QString& outDir);

} // namespace plaquet
