// The main window on the offscreen platform: panel layout, toolbar commands
// posted as numbered events, keys, the project commands and the closing
// questions (answered by the test instead of a message box).
#include "app/CBlockInfo.h"
#include "app/CLoadingDlg.h"
#include "app/CMoreSetDlg.h"
#include "app/CPlaquetDlg.h"
#include "io/ui/CImportSetDlg.h"
#include "io/ui/CSumInfoDlg.h"
#include "io/ui/CTransFormDlg.h"
#include "platform/qt/PostedMessage.h"
#include "projection/ui/CPrjGraphicLibDlg.h"
#include "projection/ui/CProjectionDlg.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CAddRectDlg.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"
#include "workspace/ui/CPartPropertyDlg.h"
#include "workspace/ui/CSelPartShowDlg.h"

#include "../WidgetFind.h"
#include "../platform/TempDir.h"
#include "../tools/SimulatorProcess.h"
#include "MainWindowAnswers.h"

#include <QApplication>
#include <QLineEdit>
#include <QThread>

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

using test::Answers;
using test::Dialogs;

/// Settings files and para.dat go to a folder of the test's own; the
/// settings and machine values are put back afterwards.
struct ProgramFolder {
    // Members are initialised in declaration order, so `old` and `oldMachine` capture the folder
    // and machine values before the constructor body points the program folder at the fresh
    // temporary directory, with a trailing slash so file names can be appended directly.
    test::TempDir dir;
    std::string old = appState().programFolder;
    MachineParameters oldMachine = appState().machine;
    ProgramFolder() { appState().programFolder = dir.path() + "/"; }
    // The folder and machine values go back to what was captured, but the settings are reset to a
    // default-constructed Settings rather than to earlier values, so every test using this ends
    // with default settings whatever it changed.
    ~ProgramFolder() {
        appState().programFolder = old;
        appState().settings = Settings{};
        appState().machine = oldMachine;
    }
};

// Looks up an interface text by its id in the current language, so expectations compare against
// exactly what the window would show or ask.
QString text(int id) {
    return QString::fromStdString(appState().text(id));
}

// Event filter that records the type number of each event in the range 1034..1050 reaching the
// watched object, in arrival order; it returns false, so every event still reaches its normal
// handler and the window acts on it.
class EventLog : public QObject {
public:
    std::vector<int> numbers;
    bool eventFilter(QObject*, QEvent* e) override {
        int t = static_cast<int>(e->type());
        if (t >= 1034 && t <= 1050)
            numbers.push_back(t);
        return false;
    }
};

// Two window sizes check that the layout is derived from the size and not fixed; at 1280 x 800 the
// library is 1280 - 330 - 15 = 935 wide and the lower band runs from y 255 with height 800 - 5 -
// 255 = 540.
TEST(MainWindow, PanelsFollowTheWindowSize) {
    CPlaquetDlg dlg;
    for (QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        dlg.layoutPanels(size.width(), size.height());
        int W = size.width(), H = size.height();
        QRect toolbar = dlg.toolbar()->geometry();
        EXPECT_EQ(toolbar, QRect(W - 330, 5, 330, 240)) << W; // 1.5 times its design size
        EXPECT_EQ(dlg.library()->geometry(), QRect(5, 5, W - 330 - 15, 240));
        // The properties width is read back from the panel, and the canvas and panel rectangles
        // are derived from it; if P were 200 at width 1280, the canvas would be 1070 wide and the
        // panel would start at x 1075.
        int P = dlg.properties()->width();
        EXPECT_GT(P, 100) << "the properties panel has room for its fields";
        EXPECT_EQ(dlg.canvas()->geometry(), QRect(5, 255, W - P - 10, H - 5 - 255));
        EXPECT_EQ(dlg.properties()->geometry(), QRect(W - P - 5, 255, P, H - 5 - 255));
    }
}

