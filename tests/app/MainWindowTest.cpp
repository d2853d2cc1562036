// The main window on the offscreen platform: panel layout, toolbar commands
// posted as numbered events, keys, the project commands and the closing
// questions (answered by the test instead of a message box).
#include "app/CBlockInfo.h"
#include "app/CPlaquetDlg.h"
#include "app/core/AppState.h"
#include "tools/common/SamplePieces.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CITSViewDlg.h"

#include "../platform/TempDir.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace plaquet {
namespace {

struct Answers {
    std::vector<QString> asked; // texts of the questions, in order
    std::vector<QMessageBox::StandardButton> replies;
    QString file;
    int pickedFiles = 0;

    void attach(CPlaquetDlg& dlg) {
        dlg.setAsker([this](const QString&, const QString& text, QMessageBox::StandardButtons,
                            QMessageBox::StandardButton def) {
            asked.push_back(text);
            if (replies.empty())
                return def;
            auto r = replies.front();
            replies.erase(replies.begin());
            return r;
        });
        dlg.setFilePicker([this](bool, const QString&) {
            ++pickedFiles;
            return file;
        });
    }
};

QString text(int id) {
    return QString::fromStdString(appState().text(id));
}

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

TEST(MainWindow, PanelsFollowTheWindowSize) {
    CPlaquetDlg dlg;
    for (QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        dlg.layoutPanels(size.width(), size.height());
        int W = size.width(), H = size.height();
        QRect toolbar = dlg.toolbar()->geometry();
        EXPECT_EQ(toolbar, QRect(W - 330, 5, 330, 240)) << W; // 1.5 times its design size
        EXPECT_EQ(dlg.library()->geometry(), QRect(5, 5, W - 330 - 15, 240));
        EXPECT_EQ(dlg.canvas()->geometry(), QRect(5, 255, W - 10, H - 5 - 255));
    }
}

TEST(MainWindow, ToolbarPostsNumberedCommandsAndKeysNeverClose) {
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    EventLog log;
    dlg.installEventFilter(&log);
    dlg.show();
    for (int id : {CBlockInfo::kNew, CBlockInfo::kSave, CBlockInfo::kOpen})
        QTest::mouseClick(dlg.toolbar()->button(id), Qt::LeftButton);
    for (int id : {CBlockInfo::kImport, CBlockInfo::kExport, CBlockInfo::kExportCut,
                   CBlockInfo::kSettings, CBlockInfo::kPhotograph}) {
        EXPECT_FALSE(dlg.toolbar()->button(id)->isEnabled()) << id;
        QTest::mouseClick(dlg.toolbar()->button(id), Qt::LeftButton);
    }
    for (auto key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F3, Qt::Key_F5}) {
        QTest::keyClick(dlg.toolbar(), key);
        QTest::keyClick(&dlg, key);
    }
    QApplication::processEvents();
    EXPECT_EQ(log.numbers, (std::vector<int>{1035, 1038, 1036, 1048, 1048, 1049, 1049}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(dlg.toolbar()->button(CBlockInfo::kNew)->text(), text(1030));
}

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
        CPlaquetDlg dlg;
        Answers answers;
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
        EXPECT_EQ(answers.asked[0], text(c.changed ? 100041 : 100040)) << c.what;
        if (c.closes) {
            EXPECT_TRUE(dlg.project().drawings.empty()) << "the layout is reset on closing";
        }
    }
}

TEST(MainWindow, SaveNewAndOpenGoThroughTheProjectFile) {
    test::TempDir dir;
    CPlaquetDlg dlg;
    Answers answers;
    answers.attach(dlg);
    dlg.saveProject(); // nothing to save: no dialog
    EXPECT_EQ(answers.pickedFiles, 0);

    dlg.project() = sample::project();
    dlg.project().drawings[1].counts[2].setLeftCompleted(4);
    dlg.library()->refresh();
    dlg.markChanged();
    answers.file = QString::fromStdString(dir.file("job"));
    ASSERT_TRUE(dlg.saveProject());
    QString saved = QString::fromStdString(dir.file("job.PLQ"));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(dlg.windowTitle(), QString("MorvanePlaquet_V2604201 - ") + saved);
    EXPECT_FALSE(dlg.session().changed());

    dlg.newProject();
    EXPECT_TRUE(answers.asked.empty()) << "nothing changed since the save";
    EXPECT_TRUE(dlg.project().drawings.empty());
    EXPECT_EQ(dlg.library()->visibility().drawings(), 0);
    EXPECT_EQ(dlg.windowTitle(), "MorvanePlaquet_V2604201 - " + text(100052));

    answers.file = saved;
    dlg.openProject();
    ASSERT_EQ(dlg.project().drawings.size(), 2u);
    EXPECT_EQ(dlg.project().drawings[1].counts[2].leftCompleted(), 4);
    EXPECT_EQ(dlg.library()->visibility().visibleCounts(), (std::vector<int>{5, 3}));

    // A broken file says so and leaves the open project as it was.
    answers.file = QString::fromStdString(dir.write("broken.plq", "\x10\0\0\0garbage"));
    dlg.openProject();
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_TRUE(answers.asked.back().startsWith("Open file failed!"));
    EXPECT_EQ(dlg.project().drawings.size(), 2u);
}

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

} // namespace
} // namespace plaquet
