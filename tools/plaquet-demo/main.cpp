// plaquet-demo: drives the real windows in-process (normally on Qt's
// offscreen platform) and saves screenshots, for machines without a display.
#include "CalibrationDemo.h"
#include "DialogShots.h"
#include "FillDemo.h"
#include "HideDemo.h"
#include "LayoutDemo.h"
#include "ProjectorDemo.h"
#include "SizeMarkDemo.h"
#include "app/CPlaquetDlg.h"
#include "app/QtTranslations.h"
#include "platform/LargePages.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/PlatformWarnings.h"
#include "settings/AppState.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    plaquet::useLargeHeapPages(argv);
    QApplication app(argc, argv);
    plaquet::quietPlatformCapabilityWarnings();
    // plaquet-demo [OUT_DIR] [--companion-out DIR] [--config DIR]: the
    // companion writes the layouts it receives to --companion-out; the
    // session's settings, size library, calibration and photographs go to
    // --config, by default OUT_DIR/config. The program folder stays as built,
    // so the next real start inherits nothing from a demo.
    QString outDir = QStringLiteral("out/demo"), companionOut, configDir;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--companion-out") && i + 1 < argc)
            companionOut = QString::fromLocal8Bit(argv[++i]);
        else if (a == QStringLiteral("--config") && i + 1 < argc)
            configDir = QString::fromLocal8Bit(argv[++i]);
        else
            outDir = a;
    }
    if (configDir.isEmpty())
        configDir = outDir + QStringLiteral("/config");
    for (const QString& dir : {outDir, configDir}) {
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "plaquet-demo: cannot create %s\n", qPrintable(dir));
            return 1;
        }
    }
    const std::string config = QDir(configDir).absolutePath().toStdString() + "/";
    plaquet::AppState& state = plaquet::appState();
    state.startUp(plaquet::programFolder(), plaquet::baseFolder(), config);
    std::printf("plaquet-demo: configuration folder %s\n", config.c_str());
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
    if (plaquet::runFillDemo(dlg, outDir) != 0)
        return 1;
    return plaquet::exportToCompanion(dlg, outDir, companionOut);
}