// Dialogs is declared before the window, so its runDialog hook is in place while the window lives
// and is put back only after the window is destroyed.
TEST(MainWindow, ToolbarPostsNumberedCommandsAndKeysNeverClose) {
    Dialogs dialogs;
    // Set before the window is built, because the photograph button's enabled state is checked
    // straight after construction.
    appState().settings.use_camera = 0;  // "拍照" follows it: off, the click does nothing
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    EventLog log;
    dlg.installEventFilter(&log);
    dlg.show();
    // Six toolbar buttons are clicked in this order, and the first six logged numbers follow that
    // order; the last two buttons log the same number.
    for (int id : {CBlockInfo::kNew, CBlockInfo::kSave, CBlockInfo::kOpen, CBlockInfo::kImport,
                   CBlockInfo::kExport, CBlockInfo::kExportCut})
        QTest::mouseClick(dlg.toolbar()->button(id), Qt::LeftButton);
    EXPECT_FALSE(dlg.toolbar()->button(CBlockInfo::kPhotograph)->isEnabled());
    // A click on a disabled button is not delivered, so nothing is logged for it.
    QTest::mouseClick(dlg.toolbar()->button(CBlockInfo::kPhotograph), Qt::LeftButton);
    // Each key is sent both to the toolbar and to the window; only two of the five keys log
    // anything, each twice (once per target), and none of them closes the window.
    for (auto key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F3, Qt::Key_F5}) {
        QTest::keyClick(dlg.toolbar(), key);
        QTest::keyClick(&dlg, key);
    }
    // The commands are posted, not sent, so they reach the filter only when the event loop runs
    // here.
    QApplication::processEvents();
    EXPECT_EQ(log.numbers,
              (std::vector<int>{1035, 1038, 1036, 1034, 1039, 1039, 1048, 1048, 1049, 1049}));
    EXPECT_EQ(dialogs.count<CSumInfoDlg>(), 2) << "F5 from the toolbar and from the window";
    // Exactly two modal dialogs in all: apart from the two summaries, no button or key opened a
    // dialog through runDialog.
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(dlg.isVisible());
    // None of the clicked commands put a question to the operator on this empty, unchanged
    // project.
    EXPECT_TRUE(answers.asked.empty());
    // The button label comes from the language table, so it matches text 1030 in whatever language
    // is loaded.
    EXPECT_EQ(dlg.toolbar()->button(CBlockInfo::kNew)->text(), text(1030));
}

// Each case sets whether the project changed and the replies to the closing question; the window
// closes only on Yes for an unchanged project or No for a changed one, and a Yes whose save dialog
// returns an empty name leaves it open.
TEST(MainWindow, ClosingAsksAndOnlyTheRightAnswersClose) {
    using B = QMessageBox::StandardButton;
    struct Case {
        const char* what;
        bool changed;
        std::vector<B> replies;
        QString file; // what the save dialog returns
        bool closes;
        int questions;
    };
    for (const Case& c : {
             Case{"unchanged, No", false, {B::No}, "", false, 1},
             Case{"unchanged, Yes", false, {B::Yes}, "", true, 1},
             Case{"changed, Cancel", true, {B::Cancel}, "", false, 1},
             Case{"changed, No", true, {B::No}, "", true, 1},
             Case{"changed, Yes but the save is cancelled", true, {B::Yes}, "", false, 1},
         }) {
        // A fresh window per case, so questions, replies and the changed flag never carry over
        // between cases.
        CPlaquetDlg dlg;
        Answers answers;
        // The Answers asker takes replies front-first; once the list is empty it returns the
        // default button the window passed.
        answers.replies = c.replies;
        answers.file = c.file;
        answers.attach(dlg);
        dlg.project() = sample::project();
        dlg.library()->refresh();
        if (c.changed)
            dlg.markChanged();
        dlg.show();
        QApplication::processEvents();
        dlg.reject(); // Cancel and the close box
        QApplication::processEvents();
        EXPECT_EQ(!dlg.isVisible(), c.closes) << c.what;
        ASSERT_EQ(static_cast<int>(answers.asked.size()), c.questions) << c.what;
        // The question depends on the changed flag: 100041 for a changed project, 100040
        // otherwise.
        EXPECT_EQ(answers.asked[0], text(c.changed ? 100041 : 100040)) << c.what;
        if (c.closes) {
            EXPECT_TRUE(dlg.project().drawings.empty()) << "the layout is reset on closing";
        }
    }
}

// Runs save, new and open in sequence on one window, so each step starts from the state the
// previous one left.
TEST(MainWindow, SaveNewAndOpenGoThroughTheProjectFile) {
    test::TempDir dir;
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    // With nothing in the project, saving returns before the file picker is asked, so pickedFiles
    // stays at zero.
    dlg.saveProject(); // nothing to save: no dialog
    EXPECT_EQ(answers.pickedFiles, 0);

    dlg.project() = sample::project();
    // A left-completed count of 4 on drawing 1, piece 2 is set so the reopened project can show
    // that this value survives the file.
    dlg.project().drawings[1].counts[2].setLeftCompleted(4);
    dlg.library()->refresh();
    dlg.markChanged();
    // The name is typed without an extension; the saved file is expected at the same path with
    // ".PLQ" appended.
    answers.file = QString::fromStdString(dir.file("job"));
    ASSERT_TRUE(dlg.saveProject());
    QString saved = QString::fromStdString(dir.file("job.PLQ"));
    EXPECT_TRUE(QFile::exists(saved));
    // The title is a fixed program name, " - ", and the full saved path; the save also clears the
    // changed flag.
    EXPECT_EQ(dlg.windowTitle(), QString("MorvanePlaquet_V2604201 - ") + saved);
    EXPECT_FALSE(dlg.session().changed());

    // No question is asked because the save left the session unchanged; the new project is empty
    // and the library shows no drawings.
    dlg.newProject();
    EXPECT_TRUE(answers.asked.empty()) << "nothing changed since the save";
    EXPECT_TRUE(dlg.project().drawings.empty());
    EXPECT_EQ(dlg.library()->visibility().drawings(), 0);
    // An unnamed project is titled with text 100052 in place of a path.
    EXPECT_EQ(dlg.windowTitle(), "MorvanePlaquet_V2604201 - " + text(100052));

    answers.file = saved;
    dlg.openProject();
    ASSERT_EQ(dlg.project().drawings.size(), 2u);
    EXPECT_EQ(dlg.project().drawings[1].counts[2].leftCompleted(), 4);
    // Reopening restores both drawings and their visible counts, 5 and 3.
    EXPECT_EQ(dlg.library()->visibility().visibleCounts(), (std::vector<int>{5, 3}));

    // A broken file says so and leaves the open project as it was.
    answers.file = QString::fromStdString(dir.write("broken.plq", "\x10\0\0\0garbage"));
    // The failed open puts up a message starting "Open file failed!" and keeps the two drawings
    // already loaded.
    dlg.openProject();
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_TRUE(answers.asked.back().startsWith("Open file failed!"));
    EXPECT_EQ(dlg.project().drawings.size(), 2u);
}

