// The language table lookup in the form the dialogs' text helper takes.
#pragma once

#include "settings/AppState.h"

#include <QString>

namespace plaquet {

inline QString languageText(int id) {
    return QString::fromStdString(appState().text(id));
}

} // namespace plaquet
