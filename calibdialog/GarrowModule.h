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
    std::string baseFolder;  ///< the program folder, with a trailing '/'
    std::string paramFile;   ///< "Calib_CalibLib.ini"
    std::string cfgFile;     ///< "NinePointCalibCfg.ini"
    double gridMarginMm = 100;
    Oculon* camera = nullptr;
    int cameraIndex = 0;
    std::unique_ptr<ICalibrateHandler> handler;
    CapturedImage captured;
    langini::LangTexts texts;
    QPointer<CNinePointCalibDlg> dialog;

    std::string file(const char* name) const { return baseFolder + name; }
};

/// The state, started on first use in the program folder.
Module& module();

/// Starts the library's state again in `folder` (trailing '/' added): files,
/// margin, machine area 0 x 0, no captured image. The camera manager, the
/// handler and the dialog are kept. For tests and tools that keep their
/// files elsewhere than beside the executable.
void restartIn(const std::string& folder);

/// Language text of section "Calib_NinePointCalibUI".
QString text(int id);

/// Shows a message box with caption text 40000. Replaceable (tests answer it).
std::function<void(QWidget* parent, const QString& caption, const QString& text)>& messageBox();
void showMessage(QWidget* parent, const QString& text);

/// Sends `event` to the main window and returns after it was handled;
/// nothing happens while no main window is set.
void sendToMainWindow(QEvent& event);

/// The camera manager, created and initialised when there is none.
Oculon* ensureCamera();

/// UTF-8 path to the camera manager's wide text.
std::wstring widePath(const std::string& path);

}  // namespace garrow