// Destroying the window writes layout_cfg.ini into the program folder, with the mark_val value set
// just before; the folder and settings are put back before the check, so a failing expectation
// cannot leave them pointing at the deleted temporary folder.
TEST(MainWindow, ClosingWritesTheExitGroup) {
    test::TempDir dir;
    AppState& state = appState();
    std::string oldFolder = state.programFolder;
    state.programFolder = dir.path() + "/";
    state.settings.mark_val = 37;
    { CPlaquetDlg dlg; }
    std::string ini = dir.read("layout_cfg.ini");
    state.programFolder = oldFolder;
    state.settings = Settings{};
    EXPECT_NE(ini.find("mark_val"), std::string::npos);
}

// Runs once for OK and once for Cancel; each run gets its own ProgramFolder, so settings start
// from defaults and the ini file check sees an empty folder.
TEST(MainWindow, SettingsDialogReachesTheLayoutEngineOnlyOnOk) {
    for (bool ok : {true, false}) {
        ProgramFolder folder;
        Dialogs dialogs;
        dialogs.answer = [ok](QDialog& d) {
            auto* more = dynamic_cast<CMoreSetDlg*>(&d);
            EXPECT_NE(more, nullptr);
            // The spacing field, control 1002, is typed into before the answer, so Cancel proves
            // that typed values are dropped.
            test::byControlId<QLineEdit>(&d, 1002)->setText("3.5"); // spacing
            ok ? d.accept() : d.reject();
            return d.result();
        };
        CPlaquetDlg dlg;
        dlg.show();
        QTest::mouseClick(dlg.toolbar()->button(CBlockInfo::kSettings), Qt::LeftButton);
        ASSERT_EQ(dialogs.shown.size(), 1u) << ok;
        // On Cancel the spacing stays at the Settings default, which ProgramFolder left in place.
        double expected = ok ? 3.5 : Settings{}.layout_dis;
        EXPECT_DOUBLE_EQ(appState().settings.layout_dis, expected) << ok;
        EXPECT_DOUBLE_EQ(dlg.canvas()->workspace()->options().layoutDis, expected)
            << "the canvas places with the spacing just set: " << ok;
        // The settings file is written only when the dialog is accepted.
        EXPECT_EQ(std::filesystem::exists(folder.dir.file("layout_cfg.ini")), ok);
    }
}

// Ctrl+Q adds a rectangle only when a drawing is current; with drawing 1 current and OK, its count
// goes from 3 to 4, and Cancel or no current drawing leaves {5, 3}.
TEST(MainWindow, CtrlQAddsARectangleToTheCurrentDrawingOnly) {
    struct Case {
        const char* what;
        int currentDrawing;
        bool ok;
        int dialogs;
        std::vector<int> counts; // library counts afterwards
    };
    for (const Case& c : {
             Case{"lining is current, OK", 1, true, 1, {5, 4}},
             Case{"lining is current, Cancel", 1, false, 1, {5, 3}},
             Case{"no current drawing", -1, true, 0, {5, 3}},
         }) {
        ProgramFolder folder;
        Dialogs dialogs;
        dialogs.answer = [&c](QDialog& d) {
            EXPECT_NE(dynamic_cast<CAddRectDlg*>(&d), nullptr) << c.what;
            c.ok ? d.accept() : d.reject(); // the defaults: RectName, 10, 100 x 100
            return d.result();
        };
        CPlaquetDlg dlg;
        dlg.project() = sample::project();
        // The selection pair is drawing then piece; with no current drawing the piece index is -1
        // as well, and no dialog opens.
        dlg.project().selection = {c.currentDrawing, c.currentDrawing < 0 ? -1 : 0};
        dlg.library()->refresh();
        dlg.show();
        // Control is pressed and released around the click, so the toolbar sees the modifier key
        // events as well as Ctrl+Q itself.
        QTest::keyPress(dlg.toolbar(), Qt::Key_Control);
        QTest::keyClick(dlg.toolbar(), Qt::Key_Q, Qt::ControlModifier);
        QTest::keyRelease(dlg.toolbar(), Qt::Key_Control);
        QApplication::processEvents();
        EXPECT_EQ(static_cast<int>(dialogs.shown.size()), c.dialogs) << c.what;
        EXPECT_EQ(dlg.library()->visibility().visibleCounts(), c.counts) << c.what;
        // The session counts as changed exactly when a rectangle was added.
        EXPECT_EQ(dlg.session().changed(), c.counts[1] == 4) << c.what;
        if (c.counts[1] == 4) {
            const DrawingRecord& lining = dlg.project().drawings[1];
            // The added rectangle's count gets 999 as its planned left quantity, and the working
            // pieces grow with the pieces so both lists keep the same length.
            EXPECT_EQ(lining.counts.back().leftPlanned(), 999) << c.what;
            EXPECT_EQ(lining.workingPieces.size(), lining.pieces.size()) << c.what;
        }
    }
}

