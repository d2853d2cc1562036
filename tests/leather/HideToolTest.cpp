// The hide tools over a real canvas on the offscreen platform: "识别皮料"
// finds the hide on the photograph under the layout off the window's thread,
// the outline is accepted, zones are drawn by clicks through the window
// system (double click closes, Escape cancels), undone from the window, and
// placement follows.
#include "leather/core/SyntheticHide.h"
#include "leather/ui/CHideToolDlg.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "tests/platform/TempDir.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>

namespace plaquet {
namespace {

struct Station {
    test::TempDir dir;
    Project project = sample::project();
    AppState state;
    CITSViewDlg canvas{state};
    leather::SyntheticHidePhoto photo;

    Station() {
        canvas.setProject(&project);
        canvas.resize(600, 480);
        canvas.show();
        QApplication::processEvents();
        canvas.repaint(); // fits the 1200 x 900 mm work area
        leather::SyntheticHideSpec spec;
        spec.table = leather::TableKind::DarkFelt;
        spec.width = 816;
        spec.height = 612;
        spec.rect = {0, 0, 1200, 900};
        spec.holes = 1;
        photo = leather::makeHidePhoto(spec);
        const std::string bmp = dir.file("Image_CalibAfter.bmp");
        EXPECT_TRUE(cv::imwrite(bmp, photo.bgr));
        canvas.SetPhoto(QString::fromStdString(bmp), 0, 0, 1200, 900);
    }
    /// A point of the hide at least 150 mm from its holes and 200 mm inside.
    PointMm clearSpot() const {
        for (double dy = 0; dy < 200; dy += 25)
            for (double dx = -200; dx <= 200; dx += 25) {
                const PointMm p{600 + dx, 450 + dy};
                bool clear = true;
                for (const RingMm& h : photo.truth.holes)
                    for (const PointMm& q : h)
                        clear = clear && std::hypot(q.x - p.x, q.y - p.y) > 150;
                for (const PointMm& q : photo.truth.outline)
                    clear = clear && std::hypot(q.x - p.x, q.y - p.y) > 200;
                if (clear)
                    return p;
            }
        ADD_FAILURE() << "no clear spot on the hide";
        return {600, 450};
    }
    QPoint at(double xMm, double yMm) const {
        const PointPx p = canvas.view().toPx({xMm, yMm});
        return {p.x, p.y};
    }
    void click(double xMm, double yMm) {
        QTest::mouseClick(canvas.windowHandle(), Qt::LeftButton, {}, at(xMm, yMm));
        QApplication::processEvents();
    }
    void doubleClick(double xMm, double yMm) {
        QTest::mouseDClick(canvas.windowHandle(), Qt::LeftButton, {}, at(xMm, yMm));
        QApplication::processEvents();
    }
};

bool waitForDetection(CHideToolDlg& tools) {
    for (int i = 0; i < 600 && tools.detecting(); ++i)
        QTest::qWait(50);
    return !tools.detecting();
}

TEST(HideTools, DetectAcceptDrawZonesUndoAndPlace) {
    Station s;
    CHideToolDlg tools(s.canvas, s.state.language);
    tools.show();
    ASSERT_TRUE(tools.detect());
    EXPECT_FALSE(tools.button(CHideToolDlg::kDetect)->isEnabled()) << "one search at a time";
    ASSERT_TRUE(waitForDetection(tools));
    ASSERT_TRUE(tools.lastDetection().has_value());
    ASSERT_TRUE(tools.lastDetection()->found) << tools.lastDetection()->reason;
    ASSERT_TRUE(s.canvas.hideCandidate().has_value());
    EXPECT_TRUE(s.project.leather.hide.empty()) << "shown, not taken, until accepted";
    QTest::mouseClick(tools.button(CHideToolDlg::kAccept), Qt::LeftButton);
    ASSERT_FALSE(s.project.leather.hide.empty());
    EXPECT_EQ(s.project.leather.hide.holes.size(), 1u);
    EXPECT_FALSE(s.canvas.hideCandidate().has_value());

    // A defect drawn by three clicks and a double click on the canvas.
    const PointMm c = s.clearSpot();
    ASSERT_TRUE(ringContains(s.project.leather.hide.outline, c));
    QTest::mouseClick(tools.button(CHideToolDlg::kDrawZone), Qt::LeftButton);
    s.click(c.x - 60, c.y - 60);
    s.click(c.x + 60, c.y - 60);
    s.click(c.x + 60, c.y + 60);
    s.doubleClick(c.x - 60, c.y + 60);
    ASSERT_EQ(s.project.leather.zones.size(), 1u);
    EXPECT_EQ(s.project.leather.zones[0].kind, ZoneKind::Defect);
    EXPECT_EQ(s.project.leather.zones[0].outline.size(), 4u);
    // Escape drops a zone being drawn.
    s.click(c.x + 100, c.y + 100);
    s.click(c.x + 150, c.y + 100);
    s.canvas.key(WorkspaceKey::Escape, true);
    s.canvas.key(WorkspaceKey::Escape, false);
    s.doubleClick(c.x + 150, c.y + 150);
    EXPECT_EQ(s.project.leather.zones.size(), 1u) << "one point after Escape makes no zone";
    QTest::mouseClick(tools.button(CHideToolDlg::kDrawZone), Qt::LeftButton); // tool down

    // Placement: refused on the defect and outside the hide, taken beside.
    s.canvas.takePiece(0, 0);
    s.click(c.x, c.y);
    EXPECT_TRUE(s.project.placed.empty());
    s.click(5, 5);
    EXPECT_TRUE(s.project.placed.empty());

    // Undo from the window takes the zone back; the spot is free again.
    s.canvas.dropCurrentPiece();
    QTest::mouseClick(tools.button(CHideToolDlg::kUndo), Qt::LeftButton);
    EXPECT_TRUE(s.project.leather.zones.empty());
    s.canvas.takePiece(0, 0);
    s.click(c.x, c.y);
    EXPECT_EQ(s.project.placed.size(), 1u);
}

TEST(HideTools, WithoutAPhotographNothingStarts) {
    AppState state;
    Project project = sample::project();
    CITSViewDlg canvas{state};
    canvas.setProject(&project);
    CHideToolDlg tools(canvas, state.language);
    EXPECT_FALSE(tools.detect());
    EXPECT_EQ(tools.statusText(), QString::fromStdString(state.text(textid::kNoPhotograph)));
}

} // namespace
} // namespace plaquet
