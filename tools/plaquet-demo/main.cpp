// plaquet-demo: drives the real windows in-process (normally on Qt's
// offscreen platform) and saves screenshots, for machines without a display.
#include "CalibrationDemo.h"
#include "DialogShots.h"
#include "HideDemo.h"
#include "LayoutDemo.h"
#include "ProjectorDemo.h"
#include "SizeMarkDemo.h"
#include "app/CPlaquetDlg.h"
#include "app/QtTranslations.h"
#include "settings/AppState.h"
#include "platform/ProgramFolder.h"
#include "platform/LargePages.h"
#include "platform/qt/PlatformWarnings.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    plaquet::useLargeHeapPages(argv);
    QApplication app(argc, argv);
    plaquet::quietPlatformCapabilityWarnings();
    // plaquet-demo [OUT_DIR] [--companion-out DIR]: DIR is where the running
    // companion writes the layouts it receives.
    QString outDir = QStringLiteral("out/demo"), companionOut;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--companion-out") && i + 1 < argc)
            companionOut = QString::fromLocal8Bit(argv[++i]);
        else
            outDir = a;
    }
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "plaquet-demo: cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    plaquet::AppState& state = plaquet::appState();
    state.startUp(plaquet::programFolder(), plaquet::baseFolder(),
                  plaquet::userConfigFolder(plaquet::programFolder()));
    auto qtTexts = plaquet::installQtTranslations(state.settings.language);

    plaquet::CPlaquetDlg dlg;
    dlg.setWindowState(Qt::WindowNoState);
    dlg.resize(1400, 860);
    dlg.show();
    app.processEvents();

    const QString sample =
        QString::fromStdString(plaquet::baseFolder()) + QStringLiteral("Samples/shoe_model.dxf");
    if (plaquet::runLayoutDemo(dlg, sample, outDir) != 0)
        return 1;
    if (plaquet::runSizeMarkDemo(dlg, outDir) != 0)
        return 1;
    if (plaquet::runProjectorDemo(outDir) != 0)
        return 1;
    if (plaquet::saveDialogScreenshots(outDir) != 0)
        return 1;
    if (plaquet::runCalibrationDemo(dlg, outDir) != 0)
        return 1;
    if (plaquet::runHideDemo(dlg, outDir) != 0)
        return 1;
    return plaquet::exportToCompanion(dlg, outDir, companionOut);
}
