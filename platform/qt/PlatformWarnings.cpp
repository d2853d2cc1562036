// A message handler that filters the platform plugin's "not supported"
// warnings out of Qt's output.
#include "PlatformWarnings.h"

#include <QString>
#include <QtGlobal>

#include <cstring>

namespace plaquet {

namespace {
QtMessageHandler gPrevious = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && isPlatformCapabilityWarning(message.toUtf8().constData()))
        return;
    if (gPrevious)
        gPrevious(type, context, message);
}
} // namespace

bool isPlatformCapabilityWarning(const char* message) {
    // Qt's platform window writes them without a category, one sentence each:
    // "This plugin does not support propagateSizeHints()".
    static constexpr const char kPrefix[] = "This plugin does not support ";
    if (!message || std::strncmp(message, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const size_t n = std::strlen(message);
    return n > sizeof kPrefix + 1 && std::strcmp(message + n - 2, "()") == 0 &&
           std::strchr(message + sizeof kPrefix - 1, ' ') == nullptr;
}

void quietPlatformCapabilityWarnings() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    gPrevious = qInstallMessageHandler(filter);
}

} // namespace plaquet
