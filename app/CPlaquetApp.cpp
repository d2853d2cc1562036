// Start-up of the program, in the order the settings and texts depend on.
#include "CPlaquetApp.h"

#include "CPlaquetDlg.h"
#include "QtTranslations.h"
#include "settings/AppState.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace plaquet {

int CPlaquetApp::Run() {
    SingleInstance instance(executableName());
    if (!instance.isFirst()) {
        std::fprintf(stderr, "It is running!\n");
        std::fflush(stderr);
        QMessageBox::information(nullptr, QString::fromUtf8(kProgramTitle), "It is running!");
        return 0;
    }
    AppState& state = appState();
    state.startUp(programFolder(), baseFolder(), userConfigFolder(programFolder()));
    // Qt's own buttons and the file dialog speak the chosen language too.
    std::unique_ptr<QTranslator> qtTexts = installQtTranslations(state.settings.language);

    QApplication::setWindowIcon(CPlaquetDlg::programIcon());
    CPlaquetDlg dlg;
    dlg.startCompanion();
    dlg.startRecovery();
    dlg.exec();
    return 0;
}

} // namespace plaquet
