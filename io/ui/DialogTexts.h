// The language table lookup in the form the dialogs' text helper takes.
#pragma once

#include "settings/LanguageTable.h"

#include <QString>

#include <functional>

namespace plaquet {

/// Looks ids up in `texts`, which must outlive the returned function.
inline std::function<QString(int)> languageText(const LanguageTable& texts) {
    return [&texts](int id) { return QString::fromStdString(texts.text(id)); };
}

} // namespace plaquet
