// The main window's material use, DXF/SVG export and recovery copies on the
// offscreen platform; a real window process killed with SIGKILL after changes
// leaves a copy that a new window restores to the same layout.
#include "app/MainWindowExtras.h"
#include "app/CPlaquetDlg.h"
#include "io/core/ProjectFile.h"
#include "io/core/RecoveryStore.h"
#include "io/ui/CSumInfoDlg.h"
#include "settings/AppState.h"
#include "workspace/ui/CITSViewDlg.h"

#include "../io/core/LayoutOutputFixtures.h"
#include "../platform/TempDir.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

namespace fs = std::filesystem;

// 100 x 50 and 60 x 60 rectangles; the right-most edge is at 360 mm.
Project twoRectangles() {
    return test::placedProject({{test::rectPiece("a", 100, 50), "鞋面", 10, 20},
                                {test::rectPiece("b", 60, 60), "tab", 300, 40}});
}

void expectSameLayout(const Project& a, const Project& b) {
    ASSERT_EQ(a.placed.size(), b.placed.size());
    for (size_t i = 0; i < a.placed.size(); ++i) {
        EXPECT_TRUE(a.placed[i].full == b.placed[i].full) << i;
        EXPECT_EQ(a.placed[i].record, b.placed[i].record) << i;
    }
    ASSERT_EQ(a.drawings.size(), b.drawings.size());
    for (size_t i = 0; i < a.drawings.size(); ++i)
        EXPECT_EQ(a.drawings[i].counts, b.drawings[i].counts);
}

// Answers the window's questions and messages and records them.
struct Said {
    std::vector<QString> texts;
    QMessageBox::StandardButton reply = QMessageBox::Yes;
    QString file;
    void attach(CPlaquetDlg& dlg) {
        dlg.setAsker([this](const QString&, const QString& text, QMessageBox::StandardButtons,
                            QMessageBox::StandardButton) {
            texts.push_back(text);
            return reply;
        });
        dlg.setFilePicker([this](bool, const QString&) { return file; });
    }
};

// The layout's own settings value for the time of a test.
struct AutosaveSeconds {
    int saved = appState().settings.autosave_s;
    explicit AutosaveSeconds(int s) { appState().settings.autosave_s = s; }
    ~AutosaveSeconds() { appState().settings.autosave_s = saved; }
};

void showAndPaint(CPlaquetDlg& dlg) {
    dlg.show();
    dlg.layoutPanels(1200, 800);
    dlg.canvas()->redrawAll();
    dlg.canvas()->grab(); // paints, as the screen would
}

} // namespace

TEST(MainWindowExtras, MaterialUseShowsUnderTheCanvasAndInTheSummary) {
    CPlaquetDlg dlg;
    dlg.project() = twoRectangles();
    showAndPaint(dlg);
    // 5000 + 3600 mm2 over 360 mm x 900 mm.
    const QString expected = "100230 360.0 mm  100231 2.7%";
    EXPECT_EQ(dlg.canvas()->statusText(), expected);

    // A removal redraws the layout, and the line follows.
    dlg.project().placed.remove(1);
    dlg.canvas()->layoutChanged();
    dlg.canvas()->redrawAll();
    dlg.canvas()->grab();
    EXPECT_EQ(dlg.canvas()->statusText(), "100230 110.0 mm  100231 5.1%");

    QString summaryLine;
    CPlaquetDlg::runDialog = [&](QDialog& d) {
        if (auto* s = dynamic_cast<CSumInfoDlg*>(&d))
            summaryLine = s->materialUse();
        return int(QDialog::Rejected);
    };
    dlg.showSummary();
    CPlaquetDlg::runDialog = [](QDialog& d) { return d.exec(); };
    EXPECT_EQ(summaryLine, "100230 110.0 mm  100231 5.1%");
}

