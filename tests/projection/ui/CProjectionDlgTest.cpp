// The projector window on the offscreen platform with a real canvas: input
// forwarded from the projection reaches the layout engine as canvas input,
// the static layer is cached, and the window and its panels are placed.
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "projection/ui/CProjectionDlg.h"
#include "settings/AppState.h"
#include "tests/projection/GridFixtures.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
          Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

/// Two projectors of 640 x 400 side by side under a keystoned 12 x 9 grid.
ProjectorCalibrationData twoProjectors() {
    testgrid::GridSpec spec;
    spec.tileColumns = 2;
    spec.tileWidth = 640;
    spec.tileHeight = 400;
    spec.columns = 12;
    spec.rows = 9;
    spec.keystone = 0.06;
    return testgrid::makeGrid(spec);
}

struct Station {
    Project project = sample::project();
    AppState state;
    CITSViewDlg canvas{state};
    CProjectionDlg* projector = nullptr;

    explicit Station(bool withProjector) {
        state.machine.calibration = twoProjectors();
        state.machine.projectionAvailable = true;
        canvas.setProject(&project);
        canvas.resize(600, 600);
        canvas.show();
        if (withProjector)
            projector = CProjectionDlg::createFor(canvas, state);
        QApplication::processEvents();
        canvas.repaint(); // fits the work area: 1200 x 900 mm at 2 mm per pixel
    }
};

TEST(CProjectionDlg, ADropThroughTheProjectorLandsWhereTheCanvasPutsIt) {
    Station s(true);
    ASSERT_TRUE(s.projector->isVisible());
    s.canvas.takePiece(0, 0);
    const QPoint at(900, 230); // on the right-hand projector
    send(s.projector, QEvent::MouseMove, at);
    send(s.projector, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(s.projector, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    QApplication::processEvents(); // the input is posted, as the window messages were
    ASSERT_EQ(s.project.placed.size(), 1u);
    EXPECT_EQ(s.canvas.workspace()->mouseSource(), MouseSource::Projector);

    // The same drop made on the canvas at the converted point.
    const ProjectorPx corr = s.projector->pointerCorrection();
    const ProjectorPx c = s.projector->conversion().toCanvas(at.x() - corr.x, at.y() - corr.y);
    Station ref(false);
    ref.canvas.takePiece(0, 0);
    send(&ref.canvas, QEvent::MouseMove, {c.x, c.y});
    QTest::mouseClick(&ref.canvas, Qt::LeftButton, {}, {c.x, c.y});
    ASSERT_EQ(ref.project.placed.size(), 1u);
    EXPECT_EQ(s.project.placed[0].record, ref.project.placed[0].record);

    // And it lies on the material under the pointer: its centre maps to
    // within a few pixels of where the operator clicked.
    const PlacementRecord& r = s.project.placed[0].record;
    const auto px = s.projector->map().mapWithOffsets((r.minX() + r.maxX()) / 2, (r.minY() + r.maxY()) / 2);
    ASSERT_TRUE(px);
    EXPECT_NEAR(px->x, at.x(), 6);
    EXPECT_NEAR(px->y, at.y(), 6);
}

TEST(CProjectionDlg, StaticLayerIsCachedUntilThePlacedPiecesChange) {
    Station s(true);
    QImage first = s.projector->grabFrame();
    EXPECT_EQ(s.projector->cacheState(), 0);
    s.canvas.takePiece(0, 0);
    const QPoint at(300, 200);
    send(s.projector, QEvent::MouseMove, at);
    QApplication::processEvents();
    EXPECT_EQ(s.projector->cacheState(), 0) << "a pointer move draws only the overlay";
    const QImage hand = s.projector->grabFrame();
    EXPECT_NE(hand, first) << "the piece in hand is drawn";
    send(s.projector, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(s.projector, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(s.project.placed.size(), 1u);
    EXPECT_EQ(s.projector->cacheState(), 1) << "a placement marks the static layer stale";
    s.projector->grabFrame();
    EXPECT_EQ(s.projector->cacheState(), 0);
    s.projector->rebuildPieceRects();
    ASSERT_EQ(s.projector->pieceRects().size(), 1u);
    const PiecePixelRect rect = s.projector->pieceRects()[0];
    EXPECT_LT(rect.left, at.x());
    EXPECT_GT(rect.right, at.x());
}

TEST(CProjectionDlg, PlacementPanelsAndUnavailableProjection) {
    Station s(true);
    // Two 640 px projectors from x 0: the whole width, full refresh.
    EXPECT_TRUE(s.projector->fullWidth());
    EXPECT_EQ(s.projector->geometry(), QRect(0, 0, 1280, 400));
    EXPECT_FALSE(s.projector->libraryPanel()->isVisible());
    // The extra mouse button near the top edge shows the library panel; a
    // move further down than 265 px hides it again.
    send(s.projector, QEvent::MouseButtonRelease, {100, 100}, Qt::XButton1);
    EXPECT_TRUE(s.projector->libraryPanel()->isVisible());
    send(s.projector, QEvent::MouseMove, {100, 300});
    EXPECT_FALSE(s.projector->libraryPanel()->isVisible());

    s.state.machine.projectionAvailable = false;
    s.projector->calibrationChanged();
    EXPECT_FALSE(s.projector->isVisible());
}

} // namespace
} // namespace plaquet
