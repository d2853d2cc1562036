// Screenshots of the main dialogs for plaquet-demo.
#pragma once

#include <QString>

namespace plaquet {

/// Saves one "dialog_<name>.png" per dialog into `outDir`; 0 on success.
int saveDialogScreenshots(const QString& outDir);

} // namespace plaquet
