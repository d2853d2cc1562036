// The main window as a new operator meets it: unsaved work is never thrown
// away by a question answered with Escape, the properties panel follows the
// canvas, opening a project starts from a clean canvas, and the window closes
// when there is nothing to save.
#include "app/CMoreSetDlg.h"
#include "app/CPlaquetDlg.h"
#include "settings/AppState.h"
#include "settings/MessageTexts.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"
#include "workspace/ui/CPartPropertyDlg.h"

#include "../WidgetFind.h"
#include "../platform/TempDir.h"
#include "MainWindowAnswers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace plaquet {
namespace {

using B = QMessageBox::StandardButton;

QString text(int id) {
    return QString::fromStdString(appState().text(id));
}

// A test window with its own temporary folder, message and dialog answerers and the sample project
// loaded. Members are built in declaration order, so oldFolder captures the program folder before
// the constructor body points it at the temporary folder; the destructor restores it and resets
// the settings so that no test leaks state into the next.
struct Window {
    test::TempDir dir;
    test::Dialogs dialogs;
    test::Answers answers;
    CPlaquetDlg dlg;
    std::string oldFolder = appState().programFolder;

    Window() {
        appState().programFolder = dir.path() + "/";
        answers.attach(dlg);
        // The tests below count two drawings in this sample project, so a count of 2 later means
        // the project was kept.
        dlg.project() = sample::project();
        // The library panel is refreshed by hand because the project was replaced after the window
        // was built.
        dlg.library()->refresh();
    }
    ~Window() {
        appState().programFolder = oldFolder;
        appState().settings = Settings{};
    }
    /// A project on disk with one drawing, to open.
    QString savedProject() {
        // Writes a project with a single drawing through a second window with its own Answers, so
        // the test window's replies and recorded questions stay untouched. The writer is given the
        // path "other" and the file appears as "other.PLQ", so saving adds the extension.
        Project other;
        other.drawings.push_back(sample::drawing("/models/boot.dxf", {{"Boot", 100, 60}}));
        CPlaquetDlg writer;
        writer.project() = other;
        test::Answers a;
        a.file = QString::fromStdString(dir.file("other"));
        a.attach(writer);
        EXPECT_TRUE(writer.saveProject());
        return QString::fromStdString(dir.file("other.PLQ"));
    }
};

TEST(OperatorFirstHour, SaveFirstCanBeCancelledAndCancelKeepsTheProject) {
    struct Case {
        const char* what;
        bool open; // else new
        std::vector<B> replies;
        QString saveAs; // "" cancels the save dialog
        bool replaced;
    };
    // Expected drawing counts trace through the replies. With No, the project is replaced: an open
    // gives 1 drawing, the saved project's, and a new project gives 0. With Cancel, or with Yes
    // whose save dialog returns an empty path, the original 2 drawings stay and the project is
    // still marked changed.
    const Case cases[] = {
        {"new, Cancel", false, {B::Cancel}, "", false},
        {"open, Cancel", true, {B::Cancel}, "", false},
        {"new, No", false, {B::No}, "", true},
        {"open, Yes, save dialog cancelled", true, {B::Yes}, "", false},
        {"new, Yes, saved", false, {B::Yes}, "job", true},
    };
    for (const Case& c : cases) {
        Window w;
        w.dlg.markChanged();
        QString other = w.savedProject();
        w.answers.replies = c.replies;
        // The save dialog is asked first (when Yes), then the open dialog.
        int picks = 0;
        // The picker serves both dialogs: a save request gets the case's file in the temporary
        // folder, or an empty string, which cancels; any other request gets the saved project.
        w.dlg.setFilePicker([&](bool save, const QString&) {
            ++picks;
            if (save)
                return c.saveAs.isEmpty() ? QString()
                                          : QString::fromStdString(w.dir.file(c.saveAs.toStdString()));
            return other;
        });
        c.open ? w.dlg.openProject() : w.dlg.newProject();
        // Exactly one question is asked in every case, so a cancelled save dialog must not lead to
        // a second prompt.
        ASSERT_EQ(w.answers.asked.size(), 1u) << c.what;
        EXPECT_EQ(w.answers.asked[0], text(textid::kSaveFirstQuestion)) << c.what;
        EXPECT_EQ(w.answers.buttons[0], B::Yes | B::No | B::Cancel) << c.what;
        EXPECT_EQ(w.dlg.project().drawings.size(), c.replaced ? (c.open ? 1u : 0u) : 2u) << c.what;
        EXPECT_EQ(w.dlg.session().changed(), !c.replaced) << c.what;
    }
}

// With an empty asker the window shows a real QMessageBox. The zero-delay timer fires inside that
// box's modal loop, finds the box as the active modal widget and presses Escape on it. Escape must
// count as Cancel, leaving both drawings and the changed flag intact.
TEST(OperatorFirstHour, EscapeOnTheRealQuestionKeepsTheProject) {
    Window w;
    w.dlg.setAsker({}); // the real message box
    w.dlg.markChanged();
    QString seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    w.dlg.newProject();
    EXPECT_EQ(seen, text(textid::kConfirm));
    EXPECT_EQ(w.dlg.project().drawings.size(), 2u);
    EXPECT_TRUE(w.dlg.session().changed());
}

// The project is emptied and marked changed, and the question is answered Yes. Closing must still
// finish, and with no drawing to write, no file picker is opened, so pickedFiles stays 0.
TEST(OperatorFirstHour, ClosingWithYesAndNoDrawingCloses) {
    Window w;
    w.dlg.project() = Project{};
    w.dlg.library()->refresh();
    w.dlg.markChanged(); // e.g. every drawing deleted
    w.answers.replies = {B::Yes};
    w.dlg.show();
    QApplication::processEvents();
    w.dlg.reject();
    QApplication::processEvents();
    EXPECT_FALSE(w.dlg.isVisible());
    EXPECT_EQ(w.answers.pickedFiles, 0) << "nothing to save, no save dialog";
}

TEST(OperatorFirstHour, PropertiesPanelFollowsTheCanvas) {
    Window w;
    w.dlg.resize(1400, 900);
    w.dlg.show();
    QApplication::processEvents();
    CITSViewDlg* canvas = w.dlg.canvas();
    // The test waits up to two seconds for a first paint, so that the view's millimetre-to-pixel
    // mapping used for the click point is in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->paintCount() > 0; }, 2000));
    auto field = [&](int id) { return test::byControlId<QLineEdit>(w.dlg.properties(), id); };
    // Point (600, 450) in canvas coordinates is converted to widget pixels, and every click below
    // uses that same spot.
    const PointPx at = canvas->view().toPx({600, 450});
    const QPoint p(at.x, at.y);

    canvas->takePiece(1, 2); // "Sock"
    EXPECT_EQ(field(1002)->text(), "Sock");
    QTest::mouseMove(canvas, p);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, p);
    ASSERT_EQ(w.dlg.project().placed.size(), 1u);
    EXPECT_EQ(field(1004)->text(), "1");

