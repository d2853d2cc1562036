// Start and shared steps of the program under test.
#include "ProgramUnderTest.h"

#include "OperatorDriver.h"

#include "app/CBlockInfo.h"
#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"
#include "io/ui/CFileDlgEx.h"
#include "io/ui/CImportSetDlg.h"
#include "model/Project.h"
#include "platform/LocalSocket.h"
#include "workspace/ui/CGraphicLibDlg.h"

#include "../WidgetFind.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace plaquet::op {

// Three things happen before the program starts. XDG_RUNTIME_DIR points into the run's own folder,
// so the lock and socket land there. The camera is chosen. The companion is created, so it is
// already running when ProgramStart connects to mDir's companion socket.
ProgramUnderTest::ProgramUnderTest(const Options& options) {
    // The single-instance lock and the companion's socket live here.
    setenv("XDG_RUNTIME_DIR", mDir.path().c_str(), 1);
    std::filesystem::create_directories(configFolder());
    // No camera on the test machine: the camera works on image files,
    // unless the case brings its fake camera.
    oculon::releaseCameraSdk();
    if (options.cameraSettings) {
        std::ofstream(configFolder() + "CameraManagerPara.ini") << *options.cameraSettings;
        oculon::setCameraSdkPath({});
    } else {
        oculon::setCameraSdkPath("/nonexistent/KivCameraSdk.so");
    }
    // The callback captures this, so camera messages collect in this object for cameraMessages().
    oculon::cameraMessage() = [this](const std::string& m) { mCameraMessages.push_back(m); };
    if (options.companion) {
        std::vector<std::string> args = *options.companion;
        // The caller's arguments are copied and the configuration folder is appended as the photo
        // folder.
        args.insert(args.end(), {"--photo-dir", configFolder()});
        mCompanion = std::make_unique<test::Simulator>(mDir, args);
    }
    const std::filesystem::path bin(PLAQUET_BIN_DIR);
    // Each folder ends in '/': the binary folder, its parent, then config/.
    StartFolders folders{bin.string() + "/", bin.parent_path().string() + "/", configFolder()};
    mStart = std::make_unique<ProgramStart>(folders, mDir.file(kCompanionSocketName));
    // Waits up to kPatienceMs for the main window to be shown and exposed; construction completes
    // even when it never is.
    waitFor([this] { return windowOf(&window()) != nullptr; });
}

ProgramUnderTest::~ProgramUnderTest() {
    // The program is shut down first, while the camera path is still set and mDir and the
    // companion still exist.
    mStart.reset();
    oculon::setCameraSdkPath({});
}

QPushButton* ProgramUnderTest::toolbarButton(int id) {
    return window().toolbar()->button(id);
}

bool ProgramUnderTest::importDrawing(const std::string& path) {
    const size_t before = window().project().drawings.size();
    // Both answers are armed before the toolbar click, since that click opens a modal dialog whose
    // nested event loop only the answers' timers can reach.
    Answer file = Answer::when<CFileDlgEx>([&](CFileDlgEx& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            ADD_FAILURE() << "the file dialog has no name field";
            return;
        }
        typeInto(name, QString::fromStdString(path));
        screenshot("import-file");
        key(name, Qt::Key_Return);
    });
    // Drawings whose pieces carry names or blocks ask how to name them.
    Answer naming = Answer::when<CImportSetDlg>([](CImportSetDlg& dlg) {
        screenshot("import-naming");
        click(test::byTextId<QAbstractButton>(&dlg, 1));
    });
    click(toolbarButton(CBlockInfo::kImport));
    EXPECT_TRUE(file.wait()) << "no file dialog";
    // Success means the project gained a drawing. The importBusy wait then keeps the next step
    // from starting mid-import.
    const bool imported = waitFor([&] { return window().project().drawings.size() > before; });
    waitFor([&] { return !window().importBusy(); });
    (void)naming;
    return imported;
}

QPoint ProgramUnderTest::libraryCell(int drawing, int column) {
    CGraphicLibDlg* library = window().library();
    // A row out of view is scrolled to with the scroll bar's arrows.
    QScrollBar* bar = library->verticalScrollBar();
    // At most 50 arrow clicks; past that the cell's point is returned even if still out of view.
    for (int i = 0; i < 50; ++i) {
        const CellRect r = library->layout().cellRect(drawing, column);
        const bool above = r.top<0, below = r.bottom> library->viewport()->height();
        if (!above && !below)
            break;
        // The arrow is clicked half an arrow's size in from the bar's end. Example: a 16 x 400 bar
        // gives min(16, 200) / 2 = 8, so (8, 8) above or (8, 391) below.
        const int arrow = std::min(bar->width(), bar->height() / 2) / 2;
        click(bar, above ? QPoint(bar->width() / 2, arrow)
                         : QPoint(bar->width() / 2, bar->height() - 1 - arrow));
    }
    const CellRect r = library->layout().cellRect(drawing, column);
    return {r.left + 80, r.top + 60};
}

bool ProgramUnderTest::libraryCommand(int drawing, int column, int id) {
    CGraphicLibDlg* library = window().library();
    // The cell point is in viewport coordinates, so the right click goes to the viewport.
    click(library->viewport(), libraryCell(drawing, column), Qt::RightButton);
    return pickMenuEntry(library->contextMenu(), id);
}

} // namespace plaquet::op
