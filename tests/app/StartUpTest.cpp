// Start-up in real processes and captions applied from the language table.
#include "app/CPlaquetDlg.h"
#include "app/QtTranslations.h"
#include "settings/AppState.h"
#include "platform/qt/TextIds.h"

#include "../platform/TempDir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;


TEST(StartUp, SecondInstanceSaysItIsRunningWhileTheFirstKeepsRunning) {
    test::TempDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString exe = QStringLiteral(PLAQUET_BIN_DIR "/MorvanePlaquet");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe);
    ASSERT_TRUE(first.waitForStarted(5000));
    const std::string lock = runtime.file("MorvanePlaquet.lock");
    // Polls up to 100 times at 50 ms each, about five seconds, until the first instance has
    // created its lock file in the private runtime folder; only then is the second start
    // meaningful.
    for (int i = 0; i < 100 && !std::filesystem::exists(lock); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(std::filesystem::exists(lock));
    // A further 200 ms passes after the lock appears, before the second process starts.
    QTest::qWait(200);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe);
    ASSERT_TRUE(second.waitForStarted(5000));
    QByteArray err;
    // Standard error arrives in pieces, so it is added up over as many as 100 reads of at most 100
    // ms each; the loop stops as soon as the gathered text holds the message.
    for (int i = 0; i < 100 && !err.contains("It is running!"); ++i) {
        second.waitForReadyRead(100);
        err += second.readAllStandardError();
    }
    EXPECT_TRUE(err.contains("It is running!"));
    // The second instance is killed rather than awaited, because only its message matters; the
    // first must still be running afterwards, showing that the refused start left it alone.
    second.kill();
    second.waitForFinished(5000);

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

TEST(StartUp, CaptionsComeFromTextIdsAndMissingIdsShowAsNumbers) {
    LanguageTable table;
    table.add(1, "OK!");
    table.add(131, "Main");
    QDialog dlg;
    auto* ok = new QPushButton(&dlg);
    setTextId(ok, 1);
    auto* label = new QLabel(&dlg);
    setTextId(label, 1025);
    auto* untouched = new QLabel("fixed", &dlg);
    // Id 131 becomes the window title and each child tagged with an id gets that id's text. Id
    // 1025 has no entry, so its label shows the number itself. The label without an id keeps
    // "fixed".
    applyTexts(&dlg, 131, [&](int id) { return QString::fromStdString(table.text(id)); });
    EXPECT_EQ(dlg.windowTitle(), "Main");
    EXPECT_EQ(ok->text(), "OK!");
    EXPECT_EQ(label->text(), "1025");
    EXPECT_EQ(untouched->text(), "fixed");
}

TEST(StartUp, MainWindowTitleAndKeysThatNeverClose) {
    CPlaquetDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "MorvanePlaquet_V2604201");
    dlg.SetTitleSuffix("/tmp/job.plq");
    EXPECT_EQ(dlg.windowTitle(), "MorvanePlaquet_V2604201 - /tmp/job.plq");
    dlg.show();
    // Escape and Return would close a plain QDialog; here the window stays visible and its result
    // stays 0.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
}

TEST(StartUp, QtsOwnTextsFollowTheChosenLanguage) {
    // The button a message box shows for Cancel, as Qt names it.
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_EQ(cancel(), "Cancel");
    // Language indices 1 and 2 give no translator; only index 0 installs one.
    EXPECT_EQ(installQtTranslations(1), nullptr);
    EXPECT_EQ(installQtTranslations(2), nullptr);
    {
        // The translator lives only inside this block; once the unique_ptr is destroyed, the text
        // is English again.
        std::unique_ptr<QTranslator> chinese = installQtTranslations(0);
        ASSERT_NE(chinese, nullptr) << "qt6-translations-l10n is not installed";
        EXPECT_EQ(cancel(), QString::fromUtf8("取消"));
    }
    EXPECT_EQ(cancel(), "Cancel") << "gone with its translator";
}
