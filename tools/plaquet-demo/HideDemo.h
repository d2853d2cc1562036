// The hide on the photograph: "识别皮料" after "拍照", the outline accepted,
// zones drawn by clicks on the canvas; saves hide.png.
#pragma once

#include <QString>

namespace plaquet {

class CPlaquetDlg;

int runHideDemo(CPlaquetDlg& dlg, const QString& outDir);

} // namespace plaquet