TEST(MainWindowExtras, StatusLineFollowsPlacementAndRemovalByMouse) {
    CPlaquetDlg dlg;
    dlg.project() = twoRectangles();
    dlg.project().placed.clear();
    dlg.canvas()->layoutChanged();
    showAndPaint(dlg);
    EXPECT_EQ(dlg.canvas()->statusText(), "100230 0.0 mm  100231 0.0%");

    // The 100 x 50 piece dropped with its centre on the work area's centre.
    CITSViewDlg* canvas = dlg.canvas();
    const CanvasView& v = canvas->view();
    const QPoint centre(v.pxX(600), v.pxY(450));
    canvas->takePiece(0, 0);
    QTest::mouseMove(canvas, centre);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre);
    ASSERT_EQ(dlg.project().placed.size(), 1u);
    canvas->grab();
    const double right = dlg.project().placed[0].record.maxX();
    EXPECT_NEAR(right, 650, v.mmPerPixel);
    char expected[64];
    std::snprintf(expected, sizeof expected, "100230 %.1f mm  100231 %.1f%%", right,
                  100.0 * 5000 / (right * 900));
    EXPECT_EQ(canvas->statusText(), expected);

    // A right click on it, with no piece in hand, takes it off again.
    canvas->dropCurrentPiece();
    QTest::mouseClick(canvas, Qt::RightButton, {}, centre);
    ASSERT_TRUE(dlg.project().placed.empty());
    canvas->grab();
    EXPECT_EQ(canvas->statusText(), "100230 0.0 mm  100231 0.0%");
}

TEST(MainWindowExtras, PiecesAcrossTheFrameAreMarkedCountedAndConfirmedBeforeExport) {
    test::TempDir dir;
    CPlaquetDlg dlg;
    Said said;
    said.attach(dlg);
    dlg.project() = twoRectangles();
    CITSViewDlg* canvas = dlg.canvas();
    const double right = canvas->machineWidthMm(), bottom = canvas->machineHeightMm();
    // "b" (60 x 60, from y 40) across the right edge: x 1170 to 1230 mm on a 1200 mm table.
    dlg.project().placed[1].moveBy(right - 30 - 300, 0);
    showAndPaint(dlg);

    // The status line sits below the table and counts the piece.
    const CanvasView& v = canvas->view();
    EXPECT_LE(v.pxY(bottom), canvas->height() - CITSViewDlg::statusBandHeight());
    EXPECT_EQ(canvas->outsideCount(), 1u);
    EXPECT_TRUE(canvas->statusText().endsWith("    100341")) << canvas->statusText().toStdString();
    // Drawn marked: its top edge inside the table is red.
    const QImage shot = canvas->grab().toImage();
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy) {
        const QColor c = shot.pixelColor(v.pxX(right - 15), v.pxY(40) + dy);
        red = red || (c.red() > 150 && c.green() < 80 && c.blue() < 80);
    }
    EXPECT_TRUE(red);

    // The DXF/SVG export asks first; No writes nothing.
    said.file = QString::fromStdString(dir.file("layout.dxf"));
    said.reply = QMessageBox::No;
    dlg.extras()->exportDrawings();
    ASSERT_EQ(said.texts.size(), 1u);
    EXPECT_EQ(said.texts[0], "100342");
    EXPECT_FALSE(fs::exists(dir.file("layout.dxf")));
    said.reply = QMessageBox::Yes;
    dlg.extras()->exportDrawings();
    EXPECT_TRUE(fs::exists(dir.file("layout.dxf")));

    // Back inside: no mark, no count, no question.
    dlg.project().placed[1].moveBy(-400, 0);
    canvas->redrawAll();
    canvas->grab();
    EXPECT_EQ(canvas->outsideCount(), 0u);
    EXPECT_FALSE(canvas->statusText().contains("100341"));
    said.texts.clear();
    dlg.extras()->exportDrawings();
    ASSERT_EQ(said.texts.size(), 1u);
    EXPECT_TRUE(said.texts[0].startsWith("100234")) << said.texts[0].toStdString();
}

