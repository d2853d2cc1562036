// "自动填充" on the demo's hide: the rest filled with a short time limit,
// the proposal shown over the photograph and accepted; saves fill.png.
#pragma once

#include <QString>

namespace plaquet {

class CPlaquetDlg;

int runFillDemo(CPlaquetDlg& dlg, const QString& outDir);

} // namespace plaquet