// Toggling the first listed piece in the display dialog hides it: drawing 1 goes from 3 to 2
// visible pieces on OK, and on Cancel nothing changes and the current piece {1, 1} stays selected.
TEST(MainWindow, DisplaySettingsHidePiecesOnlyOnOk) {
    struct Case {
        const char* what;
        bool ok;
        std::vector<int> counts; // library counts afterwards
        bool currentKept;
    };
    for (const Case& c : {Case{"one piece hidden, OK", true, {5, 2}, false},
                          Case{"one piece hidden, Cancel", false, {5, 3}, true}}) {
        ProgramFolder folder;
        Dialogs dialogs;
        dialogs.answer = [&c](QDialog& d) {
            auto* display = dynamic_cast<CSelPartShowDlg*>(&d);
            EXPECT_NE(display, nullptr) << c.what;
            if (display)
                display->selection().toggle(0);
            c.ok ? d.accept() : d.reject();
            return d.result();
        };
        CPlaquetDlg dlg;
        dlg.project() = sample::project();
        dlg.project().selection = {1, 1};
        dlg.library()->refresh();
        dlg.show();
        dlg.library()->runCommand(CGraphicLibDlg::kDisplaySettings);
        EXPECT_EQ(dialogs.count<CSelPartShowDlg>(), 1) << c.what;
        EXPECT_EQ(dlg.library()->visibility().visibleCounts(), c.counts) << c.what;
        EXPECT_EQ(!dlg.project().selection.none(), c.currentKept) << c.what;
        // Only an accepted display change marks the project changed.
        EXPECT_EQ(dlg.session().changed(), c.ok) << c.what;
    }
}

// Two single clicks on one library cell must count as a double click, which opens the display
// dialog in quantity mode; hiding the current piece clears the selection, hiding another keeps it.
TEST(MainWindow, DoubleClickOpensTheQuantityModeAndKeepsAShownCurrentPiece) {
    struct Case {
        const char* what;
        size_t toggled; // listed piece clicked in the preview
        bool currentKept;
    };
    for (const Case& c : {Case{"another piece hidden", 0, true},
                          Case{"the current piece hidden", 1, false}}) {
        ProgramFolder folder;
        Dialogs dialogs;
        // Starts as Selection, so the quantity-mode check fails if no dialog ran at all.
        CSelPartShowDlg::Mode mode = CSelPartShowDlg::Mode::Selection;
        dialogs.answer = [&](QDialog& d) {
            auto* display = dynamic_cast<CSelPartShowDlg*>(&d);
            EXPECT_NE(display, nullptr) << c.what;
            if (display) {
                mode = display->selection().mode();
                display->selection().toggle(c.toggled);
            }
            d.accept();
            return d.result();
        };
        CPlaquetDlg dlg;
        dlg.project() = sample::project();
        dlg.library()->refresh();
        // A fixed clock gives both clicks the same time, so their interval is zero however slowly
        // the test runs.
        dlg.library()->setClock([] { return int64_t{5000}; });
        dlg.show();
        QWidget* vp = dlg.library()->viewport();
        // Cell (1, 1) of the library holds "Lining quarter"; the click lands 80 and 60 pixels
        // inside it.
        CellRect cell = dlg.library()->layout().cellRect(1, 1); // "Lining quarter"
        const QPoint at(cell.left + 80, cell.top + 60);
        QTest::mouseClick(vp, Qt::LeftButton, {}, at);
        QTest::mouseClick(vp, Qt::LeftButton, {}, at);
        EXPECT_EQ(dialogs.count<CSelPartShowDlg>(), 1) << c.what;
        EXPECT_EQ(mode, CSelPartShowDlg::Mode::Quantity) << c.what;
        // Either toggle hides one piece of drawing 1, so counts are {5, 2} in both cases.
        EXPECT_EQ(dlg.library()->visibility().visibleCounts(), (std::vector<int>{5, 2})) << c.what;
        EXPECT_EQ(!dlg.project().selection.none(), c.currentKept) << c.what;
        // The multi-selection holds the current piece only while that piece is still shown.
        EXPECT_EQ(dlg.library()->multiSelection().size(), c.currentKept ? 1u : 0u) << c.what;
    }
}

