// Drives the main window the way an operator does: each piece is taken with
// a click in the library and dropped with a click on the canvas, so what the
// screenshots show went through the same event paths as real use.
#include "LayoutDemo.h"

#include "app/CPlaquetDlg.h"
#include "settings/AppState.h"
#include "io/ui/CImportSetDlg.h"
#include "io/ui/CompanionLink.h"
#include "platform/qt/TextIds.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"
#include "workspace/ui/CSelPartShowDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTest>

#include <cstdio>

namespace plaquet {

namespace {

void settle() {
    QApplication::processEvents();
    QTest::qWait(35); // lets the canvas's repaint tick run once
    QApplication::processEvents();
}

// The operator's choices in the naming dialog for texts like "Vamp#38":
// name from the text, parts 0 and 1 joined ("Vamp38": name Vamp, size 38).
int answerNamingDialog(QDialog& dialog) {
    if (!dynamic_cast<CImportSetDlg*>(&dialog))
        return dialog.exec();
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        const int id = box->property(kTextIdProperty).toInt();
        if (id == 1022 || id == 1023)
            box->setChecked(id == 1022);
    }
    if (auto* parts = dialog.findChild<QListWidget*>(QStringLiteral("1012"))) {
        for (int i = 0; i < parts->count(); ++i)
            parts->item(i)->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
    }
    dialog.accept();
    return dialog.result();
}

// Through the window's own import: file dialog, read on the worker thread
// under the loading window, naming dialog, second phase.
bool importSample(CPlaquetDlg& dlg, const QString& drawing) {
    const size_t before = dlg.project().drawings.size();
    dlg.setFilePicker([drawing](bool, const QString&) { return drawing; });
    CPlaquetDlg::runDialog = answerNamingDialog;
    dlg.startImport();
    const bool finished = QTest::qWaitFor([&] { return !dlg.importBusy(); }, 30000);
    CPlaquetDlg::runDialog = [](QDialog& d) { return d.exec(); };
    if (!finished || dlg.project().drawings.size() != before + 1) {
        std::fprintf(stderr, "plaquet-demo: %s was not imported\n", qPrintable(drawing));
        return false;
    }
    return true;
}

bool save(QWidget& w, const QString& path) {
    if (w.grab().save(path)) {
        std::printf("plaquet-demo: screenshot saved to %s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "plaquet-demo: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int runLayoutDemo(CPlaquetDlg& dlg, const QString& drawing, const QString& outDir) {
    const QDir out(outDir);
    if (!importSample(dlg, drawing))
        return 1;
    settle();
    if (!save(dlg, out.absoluteFilePath("main_window_imported.png")))
        return 1;

    CGraphicLibDlg* library = dlg.library();
    CITSViewDlg* canvas = dlg.canvas();
    const CanvasView& view = canvas->view();
    const int placedBefore = static_cast<int>(dlg.project().placed.size());
    // The operator takes each piece with a single click: clicks on the same
    // cell are a second apart, never the double click that opens the
    // quantity dialog.
    library->setClock([t = int64_t{0}]() mutable { return t += 1000; });

    // (piece column in the library, drop point in mm on the table).
    struct Drop {
        int column;
        double x, y;
    };
    const Drop drops[] = {{0, 250, 200}, {0, 250, 420}, {1, 600, 190},
                          {1, 600, 380}, {2, 860, 220}, {3, 1050, 180},
                          {4, 350, 640}};
    for (const Drop& d : drops) {
        const CellRect cell = library->layout().cellRect(0, d.column);
        QTest::mouseClick(library->viewport(), Qt::LeftButton, {},
                          QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        settle();
        const QPoint at(view.pxX(d.x), view.pxY(d.y));
        QTest::mouseMove(canvas, at);
        settle();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        settle();
    }
    // The pointer leaves the table, taking the piece under it along.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    settle();

    const int placed = static_cast<int>(dlg.project().placed.size()) - placedBefore;
    std::printf("plaquet-demo: %d pieces placed with the mouse\n", placed);
    if (!save(dlg, out.absoluteFilePath("main_window.png")) ||
        !save(*canvas, out.absoluteFilePath("layout_canvas.png")))
        return 1;

    const QString project = out.absoluteFilePath("demo_layout.plq");
    dlg.setFilePicker([project](bool, const QString&) { return project; });
    if (!dlg.saveProject()) {
        std::fprintf(stderr, "plaquet-demo: the project could not be saved\n");
        return 1;
    }
    std::printf("plaquet-demo: project saved to %s\n", dlg.session().currentPath().c_str());

    // The drawing's display settings, opened from the library's menu, looked
    // at and left with Cancel.
    bool shown = false;
    CPlaquetDlg::runDialog = [&](QDialog& d) {
        auto* display = dynamic_cast<CSelPartShowDlg*>(&d);
        if (!display)
            return d.exec();
        display->show(); // over the screen, as the operator gets it
        settle();
        shown = save(*display, out.absoluteFilePath("display_settings.png"));
        display->reject();
        return display->result();
    };
    const CellRect first = library->layout().cellRect(0, 0);
    QTest::mouseClick(library->viewport(), Qt::LeftButton, {},
                      QPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2));
    library->runCommand(CGraphicLibDlg::kDisplaySettings);
    CPlaquetDlg::runDialog = [](QDialog& d) { return d.exec(); };
    if (!shown)
        return 1;
    if (placed != static_cast<int>(std::size(drops))) {
        std::fprintf(stderr, "plaquet-demo: %zu drops placed %d pieces\n", std::size(drops), placed);
        return 1;
    }
    return 0;
}

int exportToCompanion(CPlaquetDlg& dlg, const QString& outDir, const QString& companionOutDir) {
    dlg.startCompanion();
    if (!dlg.companion() || !dlg.companion()->findCompanion()) {
        std::printf("plaquet-demo: no companion cutting program is running; the layout was not "
                    "exported\n");
        return 0;
    }
    // The companion writes what it receives before it answers, so its newest
    // drawing is there when the export returns.
    const QDir companionOut(companionOutDir);
    const QStringList svgFilter{QStringLiteral("layout-*.svg")};
    const QStringList before = companionOut.entryList(svgFilter, QDir::Files, QDir::Name);
    dlg.exportLayout(false);
    if (companionOutDir.isEmpty()) {
        std::printf("plaquet-demo: layout exported to the companion\n");
        return 0;
    }
    const QStringList after = companionOut.entryList(svgFilter, QDir::Files, QDir::Name);
    if (after.size() <= before.size()) {
        std::fprintf(stderr, "plaquet-demo: the companion wrote no layout into %s\n",
                     qPrintable(companionOutDir));
        return 1;
    }
    const QString target = QDir(outDir).absoluteFilePath(QStringLiteral("companion-layout.svg"));
    QFile::remove(target);
    if (!QFile::copy(companionOut.absoluteFilePath(after.last()), target)) {
        std::fprintf(stderr, "plaquet-demo: cannot write %s\n", qPrintable(target));
        return 1;
    }
    std::printf("plaquet-demo: layout exported to the companion; its drawing saved to %s\n",
                qPrintable(target));
    return 0;
}

} // namespace plaquet