TEST(MainWindowExtras, ExportWritesTheDxfAndTheSvgBesideItAndSaysWhenOnlyTheFrameWent) {
    test::TempDir dir;
    CPlaquetDlg dlg;
    Said said;
    said.attach(dlg);
    dlg.project() = twoRectangles();
    said.file = QString::fromStdString(dir.file("layout")); // typed without extension
    dlg.extras()->exportDrawings();
    ASSERT_TRUE(fs::exists(dir.file("layout.dxf")));
    ASSERT_TRUE(fs::exists(dir.file("layout.svg")));
    EXPECT_NE(dir.read("layout.dxf").find("OUTER"), std::string::npos);
    ASSERT_EQ(said.texts.size(), 1u);
    EXPECT_TRUE(said.texts[0].startsWith("100234")) << said.texts[0].toStdString();

    dlg.project() = test::placedProject({});
    said.file = QString::fromStdString(dir.file("empty.DXF"));
    dlg.extras()->exportDrawings();
    ASSERT_EQ(said.texts.size(), 2u);
    EXPECT_TRUE(said.texts[1].startsWith("100232")) << said.texts[1].toStdString();
    EXPECT_TRUE(fs::exists(dir.file("empty.svg")));

    // A folder that does not exist: said, nothing written.
    said.file = QString::fromStdString(dir.file("no/such/layout.dxf"));
    dlg.extras()->exportDrawings();
    ASSERT_EQ(said.texts.size(), 3u);
    EXPECT_TRUE(said.texts[2].startsWith("100233")) << said.texts[2].toStdString();
}

TEST(MainWindowExtras, ChangedProjectGetsACopyThatASaveAndACleanExitRemove) {
    test::TempDir dir;
    AutosaveSeconds autosave(1);
    const std::string folder = dir.file("recovery");
    RecoveryStore store(folder);
    {
        CPlaquetDlg dlg;
        Said said;
        said.attach(dlg);
        dlg.startRecovery(folder);
        QApplication::processEvents(); // the start-up offer: nothing there
        ASSERT_TRUE(dlg.extras()->autosaveTimer());
        EXPECT_EQ(dlg.extras()->autosaveTimer()->interval(), 1000);
        EXPECT_TRUE(dlg.extras()->autosaveTimer()->isActive());

        dlg.project() = twoRectangles();
        dlg.extras()->autosaveTick(); // unchanged: no copy
        dlg.extras()->recoveryWriter()->waitIdle();
        EXPECT_FALSE(fs::exists(store.copyPath()));

        dlg.markChanged();
        dlg.extras()->autosaveTick();
        dlg.extras()->recoveryWriter()->waitIdle();
        ASSERT_EQ(store.inspect().finding, RecoveryStore::Finding::Offer);
        expectSameLayout(store.inspect().project, dlg.project());

        said.file = QString::fromStdString(dir.file("job.plq"));
        ASSERT_TRUE(dlg.saveProject());
        EXPECT_FALSE(fs::exists(store.copyPath()));

        dlg.markChanged(); // and the timer writes it, on its own
        for (int i = 0; i < 40 && !fs::exists(store.copyPath()); ++i)
            QTest::qWait(100);
        dlg.extras()->recoveryWriter()->waitIdle();
        EXPECT_TRUE(fs::exists(store.copyPath()));
        EXPECT_EQ(store.inspect().originalPath, dir.file("job.plq"));
    }
    EXPECT_FALSE(fs::exists(store.copyPath())) << "a clean exit leaves no copy";
}