// A library click fills the properties panel, edits there reach the project, and focus moves back
// to the toolbar when the pointer returns to the canvas.
TEST(MainWindow, PropertiesPanelFollowsTheLibraryAndItsEditsReachTheProject) {
    ProgramFolder folder;
    Dialogs dialogs;
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    dlg.project() = sample::project();
    dlg.library()->refresh();
    dlg.resize(1400, 900);
    dlg.show();
    // The window is made active so the focus checks below can pass on the offscreen platform.
    QApplication::setActiveWindow(&dlg);
    QApplication::processEvents();
    auto field = [&](int id) { return test::byControlId<QLineEdit>(dlg.properties(), id); };
    // Sends a button-less mouse move synchronously, as hovering would, so the window's
    // pointer-tracking handlers run before the next line.
    auto move = [](QWidget* w, QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    QWidget* vp = dlg.library()->viewport();
    CellRect cell = dlg.library()->layout().cellRect(1, 0); // "Lining vamp"
    // Clicking "Lining vamp" fills the name field (1002) and the count field (1003) from drawing
    // 1, piece 0.
    QTest::mouseClick(vp, Qt::LeftButton, {}, {cell.left + 80, cell.top + 60});
    EXPECT_EQ(field(1002)->text(), "Lining vamp");
    EXPECT_EQ(field(1003)->text(), "10");

    // Typing after the pointer came over the panel changes the piece.
    move(field(1003), {5, 5});
    // setText emits the change signal, so the planned count of drawing 1, piece 0 becomes 12 and
    // the session is marked changed.
    field(1003)->setFocus();
    field(1003)->setText("12");
    EXPECT_EQ(dlg.project().drawings[1].counts[0].leftPlanned(), 12);
    EXPECT_TRUE(dlg.session().changed());
    // Back over the canvas, the layout keys go to the toolbar again.
    move(dlg.canvas(), {300, 300});
    EXPECT_TRUE(dlg.toolbar()->hasFocus());

    // The properties command shows the piece afresh; a click off the cells clears.
    field(1003)->blockSignals(true);
    field(1003)->setText("99");
    field(1003)->blockSignals(false);
    dlg.library()->runCommand(CGraphicLibDlg::kProperties);
    EXPECT_EQ(field(1003)->text(), "12");
    QTest::mouseClick(vp, Qt::LeftButton, {}, {3, 3}); // the margin before the first cell
    // A click outside every cell clears the selection and empties the name field.
    EXPECT_TRUE(dlg.project().selection.none());
    EXPECT_EQ(field(1002)->text(), "");
}

// The toolbar button toggles the projection window and its label, and a plain export hides the
// projection without losing it.
TEST(MainWindow, TheProjectionButtonShowsAndHidesItAndAnExportNeverLosesIt) {
    ProgramFolder folder;
    Dialogs dialogs;
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    dlg.project() = sample::project();
    dlg.library()->refresh();
    CProjectionDlg* projector = dlg.projector();
    // The projector's own library panel shows both drawings of the sample project.
    EXPECT_EQ(projector->libraryPanel()->visibility().drawings(), 2)
        << "the projector's library follows the piece library";
    dlg.show();
    QPushButton* button = dlg.toolbar()->button(CBlockInfo::kProjection);
    auto press = [&](QPushButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    };
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(projector->isVisible());
    // The label is text 100029 while the projection is shown and 100028 while it is hidden.
    EXPECT_EQ(button->text(), text(100029));
    press(button);
    EXPECT_FALSE(projector->isVisible());
    EXPECT_EQ(button->text(), text(100028));
    press(button);
    EXPECT_TRUE(projector->isVisible());

    // A plain export minimises the window and the projection goes with it.
    test::Simulator sim(folder.dir, {});
    // A companion is started on a socket in the test folder, so the export has somewhere to go.
    dlg.startCompanion(folder.dir.file(kCompanionSocketName));
    Project& project = dlg.project();
    // One placed piece, so the export has something to send.
    project.placed.add(PlacedPiece::make(project.drawings[0].pieces[0], 0, 0, 1));
    // The library panel is shown first, so the export can be seen to hide it along with the
    // projection.
    projector->showLibraryPanel();
    press(dlg.toolbar()->button(CBlockInfo::kExport));
    ASSERT_TRUE(dlg.isMinimized());
    EXPECT_FALSE(projector->isVisible());
    EXPECT_FALSE(projector->libraryPanel()->isVisible());
    // Where nothing carried the minimise out, the window is still in front of
    // the operator: the button brings the projection back.
    press(button);
    EXPECT_FALSE(dlg.isMinimized());
    EXPECT_TRUE(projector->isVisible());
    EXPECT_EQ(button->text(), text(100029));
}

// The placed pieces reach the companion as a JSON file; cutting with min_app off keeps the window,
// and a plain export minimises it.
TEST(MainWindow, ExportHandsThePlacedPiecesToTheCompanion) {
    ProgramFolder folder;
    Dialogs dialogs;
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    dlg.project() = sample::project();
    dlg.library()->refresh();
    dlg.show();
    auto press = [&](int id) {
        QTest::mouseClick(dlg.toolbar()->button(id), Qt::LeftButton);
        QApplication::processEvents();
    };
    // Without a companion the export neither asks nor reports anything.
    press(CBlockInfo::kExport);
    EXPECT_TRUE(answers.asked.empty()) << "without a companion nothing happens at all";

    test::Simulator sim(folder.dir, {});
    dlg.startCompanion(folder.dir.file(kCompanionSocketName));
    // With a companion but nothing placed, cutting asks text 100039 and sends nothing.
    press(CBlockInfo::kExportCut);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0], text(100039)) << "nothing placed";

    Project& project = dlg.project();
    // Two placed pieces from different drawings, the second moved 400 mm along x.
    project.placed.add(PlacedPiece::make(project.drawings[0].pieces[0], 0, 0, 1));
    project.placed.add(PlacedPiece::make(project.drawings[1].pieces[2], 1, 2, 2));
    project.placed[1].moveBy(400, 0);
    // Both settings are reset to their defaults by ProgramFolder when the test ends.
    appState().settings.flag_export = 1;
    appState().settings.min_app = 0;
    auto* projector = dlg.findChild<CProjectionDlg*>();
    ASSERT_TRUE(projector);
    ASSERT_TRUE(projector->isVisible()) << "projection is available";
    projector->exportPanel()->show();
    press(CBlockInfo::kExportCut);
    // The companion writes the received layout to out/layout-0001.json; the wait gives it up to
    // three seconds and prints its log on failure.
    std::string sent = folder.dir.file("out/layout-0001.json");
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(sent); }, 3000)) << sim.log_();
    std::string json = folder.dir.read("out/layout-0001.json");
    // The file carries the cut flag, both pieces and the piece name.
    EXPECT_NE(json.find("\"cut\": true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"count\": 2"), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"Sock\""), std::string::npos) << json;
    // With flag_export set, the exported piece's first layer carries mark 9.
    EXPECT_EQ(project.placed[1].full.layers[0].exportedMark(), 9) << "flag_export marks them";
    EXPECT_TRUE(dlg.session().changed());
    EXPECT_FALSE(dlg.isMinimized()) << "cutting with min_app off keeps the window";
    EXPECT_TRUE(projector->isVisible()) << "... and the projection";
    EXPECT_FALSE(projector->exportPanel()->isVisible());

    // A plain export minimises even with min_app off.
    press(CBlockInfo::kExport);
    EXPECT_TRUE(dlg.isMinimized()) << "a plain export always minimises";
    EXPECT_FALSE(projector->isVisible()) << "and takes the projection away";
    // The plain export asked nothing: still only the earlier question.
    EXPECT_EQ(answers.asked.size(), 1u);
    dlg.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(projector->isVisible()) << "restoring the window brings the projection back";

    // A companion that answers the announcement with its calibration sets
    // the working area the canvas places in.
    sim.stop();
    // A second companion started with a 1300 x 950 work area and a 3 x 3 grid; reconnecting passes
    // that area to the canvas and writes para.dat into the program folder.
    test::Simulator calibrating(folder.dir, {"--work", "1300x950", "--grid", "3x3"});
    dlg.startCompanion(folder.dir.file(kCompanionSocketName));
    EXPECT_DOUBLE_EQ(dlg.canvas()->workspace()->options().machineWidth, 1300.0);
    EXPECT_DOUBLE_EQ(dlg.canvas()->workspace()->options().machineHeight, 950.0);
    EXPECT_TRUE(std::filesystem::exists(folder.dir.file("para.dat")));
}

