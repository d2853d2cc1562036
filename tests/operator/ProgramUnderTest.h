// The real program, started as an operator starts it (the same start-up as
// the executable, after the single-instance check), with a folder of its own
// for settings, calibration files, the companion's socket and the test's
// files: nothing is written into the program folder.
#pragma once

#include "app/CPlaquetApp.h"
#include "app/CPlaquetDlg.h"

#include "../platform/TempDir.h"
#include "../tools/SimulatorProcess.h"

#include <QPushButton>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plaquet::op {

class ProgramUnderTest {
public:
    struct Options {
        /// Runs the companion simulator with these arguments before the start
        /// (its photographs go to the calibration folder).
        std::optional<std::vector<std::string>> companion = std::nullopt;
        /// Starts with this "CameraManagerPara.ini" in the configuration
        /// folder and the camera layer of the program folder (the test's
        /// fake camera); without it the camera works on image files only.
        std::optional<std::string> cameraSettings = std::nullopt;
    };
    ProgramUnderTest() : ProgramUnderTest(Options{}) {}
    explicit ProgramUnderTest(const Options& options);
    ~ProgramUnderTest();

    CPlaquetDlg& window() { return mStart->window(); }
    /// The folder of this run: settings in `config/`, the rest free for the test.
    const test::TempDir& dir() const { return mDir; }
    std::string configFolder() const { return mDir.file("config") + "/"; }
    /// Camera messages the program showed.
    const std::vector<std::string>& cameraMessages() const { return mCameraMessages; }
    test::Simulator* companion() { return mCompanion.get(); }

    // Steps many cases share, each done through the window.
    /// A toolbar button by its control id (CBlockInfo::ButtonId).
    QPushButton* toolbarButton(int id);
    /// 导入: the file dialog is given `path` (typed, then Enter), the naming
    /// dialog is answered with OK when it comes; true once the library has
    /// one drawing more.
    bool importDrawing(const std::string& path);
    /// A point inside the library cell of `drawing` and its visible `column`,
    /// away from the foot circles in the corners.
    QPoint libraryCell(int drawing, int column);
    /// Right click on that cell and the context menu entry `id`; false when
    /// the menu or the entry could not be used.
    bool libraryCommand(int drawing, int column, int id);

private:
    test::TempDir mDir;
    std::unique_ptr<test::Simulator> mCompanion;
    std::vector<std::string> mCameraMessages;
    std::unique_ptr<ProgramStart> mStart;
};

} // namespace plaquet::op
