// The hide demo: detection on the calibrated photograph (the synthetic
// table photograph shows a hide with a hole), acceptance and two zones.
#include "HideDemo.h"

#include "app/CPlaquetDlg.h"
#include "app/MainWindowExtras.h"
#include "leather/ui/CHideToolDlg.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace plaquet {

namespace {

// Five rounds of event processing with a 20 ms wait each, about 100 ms in all, so repaints and
// queued updates from the last action have run before the next step reads state or grabs the
// window.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

// Plain mean of the vertices, each coordinate divided by the count before it is added: a square
// (0,0),(100,0),(100,100),(0,100) gives (50,50). An empty ring skips the loop and returns c as
// constructed, and a closing vertex that repeats the first would be counted twice.
PointMm centroidOf(const RingMm& ring) {
    PointMm c;
    for (const PointMm& p : ring) {
        c.x += p.x / double(ring.size());
        c.y += p.y / double(ring.size());
    }
    return c;
}

} // namespace

int runHideDemo(CPlaquetDlg& dlg, const QString& outDir) {
    CITSViewDlg& canvas = *dlg.canvas();
    CHideToolDlg* tools = dlg.extras()->openHideTools();
    // Polls every 50 ms for at most 60 s. If detection is still running when the deadline passes,
    // lastDetection can be empty, which the check below reports as a search that did not end.
    QDeadlineTimer deadline(60000);
    while (tools->detecting() && !deadline.hasExpired())
        QTest::qWait(50);
    settle();
    const auto& found = tools->lastDetection();
    if (!found || !found->found) {
        std::fprintf(stderr, "plaquet-demo: no hide found on the photograph (%s)\n",
                     found ? found->reason.c_str() : "the search did not end");
        return 1;
    }
    // The area is kept in mm², so dividing by 1e6 prints m²: 2 500 000 mm² prints as 2.50.
    std::printf("plaquet-demo: hide found: %.2f m2, %zu hole(s)\n", found->areaMm2 / 1e6,
                found->hide.holes.size());
    tools->acceptCandidate();

    // Two zones by clicks on the canvas, each closed by a double click.
    const PointMm c = centroidOf(found->hide.outline);
    // Picks the zone kind by its index in the combo box, arms the draw-zone tool, then clicks the
    // four corners after converting them from mm to canvas pixels. The double click on the last
    // corner closes the zone. The height is 0.7 of the size, so a size of 60 gives a 60 × 42 mm
    // zone.
    auto zone = [&](int kindIndex, double x0, double y0, double size) {
        tools->zoneKindBox()->setCurrentIndex(kindIndex);
        tools->chooseTool(CHideToolDlg::kDrawZone);
        const PointMm corners[] = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size * 0.7}, {x0, y0 + size * 0.7}};
        for (int i = 0; i < 4; ++i) {
            const PointPx px = canvas.view().toPx(corners[i]);
            if (i < 3)
                QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(px.x, px.y));
            else
                QTest::mouseDClick(&canvas, Qt::LeftButton, {}, QPoint(px.x, px.y));
        }
        tools->chooseTool(CHideToolDlg::kDrawZone); // the tool down again
        settle();
    };
    zone(0, c.x - 160, c.y - 40, 60);  // a defect
    zone(3, c.x + 60, c.y + 40, 160); // grade C
    // Exactly two zones must reach the project. If a click missed or a zone failed to close, the
    // count differs and the demo stops before taking the screenshot.
    const size_t zones = dlg.project().leather.zones.size();
    if (zones != 2) {
        std::fprintf(stderr, "plaquet-demo: %zu zones were drawn instead of 2\n", zones);
        return 1;
    }
    // Redraws the canvas so both zones appear in the grab.
    canvas.redrawAll();
    settle();
    const QString path = QDir(outDir).absoluteFilePath("hide.png");
    if (!dlg.grab().save(path)) {
        std::fprintf(stderr, "plaquet-demo: cannot save %s\n", qPrintable(path));
        return 1;
    }
    std::printf("plaquet-demo: screenshot saved to %s\n", qPrintable(path));
    tools->close();
    return 0;
}

} // namespace plaquet
