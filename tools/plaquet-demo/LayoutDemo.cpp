// Drives the main window the way an operator does: each piece is taken with
// a click in the library and dropped with a click on the canvas, so what the
// screenshots show went through the same event paths as real use.
#include "LayoutDemo.h"

#include "app/CPlaquetDlg.h"
#include "app/core/AppState.h"
#include "io/core/DrawingReaders.h"
#include "io/core/FontTextOutliner.h"
#include "io/core/ImportPipeline.h"
#include "platform/TextCodec.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QDir>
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

bool importSample(CPlaquetDlg& dlg, const QString& drawing) {
    Settings settings = appState().settings;
    const std::string path = drawing.toStdString();
    DrawingReadResult read = DrawingReaders::standard().read(path, settings);
    if (!read.ok) {
        std::fprintf(stderr, "plaquet-demo: %s\n", read.error.c_str());
        return false;
    }
    ImportPipeline pipeline;
    ImportPipeline::Prepared prepared = pipeline.prepare(std::move(read.ring), path, settings);
    if (prepared.askNaming) {
        // What an operator picks in the naming dialog for texts like "Vamp#38".
        settings.txt_type = 0;
        settings.split_ch = "#";
        settings.chosenParts = {0, 1};
    }
    std::optional<DrawingRecord> record = pipeline.finish(settings, fontTextOutliner());
    if (!record) {
        std::fprintf(stderr, "plaquet-demo: the sample drawing gave no pieces\n");
        return false;
    }
    dlg.project().drawings.push_back(std::move(*record));
    dlg.library()->refresh();
    dlg.markChanged();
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
    if (placed != static_cast<int>(std::size(drops))) {
        std::fprintf(stderr, "plaquet-demo: %zu drops placed %d pieces\n", std::size(drops), placed);
        return 1;
    }
    return 0;
}

} // namespace plaquet
