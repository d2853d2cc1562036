// The hide as the operator works it in the main window, through the window
// system: "识别皮料" after the photograph, the outline accepted, a defect
// drawn by clicks on the canvas, a piece refused on it, the project saved
// with its hide file and opened again, the hide's use in the status line.
#include "app/CBlockInfo.h"
#include "app/CPlaquetDlg.h"
#include "app/MainWindowExtras.h"
#include "io/core/HideFile.h"
#include "leather/core/SyntheticHide.h"
#include "leather/ui/CHideToolDlg.h"
#include "settings/AppState.h"
#include "workspace/ui/CITSViewDlg.h"

#include "../io/core/LayoutOutputFixtures.h"
#include "../platform/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <filesystem>

namespace plaquet {
namespace {

// A press and release on `w` delivered to its top-level window.
void clickThroughWindow(QWidget* w, QPoint at = {}) {
    QWidget* top = w->window();
    const QPoint p = w->mapTo(top, at.isNull() ? w->rect().center() : at);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}

void doubleClickThroughWindow(QWidget* w, QPoint at) {
    QWidget* top = w->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
    QApplication::processEvents();
}

TEST(OperatorHide, DetectAcceptDrawZoneSaveAndReopen) {
    test::TempDir dir;
    CPlaquetDlg dlg;
    dlg.project() = test::placedProject({{test::rectPiece("a", 60, 40), "vamp", 0, 0}});
    dlg.project().placed.clear();
    dlg.project().drawings[0].counts[0].setLeftPlanned(5);
    dlg.show();
    dlg.layoutPanels(1200, 800);
    dlg.canvas()->layoutChanged();
    dlg.canvas()->redrawAll();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // The rectified photograph under the layout: a hide with a hole.
    leather::SyntheticHideSpec spec;
    spec.table = leather::TableKind::WhiteTable;
    spec.width = 816;
    spec.height = 612;
    spec.rect = {0, 0, dlg.canvas()->machineWidthMm(), dlg.canvas()->machineHeightMm()};
    spec.holes = 1;
    const auto photo = leather::makeHidePhoto(spec);
    const std::string bmp = dir.file("Image_CalibAfter.bmp");
    ASSERT_TRUE(cv::imwrite(bmp, photo.bgr));
    dlg.canvas()->SetPhoto(QString::fromStdString(bmp), 0, 0, spec.rect.width, spec.rect.height);

    clickThroughWindow(dlg.toolbar()->button(CBlockInfo::kDetectHide));
    CHideToolDlg* tools = dlg.extras()->hideTools();
    ASSERT_TRUE(tools && tools->isVisible());
    for (int i = 0; i < 600 && tools->detecting(); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(tools->lastDetection() && tools->lastDetection()->found);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
    clickThroughWindow(tools->button(CHideToolDlg::kAccept));
    ASSERT_FALSE(dlg.project().leather.hide.empty());

    // A defect: three clicks and a double click on the canvas, well inside.
    PointMm c{spec.rect.width / 2, spec.rect.height / 2};
    auto clear = [&](PointMm p) {
        for (const RingMm& h : photo.truth.holes)
            for (const PointMm& q : h)
                if (std::hypot(q.x - p.x, q.y - p.y) < 150)
                    return false;
        return true;
    };
    for (double dx = 0; !clear(c) && dx < 300; dx += 25)
        c.x = spec.rect.width / 2 + dx;
    ASSERT_TRUE(clear(c));
    auto canvasAt = [&](double x, double y) {
        const PointPx p = dlg.canvas()->view().toPx({x, y});
        return QPoint(p.x, p.y);
    };
    clickThroughWindow(tools->button(CHideToolDlg::kDrawZone));
    clickThroughWindow(dlg.canvas(), canvasAt(c.x - 50, c.y - 50));
    clickThroughWindow(dlg.canvas(), canvasAt(c.x + 50, c.y - 50));
    clickThroughWindow(dlg.canvas(), canvasAt(c.x + 50, c.y + 50));
    doubleClickThroughWindow(dlg.canvas(), canvasAt(c.x - 50, c.y + 50));
    ASSERT_EQ(dlg.project().leather.zones.size(), 1u);
    clickThroughWindow(tools->button(CHideToolDlg::kDrawZone)); // the tool down

    // The piece is refused on the defect and off the hide.
    dlg.canvas()->takePiece(0, 0);
    clickThroughWindow(dlg.canvas(), canvasAt(c.x, c.y));
    clickThroughWindow(dlg.canvas(), canvasAt(5, 5));
    EXPECT_TRUE(dlg.project().placed.empty());
    dlg.canvas()->redrawAll();
    dlg.canvas()->grab();
    EXPECT_TRUE(dlg.canvas()->statusText().contains("100273")) << dlg.canvas()->statusText().toStdString();

    // Saved beside its hide file, and opened again with it.
    const QString path = QString::fromStdString(dir.file("job"));
    dlg.setFilePicker([&](bool, const QString&) { return path; });
    clickThroughWindow(dlg.toolbar()->button(CBlockInfo::kSave));
    const std::string saved = dir.file("job.PLQ");
    ASSERT_TRUE(std::filesystem::exists(saved));
    ASSERT_TRUE(std::filesystem::exists(hideFilePath(saved)));
    const LeatherHide kept = dlg.project().leather;
    dlg.setAsker([](const QString&, const QString&, QMessageBox::StandardButtons,
                    QMessageBox::StandardButton) { return QMessageBox::No; });
    dlg.newProject();
    EXPECT_TRUE(dlg.project().leather.empty());
    dlg.setFilePicker([&](bool, const QString&) { return QString::fromStdString(saved); });
    clickThroughWindow(dlg.toolbar()->button(CBlockInfo::kOpen));
    EXPECT_EQ(dlg.project().leather, kept);
}

} // namespace
} // namespace plaquet
