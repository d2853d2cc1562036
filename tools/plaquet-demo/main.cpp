// plaquet-demo: drives the real windows in-process (normally on Qt's
// offscreen platform) and saves screenshots, for machines without a display.
#include "CalibrationDemo.h"
#include "DialogShots.h"
#include "LayoutDemo.h"
#include "SizeMarkDemo.h"
#include "app/CPlaquetDlg.h"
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
    QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("out/demo");
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "plaquet-demo: cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    plaquet::AppState& state = plaquet::appState();
    state.startUp(plaquet::programFolder(), plaquet::baseFolder());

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
    if (plaquet::saveDialogScreenshots(outDir) != 0)
        return 1;
    return plaquet::runCalibrationDemo(dlg, outDir);
}
