// Qt's translations for the chosen language.
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace plaquet {

std::unique_ptr<QTranslator> installQtTranslations(int32_t language) {
    if (language != 0)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    // "qt_zh_CN" gathers the modules' catalogs (qtbase among them).
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace plaquet
