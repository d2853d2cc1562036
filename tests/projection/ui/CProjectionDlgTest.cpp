// The projector window on the offscreen platform with a real canvas: input
// forwarded from the projection reaches the layout engine as canvas input,
// the static layer is cached, and the window and its panels are placed.
#include "projection/ui/CProjectionDlg.h"
#include "io/ui/CTransFormDlg.h"
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "settings/AppState.h"
#include "tests/platform/TempDir.h"
#include "tests/projection/GridFixtures.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace plaquet {
namespace {

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
          Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

/// Two projectors of 640 x 400 side by side under a keystoned 12 x 9 grid.
ProjectorCalibrationData twoProjectors() {
    return testgrid::makeGrid({.tileColumns = 2, .tileWidth = 640, .tileHeight = 400,
                               .columns = 12, .rows = 9, .keystone = 0.06});
}

/// One projector of 800 x 500, strongly keystoned, at desktop (1920, 0).
ProjectorCalibrationData oneKeystonedProjector() {
    ProjectorCalibrationData d =
        testgrid::makeGrid({.tileWidth = 800, .tileHeight = 500, .keystone = 0.25});
    d.block.desktopLeft = 1920;
    return d;
}

struct Station {
    Project project = sample::project();
    AppState state;
    CITSViewDlg canvas{state};
    CProjectionDlg* projector = nullptr;

