// The demo's working session: import the sample shoe model, place pieces on
// the canvas with the mouse as an operator would, save the project.
#pragma once

#include <QString>

namespace plaquet {

class CPlaquetDlg;

/// Imports `drawing` into the window's project, places pieces through the
/// library panel and the canvas with synthetic mouse events, saves the
/// project and screenshots into `outDir`. Returns 0, or 1 with a message on
/// standard error.
int runLayoutDemo(CPlaquetDlg& dlg, const QString& drawing, const QString& outDir);

/// Hands the placed layout to a running companion cutting program and, when
/// `companionOutDir` (the folder the companion writes its layouts to) is
/// given, copies the companion's drawing of it to `outDir` as
/// "companion-layout.svg". Without a companion it says so in one line and
/// returns 0; 1 when the export went wrong.
int exportToCompanion(CPlaquetDlg& dlg, const QString& outDir, const QString& companionOutDir);

} // namespace plaquet
