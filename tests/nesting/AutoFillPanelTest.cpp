// The "自动填充" panel over a real canvas on the offscreen platform: the fill
// runs off the window's thread while events go on, Stop keeps a valid
// layout, Discard leaves the project byte for byte as it was, Accept adds the
// layout as placements that one undo takes back, and the time limit and gap
// are kept in the settings file.
#include "io/core/ProjectFile.h"
#include "nesting/ui/CAutoFillDlg.h"
#include "settings/AppState.h"
#include "settings/CIni.h"
#include "settings/MessageTexts.h"
#include "tests/platform/TempDir.h"
#include "tools/common/SamplePieces.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/ui/CITSViewDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace plaquet {
namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        QTest::qWait(20);
    }
    return done();
}

struct Station {
    test::TempDir dir;
    Project project = sample::project();
    AppState state;
    CITSViewDlg canvas{state};
    std::unique_ptr<CAutoFillDlg> panel;

    /// `planned` per piece and foot: 2 fit with room to spare, 10 do not.
    explicit Station(int planned = 2) {
        state.configFolder = dir.path() + "/";
        state.language.loadFile(PLAQUET_SOURCE_DIR
                                "/resources/MorvanePlaquet/Language/lang_en.ini");
        state.settings.autofill_s = 20;
        for (DrawingRecord& d : project.drawings)
            for (PieceCount& c : d.counts) {
                c.setLeftPlanned(planned);
                c.setRightPlanned(planned);
            }
        canvas.setProject(&project);
        canvas.resize(600, 480);
        canvas.show();
        QApplication::processEvents();
        CAutoFillDlg::threads = 1;
        panel = std::make_unique<CAutoFillDlg>(canvas, state, &canvas);
        panel->show();
    }
    std::string bytes() const { return encodeProjectFile(project, false); }
};

TEST(AutoFillPanel, StopKeepsAValidLayoutAndDiscardChangesNothing) {
    Station s(10); // more than the working area holds: the fill goes on until stopped
    const std::string before = s.bytes();
    ASSERT_TRUE(s.panel->start());
    EXPECT_TRUE(s.panel->running());
    ASSERT_TRUE(waitFor([&] { return s.panel->updates() > 0; })) << "no layout came back";
    ASSERT_TRUE(s.panel->running()) << "the fill ended before it could be stopped";
    EXPECT_TRUE(s.panel->button(CAutoFillDlg::kStop)->isEnabled());
    EXPECT_FALSE(s.canvas.workspace()->fillPreview().empty()) << "the proposal is not shown";
    EXPECT_NE(s.panel->counterText().indexOf(QStringLiteral("of 160")), -1)
        << s.panel->counterText().toStdString();

    s.panel->button(CAutoFillDlg::kStop)->click();
    ASSERT_TRUE(waitFor([&] { return !s.panel->running(); })) << "Stop did not end the fill";
    const std::vector<PlacedPiece> kept = s.panel->proposal();
    ASSERT_FALSE(kept.empty());
    // Valid: a copy of the project takes every piece of it as placements.
    Project copy = s.project;
    CanvasView view;
    LayoutWorkspace check(copy, view);
    EXPECT_EQ(check.acceptFill(kept), kept.size());
    for (const PlacedPiece& p : copy.placed)
        EXPECT_FALSE(outsideWorkingArea(p.record, 1200, 900));

    s.panel->button(CAutoFillDlg::kDiscard)->click();
    EXPECT_TRUE(s.canvas.workspace()->fillPreview().empty());
    EXPECT_EQ(s.bytes(), before) << "Discard changed the project";
    EXPECT_FALSE(s.panel->isVisible());

    // Escape in the panel, the fill still running, is a Discard too.
    s.panel->show();
    ASSERT_TRUE(s.panel->start());
    ASSERT_TRUE(waitFor([&] { return s.panel->updates() > 0; }));
    QTest::keyClick(s.panel.get(), Qt::Key_Escape);
    EXPECT_FALSE(s.panel->running());
    EXPECT_TRUE(s.canvas.workspace()->fillPreview().empty());
    EXPECT_EQ(s.bytes(), before);
}

TEST(AutoFillPanel, AcceptAddsOneUndoStepAndTheSettingsAreKept) {
    Station s;
    const std::string before = s.bytes();
    s.panel->findChild<QDoubleSpinBox*>(QString::number(CAutoFillDlg::kSeconds))->setValue(1);
    s.panel->findChild<QDoubleSpinBox*>(QString::number(CAutoFillDlg::kGap))->setValue(3);
    ASSERT_TRUE(s.panel->start());
    ASSERT_TRUE(waitFor([&] { return !s.panel->running(); }, 60000));
    const size_t proposed = s.panel->proposal().size();
    ASSERT_GT(proposed, 0u);
    s.panel->button(CAutoFillDlg::kAccept)->click();
    EXPECT_EQ(s.project.placed.size(), proposed);
    int completed = 0;
    for (const DrawingRecord& d : s.project.drawings)
        for (const PieceCount& c : d.counts)
            completed += c.leftCompleted() + c.rightCompleted();
    EXPECT_EQ(completed, int(proposed)) << "each placement counts once";
    s.canvas.workspace()->undo();
    EXPECT_EQ(s.bytes(), before) << "one undo did not take the fill back";

    CIni ini;
    ini.SetPath(s.state.settingsPath());
    EXPECT_DOUBLE_EQ(ini.ReadReal("layout_set", "autofill_s", 0), 1);
    EXPECT_DOUBLE_EQ(ini.ReadReal("layout_set", "autofill_gap", 0), 3);

    // A drawing's own turns are kept under its file name; another drawing
    // keeps the default, and what is no list of turns is not taken.
    auto* drawing = s.panel->findChild<QComboBox*>(QString::number(CAutoFillDlg::kDrawing));
    auto* turns = s.panel->findChild<QComboBox*>(QString::number(CAutoFillDlg::kTurns));
    ASSERT_EQ(drawing->count(), 2);
    drawing->setCurrentIndex(1);
    emit drawing->activated(1);
    turns->setEditText(QStringLiteral("90 / 0"));
    emit turns->lineEdit()->editingFinished();
    EXPECT_EQ(ini.ReadString(CAutoFillDlg::kTurnsSection, "lining.dxf", ""), "90,0");
    turns->setEditText(QStringLiteral("sideways"));
    emit turns->lineEdit()->editingFinished();
    EXPECT_EQ(turns->currentText(), QStringLiteral("90,0"));
    drawing->setCurrentIndex(0);
    emit drawing->activated(0);
    EXPECT_EQ(turns->currentText(), QStringLiteral("0,180"));
}

TEST(AutoFillPanel, NothingLeftToPlaceIsSaid) {
    Station s;
    for (DrawingRecord& d : s.project.drawings)
        for (PieceCount& c : d.counts) {
            c.setLeftCompleted(2);
            c.setRightCompleted(2);
        }
    EXPECT_FALSE(s.panel->start());
    EXPECT_FALSE(s.panel->running());
    EXPECT_EQ(s.panel->statusText(), QString::fromStdString(s.state.text(textid::kNothingToFill)));
    EXPECT_FALSE(s.panel->button(CAutoFillDlg::kAccept)->isEnabled());
}

} // namespace
} // namespace plaquet
