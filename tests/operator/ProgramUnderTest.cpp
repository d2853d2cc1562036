// Start and shared steps of the program under test.
#include "ProgramUnderTest.h"

#include "OperatorDriver.h"

#include "app/CBlockInfo.h"
#include "calibdialog/GarrowModule.h"
#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"
#include "io/ui/CFileDlgEx.h"
#include "io/ui/CImportSetDlg.h"
#include "model/Project.h"
#include "platform/LocalSocket.h"
#include "settings/CIni.h"
#include "workspace/ui/CGraphicLibDlg.h"

#include "../WidgetFind.h"

#include <QLineEdit>

#include <filesystem>

namespace plaquet::op {

ProgramUnderTest::ProgramUnderTest(const Options& options) {
    // The single-instance lock and the companion's socket live here.
    setenv("XDG_RUNTIME_DIR", mDir.path().c_str(), 1);
    std::filesystem::create_directories(configFolder());
    for (const auto& [section, key, value] : options.settings)
        CIni(configFolder() + "layout_cfg.ini").WriteString(section, key, value);
    // No camera on the test machine: the camera works on image files.
    oculon::releaseCameraSdk();
    oculon::setCameraSdkPath("/nonexistent/KivCameraSdk.so");
    oculon::cameraMessage() = [this](const std::string& m) { mCameraMessages.push_back(m); };
    // The calibration files (and the photograph the companion leaves) go to
    // this run's folder, not beside the executable.
    garrow::restartIn(configFolder());
    if (options.companion) {
        std::vector<std::string> args = *options.companion;
        args.insert(args.end(), {"--photo-dir", configFolder()});
        mCompanion = std::make_unique<test::Simulator>(mDir, args);
    }
    const std::filesystem::path bin(PLAQUET_BIN_DIR);
    StartFolders folders{bin.string() + "/", bin.parent_path().string() + "/", configFolder()};
    mStart = std::make_unique<ProgramStart>(folders, mDir.file(kCompanionSocketName));
    waitFor([this] { return windowOf(&window()) != nullptr; });
}

ProgramUnderTest::~ProgramUnderTest() {
    mStart.reset();
    oculon::setCameraSdkPath({});
}

QPushButton* ProgramUnderTest::toolbarButton(int id) {
    return window().toolbar()->button(id);
}

bool ProgramUnderTest::importDrawing(const std::string& path) {
    const size_t before = window().project().drawings.size();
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
    const bool imported = waitFor([&] { return window().project().drawings.size() > before; });
    waitFor([&] { return !window().importBusy(); });
    (void)naming;
    return imported;
}

QPoint ProgramUnderTest::libraryCell(int drawing, int column) {
    const CellRect r = window().library()->layout().cellRect(drawing, column);
    return {r.left + 80, r.top + 60};
}

bool ProgramUnderTest::libraryCommand(int drawing, int column, int id) {
    CGraphicLibDlg* library = window().library();
    click(library->viewport(), libraryCell(drawing, column), Qt::RightButton);
    return pickMenuEntry(library->contextMenu(), id);
}

} // namespace plaquet::op
