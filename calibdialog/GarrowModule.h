// The calibration library's process-wide state: the main window it reports
// to, the machine area, its files in the program folder, the one camera
// manager and calibration handler, the captured image, texts and dialog.
#pragma once

#include "calibcore/ICalibrateHandler.h"
#include "libs/langini/LangTexts.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class Oculon;
class QEvent;
class QWidget;
class CNinePointCalibDlg;

namespace garrow {

struct CapturedImage {
    int width = 0, height = 0, channels = 0;
    bool valid = false;
};

struct Module {
    QPointer<QObject> mainWindow;
    double machineWidthMm = 0, machineHeightMm = 0;
    std::string baseFolder;    ///< the program folder, with a trailing '/'
    /// Where the library writes its files: the program's configuration
    /// folder (the program folder itself when that is writable), trailing '/'.
    std::string configFolder;
    std::string paramFile;     ///< "Calib_CalibLib.ini" as written
    std::string cfgFile;       ///< "NinePointCalibCfg.ini" as written
    /// The margin as the settings file gives it; gridMarginUsable() tells
    /// whether the crosses can be placed with it.
    double gridMarginMm = 100;
    /// The margin key is missing from the configuration folder's file and
    /// is written at the first use (ensureCamera).
    bool marginKeyPending = false;
    Oculon* camera = nullptr;
    int cameraIndex = 0;
    std::unique_ptr<ICalibrateHandler> handler;
    CapturedImage captured;
    langini::LangTexts texts;
    QPointer<CNinePointCalibDlg> dialog;

    /// The file the library writes: in the configuration folder.
    std::string file(const char* name) const { return configFolder + name; }
    /// The file the library reads: the configuration folder's, else the
    /// program folder's when only that one exists (files installed or left
    /// beside the program), else the configuration folder's.
    std::string readable(const char* name) const;
    /// Before a file is changed in the configuration folder, the program
    /// folder's copy (if it has one and the configuration folder not) is
    /// copied there, so what it holds besides the changed keys is kept.
    void adopt(const char* name) const;
};

/// The state, started on first use with the program's default configuration
/// folder (the program folder when writable, else the user's). It writes no
/// file of its own there until restartIn() (Dll_Calib_NinePointCalibUI_SetConfigFolder)
/// names the folder: a process that keeps its files elsewhere names it
/// before anything is written.
Module& module();

/// Starts the library's state again with `programFolder` as the folder read
/// from and `configFolder` as the one written to (trailing '/' added; empty
/// `configFolder`: the same as `programFolder`): files, margin, machine area
/// 0 x 0, no captured image; a missing margin key is written at the first
/// use. The camera manager, the handler and the dialog are kept. For the program (its
/// configuration folder), tests and tools.
void restartIn(const std::string& programFolder, const std::string& configFolder = {});

/// Whether `marginMm` places nine crosses inside a machine area of
/// `widthMm` x `heightMm`: finite, not negative, and leaving a grid step
/// above 0 both ways.
bool gridMarginUsable(double marginMm, double widthMm, double heightMm);

/// Language text of section "Calib_NinePointCalibUI".
QString text(int id);

/// Shows a message box with caption text 40000. Replaceable (tests answer it).
std::function<void(QWidget* parent, const QString& caption, const QString& text)>& messageBox();
void showMessage(QWidget* parent, const QString& text);

/// Sends `event` to the main window and returns after it was handled;
/// nothing happens while no main window is set.
void sendToMainWindow(QEvent& event);

/// The camera manager, created and initialised (off the window's thread)
/// when there is none. The first call also writes a missing margin key.
Oculon* ensureCamera();

/// Runs `work` (camera calls, which can wait seconds for a device) on a
/// worker thread while the window's events go on; after a moment a progress
/// window says what is awaited. Returns when the work is done. Without a
/// running application (tools) the work runs here. Calls while one runs are
/// refused (false).
bool runCameraWork(QWidget* parent, const std::function<void()>& work);

/// The photograph from the camera, or else the substitute "Image_Read.jpg":
/// 0; -1 neither; -2 the camera is there but gave no picture (`why` says
/// why: no substitute is used then, it would show an old table).
int takePhotograph(Oculon& camera, int index, std::string& why);

/// UTF-8 path to the camera manager's wide text.
std::wstring widePath(const std::string& path);

}  // namespace garrow