    // The canvas drops its current piece: the panel shows nothing and takes
    // no typing that could not go anywhere.
    QTest::mouseDClick(canvas, Qt::RightButton, {}, p);
    // The right double click leaves no selection, and every listed field is then read-only and the
    // name field empty.
    ASSERT_TRUE(w.dlg.project().selection.none());
    EXPECT_EQ(field(1002)->text(), "");
    for (int id : {1002, 1044, 1003, 1004, 1005, 1006})
        EXPECT_TRUE(field(id)->isReadOnly()) << id;

    // Removed with the right button, taken again: the counts are today's.
    QTest::mouseClick(canvas, Qt::RightButton, {}, p);
    ASSERT_EQ(w.dlg.project().placed.size(), 0u);
    canvas->takePiece(1, 2);
    // After removing the placed piece and taking it again, the panel re-reads the counts: field
    // 1004 goes back from "1" to "0" and the field becomes editable again.
    EXPECT_EQ(field(1004)->text(), "0");
    EXPECT_EQ(field(1112)->text(), "10");
    EXPECT_FALSE(field(1003)->isReadOnly());
}

TEST(OperatorFirstHour, OpeningAProjectStartsFromAClearCanvas) {
    Window w;
    w.dlg.show();
    QString other = w.savedProject();
    // An empty file is created first to get its path, then overwritten with an 8×8 BMP that
    // SetPhoto can load.
    std::string photo = w.dir.write("photo.bmp", "");
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(photo), "BMP");
    CITSViewDlg* canvas = w.dlg.canvas();
    canvas->SetPhoto(QString::fromStdString(photo), 0, 0, 100, 100);
    ASSERT_NE(canvas->photoState(), 0);
    canvas->takePiece(0, 0); // remembered for the middle click; the other project has a piece 0 too
    canvas->dropCurrentPiece();

    w.answers.file = other;
    w.dlg.openProject();
    ASSERT_EQ(w.dlg.project().drawings.size(), 1u);
    EXPECT_EQ(canvas->photoState(), 0) << "the photograph belongs to the other project";
    // A middle click would take the remembered piece again. Because the opened project also has a
    // piece 0, only a cleared memory leaves the selection empty.
    QTest::mouseClick(canvas, Qt::MiddleButton, {}, QPoint(200, 200));
    EXPECT_TRUE(w.dlg.project().selection.none())
        << "the remembered piece was in the other project";
}

TEST(OperatorFirstHour, ChangingTheLanguageSaysItTakesEffectAtTheNextStart) {
    // The language starts at 0 in each pass. Choosing 0 changes nothing and must ask nothing;
    // choosing 1 changes it and must show exactly the next-start notice.
    for (int choice : {0, 1}) { // 0: the language it has, 1: English
        Window w;
        // Every modal dialog the window opens goes through this callback. It must be the settings
        // dialog; the callback sets combo 1069 and accepts, without showing the dialog.
        w.dialogs.answer = [choice](QDialog& d) {
            EXPECT_NE(dynamic_cast<CMoreSetDlg*>(&d), nullptr);
            test::byControlId<QComboBox>(&d, 1069)->setCurrentIndex(choice);
            d.accept();
            return d.result();
        };
        appState().settings.language = 0;
        w.dlg.openSettings();
        EXPECT_EQ(appState().settings.language, choice);
        EXPECT_EQ(w.answers.asked,
                  choice ? std::vector<QString>{text(textid::kLanguageAtNextStart)}
                         : std::vector<QString>{})
            << choice;
    }
}