    explicit Station(bool withProjector, ProjectorCalibrationData calibration = twoProjectors()) {
        state.machine.calibration = std::move(calibration);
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

TEST(CProjectionDlg, APlacementDrawsOnlyTheNewPieceAndGivesTheFullLayersPixels) {
    Station s(true);
    auto place = [&s](QPoint at) {
        s.canvas.takePiece(0, 0);
        send(s.projector, QEvent::MouseMove, at);
        send(s.projector, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(s.projector, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        QApplication::processEvents();
        s.canvas.dropCurrentPiece();
    };
    // The whole layer drawn anew, for comparison.
    auto full = [&s] {
        s.projector->calibrationChanged();
        const QImage image = s.projector->grabFrame();
        EXPECT_EQ(s.projector->piecesDrawnByLastRebuild(), s.project.placed.size());
        return image;
    };
    s.projector->grabFrame();
    for (QPoint at : {QPoint(300, 200), QPoint(700, 250), QPoint(1000, 120)}) {
        place(at);
        const QImage appended = s.projector->grabFrame();
        EXPECT_EQ(s.projector->piecesDrawnByLastRebuild(), 1u);
        EXPECT_EQ(appended, full());
    }
    ASSERT_EQ(s.project.placed.size(), 3u);
    // Removing a piece redraws them all.
    s.canvas.workspace()->rightDown({0, 0}, MouseSource::Projector, 1);
    s.canvas.projectorInputDelivered();
    ASSERT_EQ(s.project.placed.size(), 2u);
    const QImage removed = s.projector->grabFrame();
    EXPECT_EQ(s.projector->piecesDrawnByLastRebuild(), 2u);
    EXPECT_EQ(removed, full());
}

TEST(CProjectionDlg, AFillProposalShowsOverTheLayoutUntilItEnds) {
    Station s(true);
    const QImage plain = s.projector->grabFrame();
    // A proposed Vamp in the middle of the table, not placed.
    PieceNode vamp = s.project.drawings[0].pieces[0];
    scaleOffset(vamp.layers, 1, 1, 500, 400);
    s.canvas.workspace()->setFillPreview({PlacedPiece::make(vamp, 0, 0, 1)});
    s.canvas.applyWorkspaceRequests();
    const QImage shown = s.projector->grabFrame();
    EXPECT_NE(shown, plain) << "the proposal is not projected";
    const auto px = s.projector->map().mapWithOffsets(510, 400 + 35);
    ASSERT_TRUE(px);
    bool blue = false; // its outline, near its left edge
    for (int dx = -12; dx <= 12 && !blue; ++dx)
        for (int dy = -12; dy <= 12 && !blue; ++dy) {
            const QColor c = shown.pixelColor(px->x + dx, px->y + dy);
            blue = c.blue() > 120 && c.red() < 60;
        }
    EXPECT_TRUE(blue) << "no proposal outline near the piece's left edge";
    EXPECT_EQ(s.projector->cacheState(), 0) << "a proposal is overlay, not layout";
    EXPECT_TRUE(s.project.placed.empty());
    s.canvas.workspace()->setFillPreview({});
    s.canvas.applyWorkspaceRequests();
    EXPECT_EQ(s.projector->grabFrame(), plain);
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

TEST(CProjectionDlg, LibraryPanelComesBackWhereTheOperatorLeftIt) {
    test::TempDir dir;
    const std::string path = dir.file("layout_cfg.ini");
    Station s(false, oneKeystonedProjector());
    auto open = [&s, &path] {
        CProjectionDlg* projector = CProjectionDlg::createFor(s.canvas, s.state);
        projector->storeSettingsIn(&s.state.settings, path);
        return projector;
    };
    auto close = [&s](CProjectionDlg* projector) {
        s.canvas.setProjector(nullptr);
        delete projector;
    };
    CProjectionDlg* projector = open();
    EXPECT_EQ(projector->libraryPanel()->geometry(), QRect(1920, 0, 800, 250))
        << "nothing saved yet";
    EXPECT_EQ(s.state.settings.g_win_startx, 1920);
    projector->libraryPanel()->move(1990, 130); // as the middle button leaves it
    close(projector);
    EXPECT_EQ(s.state.settings.g_win_left, 1990);
    EXPECT_EQ(s.state.settings.g_win_right, 1990 + 800);
    Settings stored;
    stored.load(path);
    EXPECT_EQ((std::array{stored.g_win_startx, stored.g_win_left, stored.g_win_top,
                          stored.g_win_right, stored.g_win_bottom}),
              (std::array{1920, 1990, 130, 2790, 380}));

    projector = open();
    EXPECT_EQ(projector->libraryPanel()->geometry(), QRect(1990, 130, 800, 250));
    close(projector);

    // Another panel width: the saved spot does not belong to it.
    s.state.settings.topwin_width = 600;
    projector = open();
    EXPECT_EQ(projector->libraryPanel()->geometry(), QRect(1920, 0, 600, 250));
    close(projector);
    stored.load(path);
    EXPECT_EQ(stored.g_win_right - stored.g_win_left, 600)
        << "and the narrower panel is remembered";
}

TEST(CProjectionDlg, RightClickOnTheProjectorRemovesThePieceItsPixelsShow) {
    Station s(true, oneKeystonedProjector());
    s.canvas.takePiece(0, 0);
    const QPoint drop(200, 150); // left of the middle, where the keystone bends most
    send(s.projector, QEvent::MouseMove, drop);
    send(s.projector, QEvent::MouseButtonPress, drop, Qt::LeftButton, Qt::LeftButton);
    send(s.projector, QEvent::MouseButtonRelease, drop, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(s.project.placed.size(), 1u);
    s.canvas.dropCurrentPiece(); // empty-handed, the right button removes
    const int completed = s.project.drawings[0].counts[0].leftCompleted();

    // The keystone bends the piece on the projection: its pixel rectangle and
    // the placement box seen through the linear canvas conversion disagree
    // near the corners. Find a pixel of each kind.
    ASSERT_EQ(s.projector->pointerCorrection(), (ProjectorPx{0, 0}))
        << "one projector: no correction";
    s.projector->rebuildPieceRects();
    const PiecePixelRect rect = s.projector->pieceRects().at(0);
    const PlacementRecord& box = s.project.placed[0].record;
    const CanvasProjectorConversion conv = s.projector->conversion();
    auto inBox = [&](QPoint p) {
        const ProjectorPx c = conv.toCanvas(p.x(), p.y());
        const PointMm mm = s.canvas.view().toMm({c.x, c.y});
        return mm.x >= box.minX() && mm.x <= box.maxX() && mm.y >= box.minY() && mm.y <= box.maxY();
    };
    auto inRect = [&](QPoint p) {
        return p.x() >= rect.left && p.x() <= rect.right && p.y() >= rect.top &&
               p.y() <= rect.bottom;
    };
    std::optional<QPoint> onlyRect, onlyBox;
    for (int y = rect.top - 20; y <= rect.bottom + 20; ++y)
        for (int x = rect.left - 20; x <= rect.right + 20; ++x) {
            const QPoint p(x, y);
            if (!onlyRect && inRect(p) && !inBox(p))
                onlyRect = p;
            if (!onlyBox && !inRect(p) && inBox(p))
                onlyBox = p;
        }
    ASSERT_TRUE(onlyRect && onlyBox) << "the fixture shows no disagreement";

    auto rightClick = [&](QPoint at) {
        send(s.projector, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        send(s.projector, QEvent::MouseButtonRelease, at, Qt::RightButton);
        QApplication::processEvents();
    };
    rightClick(*onlyBox);
    EXPECT_EQ(s.project.placed.size(), 1u) << "no piece shows at that projector pixel";
    rightClick(*onlyRect);
    EXPECT_TRUE(s.project.placed.empty()) << "the piece shown there goes";
    EXPECT_EQ(s.project.drawings[0].counts[0].leftCompleted(), completed - 1);
    EXPECT_EQ(s.canvas.workspace()->removalHistorySize(), 1u);
}

TEST(CProjectionDlg, LibraryPanelOpensOnTheProjectorByKeyOrMenuAndGoesWithIt) {
    Station s(true, oneKeystonedProjector()); // 800 x 500 at (1920, 0)
    CPrjGraphicLibDlg* panel = s.projector->libraryPanel();
    // The companion moves the projector to another screen after start-up.
    s.state.machine.calibration.block.desktopLeft = 3000;
    s.state.machine.calibration.block.desktopTop = 40;
    s.projector->calibrationChanged();
    ASSERT_EQ(s.projector->geometry(), QRect(3000, 40, 800, 500));

    // F4 from the projector opens the panel at the projector's top edge.
    s.projector->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.projector));
    QTest::keyClick(s.projector->windowHandle(), Qt::Key_F4);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(3000, 40, 800, 250));
    EXPECT_EQ(panel->visibility().drawings(), int(s.project.drawings.size())) << "brought up to date";
    QTest::keyClick(s.projector->windowHandle(), Qt::Key_F4);
    EXPECT_FALSE(panel->isVisible()) << "the key closes it again";

    // Ctrl + right click opens the projector's menu instead of reaching the layout.
    const size_t placed = s.project.placed.size();
    QTest::mouseClick(s.projector->windowHandle(), Qt::RightButton, Qt::ControlModifier, {400, 300});
    QApplication::processEvents();
    ASSERT_TRUE(s.projector->contextMenu() && s.projector->contextMenu()->isVisible());
    EXPECT_EQ(s.project.placed.size(), placed);
    s.projector->contextMenu()->hide();
    s.projector->libraryAction()->trigger();
    EXPECT_TRUE(panel->isVisible());

    // Hiding the projection takes its panels with it.
    s.projector->exportPanel()->show();
    s.projector->hide();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(s.projector->exportPanel()->isVisible());
}

TEST(CProjectionDlg, APiecePickedInItsLibraryIsNamedOnTheProjection) {
    Station s(true);
    send(s.projector, QEvent::MouseMove, {600, 350}); // the operator's pointer was on the material
    QApplication::processEvents();
    s.projector->showLibraryPanel();
    CPrjGraphicLibDlg* panel = s.projector->libraryPanel();
    const CellRect r = panel->layout().cellRect(0, 1);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, {r.left + 80, r.top + 40});
    ASSERT_EQ(s.project.selection.piece, 1);
    const PieceCount& c = s.project.drawings[0].counts[1];
    EXPECT_TRUE(s.projector->statusMessage().startsWith(QString::fromStdString(c.name())))
        << s.projector->statusMessage().toStdString();
    // The move before the pick does not wipe the name unseen: it is drawn.
    const QImage withName = s.projector->grabFrame();
    EXPECT_FALSE(s.projector->statusMessage().isEmpty());
    s.projector->setStatusMessage({});
    EXPECT_NE(s.projector->grabFrame(), withName);
}

} // namespace
} // namespace plaquet

namespace plaquet {
namespace {

// The projector's drops and clicks meet the hide as the canvas's do: a zone
// drawn by clicks on the projected material (double click closes), a drop
// refused on it, and the zone hatched in its colour on the projector.
TEST(CProjectionDlg, ZonesAreDrawnAndRespectedThroughTheProjector) {
    Station s(true);
    auto projectorAt = [&](double xMm, double yMm) {
        const auto px = s.projector->map().mapWithOffsets(xMm, yMm);
        EXPECT_TRUE(px);
        const ProjectorPx corr = s.projector->pointerCorrection();
        return QPoint(px->x + corr.x, px->y + corr.y);
    };
    const QImage before = s.projector->grabFrame();
    s.canvas.workspace()->setLeatherTool(LeatherTool::DrawZone, ZoneKind::Defect);
    const PointMm corners[] = {{500, 300}, {700, 300}, {700, 500}, {500, 500}};
    for (int i = 0; i < 4; ++i) {
        const QPoint at = projectorAt(corners[i].x, corners[i].y);
        send(s.projector, QEvent::MouseMove, at);
        send(s.projector, i < 3 ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, at,
             Qt::LeftButton, Qt::LeftButton);
        send(s.projector, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_EQ(s.project.leather.zones.size(), 1u);
    for (int i = 0; i < 4; ++i) {
        // Within a few canvas pixels (2 mm each here) of the corners: the
        // input reaches the engine as canvas pixels, as a drop's does.
        EXPECT_NEAR(s.project.leather.zones[0].outline[size_t(i)].x, corners[i].x, 12);
        EXPECT_NEAR(s.project.leather.zones[0].outline[size_t(i)].y, corners[i].y, 12);
    }
    s.canvas.workspace()->setLeatherTool(LeatherTool::None);
    s.canvas.applyWorkspaceRequests();
    // Hatched in the defect's colour where nothing was drawn before.
    const QImage after = s.projector->grabFrame();
    int red = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y) && qRed(after.pixel(x, y)) > 200 &&
                qGreen(after.pixel(x, y)) < 60)
                ++red;
    EXPECT_GT(red, 100);

    s.canvas.takePiece(0, 0);
    const QPoint at = projectorAt(600, 400);
    send(s.projector, QEvent::MouseMove, at);
    send(s.projector, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(s.projector, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(s.project.placed.empty());
    const QPoint free = projectorAt(250, 400);
    send(s.projector, QEvent::MouseMove, free);
    send(s.projector, QEvent::MouseButtonPress, free, Qt::LeftButton, Qt::LeftButton);
    send(s.projector, QEvent::MouseButtonRelease, free, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(s.project.placed.size(), 1u);
}

} // namespace
} // namespace plaquet