// Before an export, the window asks a Yes/No question naming how many placed pieces lie outside
// the machine area; No sends nothing, Yes sends all of them.
TEST(MainWindow, ExportSaysHowManyPiecesLieOutsideTheMachineAreaBeforeTheyGo) {
    ProgramFolder folder;
    Dialogs dialogs;
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    dlg.project() = sample::project();
    dlg.library()->refresh();
    dlg.show();
    test::Simulator sim(folder.dir, {});
    dlg.startCompanion(folder.dir.file(kCompanionSocketName));
    Project& project = dlg.project();
    project.placed.add(PlacedPiece::make(project.drawings[0].pieces[0], 0, 0, 1));
    project.placed.add(PlacedPiece::make(project.drawings[0].pieces[1], 0, 1, 1));
    // The second piece is moved down to 10 mm above the bottom edge, so it crosses it.
    project.placed[1].moveBy(0, dlg.canvas()->machineHeightMm() - 10); // across the bottom
    appState().settings.min_app = 0;
    auto exportLayout = [&] {
        QTest::mouseClick(dlg.toolbar()->button(CBlockInfo::kExport), Qt::LeftButton);
        QApplication::processEvents();
    };

    answers.replies = {QMessageBox::No};
    exportLayout();
    ASSERT_EQ(answers.asked.size(), 1u);
    // The question is the outside-count text with "%1" replaced by the number of outside pieces,
    // here one.
    EXPECT_EQ(answers.asked[0], text(textid::kExportOutsideQuestion).replace("%1", "1"));
    EXPECT_EQ(answers.buttons[0], QMessageBox::Yes | QMessageBox::No);
    const std::string sent = folder.dir.file("out/layout-0001.json");
    // Waits 300 ms so that a file the companion might still write would already be there.
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(sent)) << "No keeps the layout here";

    // After Yes both pieces go, the outside one included.
    answers.replies = {QMessageBox::Yes};
    exportLayout();
    EXPECT_EQ(answers.asked.size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(sent); }, 3000)) << sim.log_();
    EXPECT_NE(folder.dir.read("out/layout-0001.json").find("\"count\": 2"), std::string::npos);
    // The plain export minimised the window; this puts it back.
    dlg.showNormal();
}

