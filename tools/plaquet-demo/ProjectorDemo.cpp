// Projector demo: a station of its own (canvas, projector window, sample
// model), driven by mouse events on the projection.
#include "ProjectorDemo.h"

#include "projection/ui/CPrjGraphicLibDlg.h"
#include "projection/ui/CProjectionDlg.h"
#include "settings/AppState.h"
#include "tools/common/SamplePieces.h"
#include "tools/plaquet-companion/CalibrationBuilder.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace plaquet {

namespace {

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

} // namespace

int runProjectorDemo(const QString& outDir) {
    AppState state;
    // What the simulated companion sends with --tiles 2x1 --tile-size 1920x1080
    // --keystone 0.08 --grid 24x18.
    companion::CalibrationOptions o;
    o.tileColumns = 2;
    o.tileRows = 1;
    o.tileWidth = 1920;
    o.tileHeight = 1080;
    o.gridColumns = 24;
    o.gridRows = 18;
    o.keystone = 0.08;
    state.machine.calibration = companion::buildCalibration(o);
    state.machine.projectionAvailable = true;
    state.settings.fill_part = 1;
    state.settings.show_txt = 1;
    state.fillColors.addSize({1, 0xE09040, "38"}); // blue
    state.fillColors.addSize({1, 0x30A0F0, "39"}); // orange

    Project project = sample::project();
    CITSViewDlg canvas(state);
    canvas.setProject(&project);
    canvas.resize(1200, 900);
    canvas.show();
    CProjectionDlg* projector = CProjectionDlg::createFor(canvas, state);
    projector->setFillColors(&state.fillColors);
    QApplication::processEvents();
    canvas.repaint(); // fits the work area

    // Pieces taken from the library and dropped on the projection, across
    // both projectors.
    const struct {
        int drawing, piece;
        QPoint at;
    } drops[] = {{0, 0, {700, 420}},  {0, 1, {1250, 380}}, {1, 0, {1800, 450}}, {0, 2, {2350, 420}},
                 {1, 2, {2800, 600}}, {0, 3, {900, 800}},  {1, 1, {1600, 820}}, {0, 4, {2300, 800}}};
    for (const auto& d : drops) {
        canvas.takePiece(d.drawing, d.piece);
        send(projector, QEvent::MouseMove, d.at);
        send(projector, QEvent::MouseButtonPress, d.at, Qt::LeftButton);
        send(projector, QEvent::MouseButtonRelease, d.at, Qt::LeftButton);
    }
    // The next piece in hand, and the library opened by the extra button.
    canvas.takePiece(1, 0);
    send(projector, QEvent::MouseMove, {3150, 420});
    send(projector, QEvent::MouseButtonRelease, {3150, 120}, Qt::XButton1);
    if (project.placed.size() < 6) {
        std::fprintf(stderr, "plaquet-demo: only %zu pieces placed on the projector\n", project.placed.size());
        return 1;
    }

    QImage frame = projector->grabFrame();
    {
        QPainter p(&frame);
        CPrjGraphicLibDlg* library = projector->libraryPanel();
        p.drawPixmap(library->geometry().topLeft() - projector->geometry().topLeft(), library->grab());
    }
    const QString path = QDir(outDir).absoluteFilePath("projector.png");
    if (!frame.save(path)) {
        std::fprintf(stderr, "plaquet-demo: cannot save %s\n", qPrintable(path));
        return 1;
    }
    std::printf("plaquet-demo: screenshot saved to %s\n", qPrintable(path));
    return 0;
}

} // namespace plaquet
