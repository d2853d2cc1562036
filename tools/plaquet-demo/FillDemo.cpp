// The fill demo: after the hide demo the layout holds hand-placed pieces on
// an accepted hide with a defect and a grade-C zone; the fill nests what is
// still to cut around them for three seconds.
#include "FillDemo.h"

#include "app/CPlaquetDlg.h"
#include "app/MainWindowExtras.h"
#include "nesting/ui/CAutoFillDlg.h"
#include "settings/AppState.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace plaquet {

int runFillDemo(CPlaquetDlg& dlg, const QString& outDir) {
    // A short run; the demo's settings live in its own folder.
    appState().settings.autofill_s = 3;
    const size_t before = dlg.project().placed.size();
    CAutoFillDlg* fill = dlg.extras()->openAutoFill();
    QDeadlineTimer deadline(60000);
    while (fill->running() && !deadline.hasExpired())
        QTest::qWait(50);
    QApplication::processEvents();
    if (fill->running() || fill->proposal().empty()) {
        std::fprintf(stderr, "plaquet-demo: the fill proposed nothing (%s)\n",
                     qPrintable(fill->statusText()));
        return 1;
    }
    std::printf("plaquet-demo: fill: %s\n", qPrintable(fill->counterText()));
    dlg.canvas()->redrawAll();
    QTest::qWait(100);
    const QString path = QDir(outDir).absoluteFilePath("fill.png");
    if (!dlg.grab().save(path)) {
        std::fprintf(stderr, "plaquet-demo: cannot save %s\n", qPrintable(path));
        return 1;
    }
    std::printf("plaquet-demo: screenshot saved to %s\n", qPrintable(path));
    const size_t added = fill->acceptProposal();
    if (dlg.project().placed.size() != before + added || added == 0) {
        std::fprintf(stderr, "plaquet-demo: the accepted fill added %zu pieces to %zu\n", added,
                     before);
        return 1;
    }
    std::printf("plaquet-demo: fill accepted: %zu pieces added to %zu\n", added, before);
    return 0;
}

} // namespace plaquet