/// A reader that holds the read until the test lets it go, so the test can
/// look at the window while the file is being read.
struct HeldReader {
    // Atomic because the reader runs on another thread while the test polls these flags from the
    // UI thread.
    std::atomic<bool> started{false}, release{false};
    std::atomic<bool> onUiThread{false};
    // Filled by each case before the import; returned once the read is released.
    DrawingReadResult result;

    // Only the DXF reader is set; the other readers keep their defaults.
    DrawingReaders readers() {
        DrawingReaders r;
        r.dxf = [this](const std::string&, const Settings&) {
            // Records whether the read ran on the UI thread, so the test can require it did not.
            onUiThread = QThread::currentThread() == qApp->thread();
            started = true;
            // Sleeps in 1 ms steps until released, keeping the read open while the test inspects
            // the window.
            while (!release)
                QThread::msleep(1);
            return result;
        };
        return r;
    }
};

// Each case sets the picked file, whether the read succeeds and whether naming is accepted; a
// third drawing appears only when both succeed, a failed read gives one message, and a non-DXF
// file is never read.
TEST(MainWindow, ImportReadsAwayFromTheWindowThenAsksForNamesAndAddsTheDrawing) {
    struct Case {
        const char* what;
        QString file;
        bool readOk;
        bool namingOk;
        std::vector<int> counts; // library counts afterwards
        int messages;
        int dialogs;
    };
    for (const Case& c : {
             Case{"read and named", "/models/boot.dxf", true, true, {5, 3, 2}, 0, 1},
             Case{"naming cancelled", "/models/boot.DXF", true, false, {5, 3}, 0, 1},
             Case{"reader fails", "/models/boot.dxf", false, true, {5, 3}, 1, 0},
             Case{"not a drawing", "/models/boot.txt", true, true, {5, 3}, 0, 0},
         }) {
        ProgramFolder folder;
        Dialogs dialogs;
        dialogs.answer = [&c](QDialog& d) {
            EXPECT_NE(dynamic_cast<CImportSetDlg*>(&d), nullptr) << c.what;
            c.namingOk ? d.accept() : d.reject();
            return d.result();
        };
        HeldReader reader;
        reader.result.ok = c.readOk;
        if (c.readOk)
            reader.result.ring = {sample::piece("Boot#38", 200, 120),
                                  sample::piece("Collar#38", 120, 40)};
        else
            reader.result.error = "unexpected end of file at line 12";
        CPlaquetDlg dlg;
        Answers answers;
        answers.file = c.file;
        answers.attach(dlg);
        QString filter;
        // Replaces the picker Answers installed, to record the filter and check that an open
        // dialog, not a save, is requested.
        dlg.setFilePicker([&](bool save, const QString& f) {
            EXPECT_FALSE(save);
            filter = f;
            return c.file;
        });
        dlg.setImportTools(reader.readers(), {});
        dlg.project() = sample::project();
        dlg.library()->refresh();
        dlg.show();

        QTest::mouseClick(dlg.toolbar()->button(CBlockInfo::kImport), Qt::LeftButton);
        // Only names ending in .dxf, in any case, are read, so ".DXF" reads and ".txt" does not.
        bool reads = c.file.endsWith(".dxf", Qt::CaseInsensitive);
        // The wait is short when no read is expected; its result must equal whether a read
        // happened.
        ASSERT_EQ(QTest::qWaitFor([&] { return reader.started.load(); }, reads ? 2000 : 50), reads)
            << c.what;
        // The label is in the interface language (the patterns never are).
        EXPECT_TRUE(filter.endsWith(" (*.dxf *.plt *.ai)")) << c.what << filter.toStdString();
        if (reads) {
            QApplication::processEvents(); // the window stays live meanwhile
            EXPECT_FALSE(reader.onUiThread) << c.what;
            EXPECT_TRUE(dlg.importBusy()) << c.what;
            EXPECT_TRUE(dlg.loadingWindow()->isVisible()) << c.what;
            // No commands during the read: a new project now would get the drawing.
            EXPECT_EQ(QApplication::activeModalWidget(), dlg.loadingWindow()) << c.what;
            postMessage(&dlg, 1035);
            // Escape on the loading window does not dismiss it while the read runs.
            QTest::keyClick(dlg.loadingWindow(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(dlg.loadingWindow()->isVisible()) << c.what;
        }
        // Releasing the reader ends the background read; importBusy turns false before the posted
        // second phase has run.
        reader.release = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.importBusy(); }, 2000)) << c.what;
        QApplication::processEvents(); // the posted second phase

        EXPECT_FALSE(dlg.loadingWindow()->isVisible()) << c.what;
        EXPECT_EQ(static_cast<int>(dialogs.shown.size()), c.dialogs) << c.what;
        EXPECT_EQ(dlg.library()->visibility().visibleCounts(), c.counts) << c.what;
        // The project is changed only when the third drawing was added.
        EXPECT_EQ(dlg.session().changed(), c.counts.size() == 3) << c.what;
        ASSERT_EQ(static_cast<int>(answers.asked.size()), c.messages) << c.what;
        if (c.messages) {
            // The failure message names the file and quotes the reader's error text.
            EXPECT_TRUE(answers.asked[0].contains(c.file)) << c.what;
            EXPECT_TRUE(answers.asked[0].contains("unexpected end of file at line 12")) << c.what;
        }
        if (c.counts.size() == 3) {
            const DrawingRecord& boot = dlg.project().drawings[2];
            // The drawing keeps the picked path as given.
            EXPECT_EQ(boot.path(), "/models/boot.dxf");
            EXPECT_EQ(boot.workingPieces.size(), 2u);
        }
    }
}

