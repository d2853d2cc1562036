// The "not supported" warnings of window-manager-less platforms are dropped,
// other messages still reach the handler installed before.
#include "platform/qt/PlatformWarnings.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
QStringList gSeen;
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    gSeen << message;
}

// Changing the size limits of a shown window asks the platform to pass them on.
void changeSizeHints() {
    QWidget w;
    w.show();
    QApplication::processEvents();
    w.setMinimumSize(50, 40);
    w.setMaximumSize(500, 400);
    QApplication::processEvents();
}

bool sawSizeHintWarning() {
    for (const QString& m : gSeen)
        if (m == QStringLiteral("This plugin does not support propagateSizeHints()"))
            return true;
    return false;
}
} // namespace

TEST(PlatformWarnings, SizeHintWarningDroppedOthersPassed) {
    if (QApplication::platformName() != QStringLiteral("offscreen"))
        GTEST_SKIP() << "the warning comes from the offscreen platform";
    QtMessageHandler before = qInstallMessageHandler(capture);
    changeSizeHints();
    ASSERT_TRUE(sawSizeHintWarning()) << "the platform no longer warns; nothing to filter";

    gSeen.clear();
    plaquet::quietPlatformCapabilityWarnings();
    changeSizeHints();
    qWarning("a warning of our own");
    EXPECT_FALSE(sawSizeHintWarning()) << gSeen.join('\n').toStdString();
    EXPECT_TRUE(gSeen.contains(QStringLiteral("a warning of our own")));
    // Only that sentence: a warning merely mentioning it passes.
    qWarning("This plugin does not support raise() on window 3");
    EXPECT_TRUE(gSeen.contains(QStringLiteral("This plugin does not support raise() on window 3")));
    qInstallMessageHandler(before);
}
