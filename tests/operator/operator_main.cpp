// main() of the operator suite: one QApplication on the offscreen platform
// with a screen of a workshop PC (1920 x 1080), or on the platform the
// caller chose (QT_QPA_PLATFORM other than plain "offscreen", e.g. xcb under
// Xvfb).
#include "platform/qt/PlatformWarnings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" PLAQUET_SOURCE_DIR "/tests/operator/screen.json");
    QApplication app(argc, argv);
    plaquet::quietPlatformCapabilityWarnings(); // as the program does
    return RUN_ALL_TESTS();
}