// The square is a closed LWPOLYLINE with corners (0,0), (50,0), (50,30) and (0,30); with no reader
// set, the program's own DXF reader imports it.
TEST(MainWindow, ImportThroughTheProgramsOwnReaders) {
    ProgramFolder folder;
    Dialogs dialogs;
    dialogs.answer = [](QDialog& d) {
        d.accept();
        return d.result();
    };
    std::string square = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
                         "10\n0\n20\n0\n10\n50\n20\n0\n10\n50\n20\n30\n10\n0\n20\n30\n";
    std::string file = folder.dir.write("square.dxf", "0\nSECTION\n2\nENTITIES\n" + square +
                                                          "0\nENDSEC\n0\nEOF\n");
    CPlaquetDlg dlg;
    Answers answers;
    answers.file = QString::fromStdString(file);
    answers.attach(dlg);
    // Starts the import directly rather than through the toolbar; the naming dialog is accepted by
    // the Dialogs answer.
    dlg.startImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.importBusy(); }, 5000));
    QApplication::processEvents();
    EXPECT_TRUE(answers.asked.empty()) << answers.asked[0].toStdString();
    ASSERT_EQ(dlg.project().drawings.size(), 1u);
    EXPECT_EQ(dlg.project().drawings[0].pieces.size(), 1u);
    // One drawing with one visible piece.
    EXPECT_EQ(dlg.library()->visibility().visibleCounts(), std::vector<int>{1});
}

// A drawing in a folder whose name the narrow code page cannot hold, with a
// piece text it cannot hold either: the import goes through the toolbar and
// the naming dialog, and afterwards the window says once what the records
// could not keep; the drawing keeps its real path.
TEST(MainWindow, ImportSaysOnceWhatTheRecordsCannotHold) {
    ProgramFolder folder;
    Dialogs dialogs;
    dialogs.answer = [](QDialog& d) {
        d.accept();
        return d.result();
    };
    // The folder name holds non-ASCII letters, and the drawing is written inside it.
    std::filesystem::create_directories(folder.dir.file("MÜDOSÖTOTT"));
    std::string file =
        folder.dir.write("MÜDOSÖTOTT/vamp.dxf",
                         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
                         "10\n0\n20\n0\n10\n50\n20\n0\n10\n50\n20\n30\n10\n0\n20\n30\n"
                         "0\nTEXT\n8\n0\n10\n5\n20\n5\n40\n2\n1\nABCÄÜÖαβγ\n0\nENDSEC\n0\nEOF\n");
    CPlaquetDlg dlg;
    Answers answers;
    answers.file = QString::fromStdString(file);
    answers.attach(dlg);
    dlg.show();
    QTest::mouseClick(dlg.toolbar()->button(CBlockInfo::kImport), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.importBusy(); }, 5000));
    // The posted second phase.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.project().drawings.empty(); }, 5000));
    ASSERT_EQ(dlg.project().drawings.size(), 1u);
    // The drawing shows its real path, non-ASCII folder included.
    EXPECT_EQ(dlg.project().drawings[0].displayPath(), file);
    ASSERT_EQ(answers.asked.size(), 1u);
    const QString& notes = answers.asked[0];
    // The notes start with the import-notes text and name piece 1 with its text and the letters it
    // lost; "(Ü Ö)" matches the letters in the folder name.
    EXPECT_TRUE(notes.startsWith(text(textid::kImportNotes))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QString::fromUtf8("piece 1 \"ABCÄÜÖαβγ\" (Ä Ü Ö)")))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains(QString::fromUtf8("(Ü Ö)"))) << notes.toStdString();
    // Nothing more is said by a second look at the window.
    QApplication::processEvents();
    // A further event pass puts up no second message.
    EXPECT_EQ(answers.asked.size(), 1u);
}

} // namespace
} // namespace plaquet
