// Start-up of the program, in the order the settings and texts depend on.
#include "CPlaquetApp.h"

#include "CPlaquetDlg.h"
#include "QtTranslations.h"
#include "settings/AppState.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>

namespace plaquet {

StartFolders StartFolders::ofProgram() {
    return {programFolder(), baseFolder(), userConfigFolder(programFolder())};
}

ProgramStart::ProgramStart(const StartFolders& folders, const std::string& companionSocket) {
    AppState& state = appState();
    state.startUp(folders.program, folders.base, folders.config);
    // Qt's own buttons and the file dialog speak the chosen language too.
    mQtTexts = installQtTranslations(state.settings.language);

    QApplication::setWindowIcon(CPlaquetDlg::programIcon());
    mWindow = std::make_unique<CPlaquetDlg>();
    mWindow->startCompanion(companionSocket);
    mWindow->startRecovery();
    // The main window is not modal: a modal main window blocks every window
    // of the program that is not its descendant (a library's dialog, a
    // message box without a parent) from the operator's clicks and keys.
    mWindow->show();
}

ProgramStart::~ProgramStart() = default;

int CPlaquetApp::Run() {
    SingleInstance instance(executableName());
    if (!instance.isFirst()) {
        std::fprintf(stderr, "It is running!\n");
        std::fflush(stderr);
        QMessageBox::information(nullptr, QString::fromUtf8(kProgramTitle), "It is running!");
        return 0;
    }
    ProgramStart start(StartFolders::ofProgram());
    // The program ends when the main window is closed (its closing questions
    // answered), whatever other window is still open.
    QObject::connect(&start.window(), &QDialog::finished, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 0;
}

} // namespace plaquet