TEST(OperatorFirstHour, ProjectDialogsStartInTheLastProjectFolder) {
    Window w;
    QString other = w.savedProject();
    w.answers.file = other;
    w.dlg.openProject();
    // The folder is compared without the trailing slash that programFolder carries.
    EXPECT_EQ(appState().recentFolders.startFolder(FileKind::Project), w.dir.path());
}

TEST(OperatorFirstHour, SavingAnOpenedProjectStartsAtItsOwnFileAndEnterSavesOverIt) {
    Window w;
    const QString other = w.savedProject();
    // Before any project is opened or saved, the save dialog starts in the remembered project
    // folder; after opening, it starts at the opened file itself.
    EXPECT_EQ(w.dlg.projectSaveStart(),
              QString::fromStdString(appState().recentFolders.startFolder(FileKind::Project)))
        << "a project never saved starts in the folder";
    w.answers.file = other;
    w.dlg.openProject();
    ASSERT_EQ(w.dlg.session().currentPath(), other.toStdString());
    EXPECT_EQ(w.dlg.projectSaveStart(), other);

    // The real dialog: its name field holds the file, Enter and Yes on the
    // overwrite question save over it.
    w.dlg.setFilePicker({});
    w.dlg.markChanged();
    const auto before = QFileInfo(other).lastModified();
    // The wait of more than a second makes the new modification time strictly later, even on file
    // systems that store whole seconds.
    QTest::qWait(1100); // a later modification time
    QString nameShown;
    int steps = 0;
    // The driver polls every 50 ms while saveProject blocks in modal loops. steps orders the work:
    // the file dialog is handled once, recording its name field and pressing Return, and only then
    // is Yes clicked on the overwrite question.
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* files = qobject_cast<QFileDialog*>(modal); files && steps == 0) {
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameShown = name->text();
            ++steps;
            // Posted: the overwrite question runs its own loop, and this
            // timer must be free to answer it.
            QTimer::singleShot(0, files,
                               [files] { QTest::keyClick(files->windowHandle(), Qt::Key_Return); });
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && steps == 1) {
            ++steps;
            box->button(QMessageBox::Yes)->click();
        }
    });
    driver.start();
    EXPECT_TRUE(w.dlg.saveProject());
    driver.stop();
    EXPECT_EQ(nameShown, QFileInfo(other).fileName());
    EXPECT_EQ(steps, 2) << "the overwrite question was asked";
    // A later modification time and a cleared changed flag show the file was really written over.
    EXPECT_GT(QFileInfo(other).lastModified(), before);
    EXPECT_FALSE(w.dlg.session().changed());
}

TEST(OperatorFirstHour, TheWindowHasTheDesktopIconAndAnAboutEntry) {
    Window w;
    EXPECT_FALSE(w.dlg.windowIcon().isNull());
    EXPECT_FALSE(w.dlg.windowIcon().pixmap(32, 32).isNull()) << "the SVG icon renders";
    ASSERT_NE(w.dlg.aboutAction(), nullptr);
    EXPECT_EQ(w.dlg.aboutAction()->text(), text(textid::kAbout));
    w.dlg.aboutAction()->trigger();
    // The About action opens one dialog, which the recorder reports by class name as a
    // QMessageBox.
    ASSERT_EQ(w.dialogs.shown.size(), 1u);
    EXPECT_EQ(w.dialogs.shown[0], "QMessageBox");
}

TEST(OperatorFirstHour, ABadProjectIsNamedAndExplainedInTheOperatorsWords) {
    Window w;
    QString good = w.savedProject();
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Half of a valid project file stands for a damaged one, and a path that was never written
    // stands for a file that cannot be opened.
    const std::string cut = w.dir.write("cut.plq", bytes.left(bytes.size() / 2).toStdString());
    struct Case {
        QString path;
        int textId;
    } cases[] = {{QString::fromStdString(cut), textid::kProjectDamaged},
                 {QString::fromStdString(w.dir.file("absent.plq")), textid::kProjectNotOpened}};
    for (const Case& c : cases) {
        // The recorded questions are cleared for each case, so each failed open must produce
        // exactly one message.
        w.answers.asked.clear();
        w.answers.file = c.path;
        w.dlg.openProject();
        ASSERT_EQ(w.answers.asked.size(), 1u) << c.path.toStdString();
        const QString& said = w.answers.asked[0];
        EXPECT_TRUE(said.contains(c.path)) << said.toStdString();
        EXPECT_TRUE(said.contains(text(c.textId))) << said.toStdString();
        // The message must give the path and the operator's text, not the reader's internal
        // wording such as "length field", and the two drawings already open must stay.
        EXPECT_FALSE(said.contains("length field")) << said.toStdString();
        EXPECT_EQ(w.dlg.project().drawings.size(), 2u) << "the open project stays";
    }
}

} // namespace
} // namespace plaquet