TEST(MainWindowExtras, StartUpOfferRestoresDeclinesOrSetsAside) {
    test::TempDir dir;
    AutosaveSeconds autosave(0); // no timer: only the offer
    const std::string folder = dir.file("recovery");
    RecoveryStore store(folder);
    const Project saved = twoRectangles();
    const std::string original = dir.file("evening.plq");
    appState().language.add(100235, "Restore %2 from %1?");

    { // Yes: the layout comes back unsaved, with the path it belongs to.
        ASSERT_EQ(store.write(saved, original, 1700000000), "");
        CPlaquetDlg dlg;
        Said said;
        said.attach(dlg);
        dlg.startRecovery(folder);
        QApplication::processEvents();
        ASSERT_EQ(said.texts.size(), 1u);
        // The question names the project and when its copy was made.
        EXPECT_TRUE(said.texts[0].startsWith("Restore ")) << said.texts[0].toStdString();
        EXPECT_TRUE(said.texts[0].contains(QString::fromStdString(original)));
        EXPECT_TRUE(said.texts[0].contains(QDateTime::fromSecsSinceEpoch(1700000000)
                                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        expectSameLayout(dlg.project(), saved);
        EXPECT_TRUE(dlg.session().changed());
        EXPECT_EQ(dlg.session().currentPath(), original);
        EXPECT_TRUE(dlg.windowTitle().endsWith(QString::fromStdString(original)));
        EXPECT_TRUE(fs::exists(store.copyPath())) << "kept until the project is saved";
    }
    { // No: set aside, kept, not opened.
        ASSERT_EQ(store.write(saved, original, 1700000000), "");
        CPlaquetDlg dlg;
        Said said;
        said.reply = QMessageBox::No;
        said.attach(dlg);
        dlg.startRecovery(folder);
        QApplication::processEvents();
        EXPECT_TRUE(dlg.project().placed.empty());
        EXPECT_FALSE(dlg.session().changed());
        EXPECT_FALSE(fs::exists(store.copyPath()));
        EXPECT_FALSE(fs::is_empty(store.setAsideFolder()));
        // ... and the operator is told where it went.
        ASSERT_EQ(said.texts.size(), 2u);
        EXPECT_TRUE(said.texts[1].startsWith("100346")) << said.texts[1].toStdString();
        EXPECT_TRUE(said.texts[1].contains(QString::fromStdString(store.setAsideFolder())));
    }
    { // A project never saved is named as a new one.
        ASSERT_EQ(store.write(saved, "", 1700000000), "");
        CPlaquetDlg dlg;
        Said said;
        said.attach(dlg);
        dlg.startRecovery(folder);
        QApplication::processEvents();
        ASSERT_GE(said.texts.size(), 1u);
        EXPECT_TRUE(said.texts[0].startsWith("Restore 100052 from "))
            << said.texts[0].toStdString();
    }
    { // Damaged: said with where it went, never opened.
        ASSERT_EQ(store.write(saved, original, 1700000000), "");
        fs::resize_file(store.copyPath(), 10);
        CPlaquetDlg dlg;
        Said said;
        said.attach(dlg);
        dlg.startRecovery(folder);
        QApplication::processEvents();
        ASSERT_EQ(said.texts.size(), 1u);
        EXPECT_TRUE(said.texts[0].startsWith("100236")) << said.texts[0].toStdString();
        EXPECT_TRUE(said.texts[0].contains(QString::fromStdString(store.setAsideFolder())));
        EXPECT_TRUE(dlg.project().placed.empty());
        EXPECT_FALSE(fs::exists(store.copyPath()));
    }
}

// The child: a real window with changes, its timer writing copies, until it
// is killed. Runs only when the parent test starts it.
TEST(MainWindowExtras, ChildWindowWithChanges) {
    const QByteArray folder = qgetenv("PLAQUET_RECOVERY_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledWindowLeavesACopyThatRestoresItsLayout";
    AutosaveSeconds autosave(1);
    CPlaquetDlg dlg;
    dlg.startRecovery(folder.toStdString());
    QApplication::processEvents();
    dlg.project() = twoRectangles();
    dlg.markChanged();
    RecoveryStore store(folder.toStdString());
    for (int i = 0; i < 100 && !fs::exists(store.copyPath()); ++i)
        QTest::qWait(50);
    dlg.extras()->recoveryWriter()->waitIdle();
    std::printf("written\n");
    std::fflush(stdout);
    QTest::qWait(60000); // killed long before this ends
}

TEST(MainWindowExtras, KilledWindowLeavesACopyThatRestoresItsLayout) {
    test::TempDir dir;
    const std::string folder = dir.file("recovery");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLAQUET_RECOVERY_CHILD", QString::fromStdString(folder));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MainWindowExtras.ChildWindowWithChanges"});
    ASSERT_TRUE(child.waitForStarted(5000));
    QByteArray out;
    for (int i = 0; i < 200 && !out.contains("written\n"); ++i) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("written\n")) << out.toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(5000);
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    AutosaveSeconds autosave(0);
    CPlaquetDlg dlg;
    Said said;
    said.attach(dlg);
    dlg.startRecovery(folder);
    QApplication::processEvents();
    ASSERT_EQ(said.texts.size(), 1u);
    expectSameLayout(dlg.project(), twoRectangles());
    EXPECT_TRUE(dlg.session().changed());
    EXPECT_EQ(dlg.session().currentPath(), "");
}

} // namespace plaquet
