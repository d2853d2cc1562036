// Qt's own texts (message box buttons, the file dialog) in the language the
// operator chose, from the translations the system ships.
#pragma once

#include <QTranslator>

#include <cstdint>
#include <memory>

namespace plaquet {

/// Installs Qt's translations for the `language` setting (0 Chinese); the
/// returned translator stays installed as long as it lives. None for
/// English and the other language (Qt's own texts are English), and none
/// when the system has no translations installed.
std::unique_ptr<QTranslator> installQtTranslations(int32_t language);

} // namespace plaquet
