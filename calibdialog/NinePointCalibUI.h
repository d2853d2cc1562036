// The calibration library's exports, as the main program calls them on its
// user-interface thread. Results: 1 for success, small negative codes for
// failures. Messages to the main window: CalibMessages.h.
#pragma once

#include "calibdialog/CalibMessages.h"

class QObject;
class QWidget;

extern "C" {

/// Passes the language file (UTF-8 path) to the camera manager and loads the
/// texts of section "Calib_NinePointCalibUI" when the path has at least 3
/// characters; from then on a missing text shows its id. `flag` is passed on.
void Dll_Calib_NinePointCalibUI_SetLanAndSetFile(const char* path, int flag);
/// The folder the library and the camera manager keep their files in (the
/// program folder itself, the user's folder of an installed program, or a
/// configuration folder chosen for the run): settings, calibration and
/// photographs are written there; files found only in the program folder are
/// still read. Until a folder is named the libraries write no settings file
/// (the camera settings are not written back when the library unloads).
/// Null or empty is ignored.
void Dll_Calib_NinePointCalibUI_SetConfigFolder(const char* folder);
/// Remembers the receiver of the two messages; returns it.
QObject* Dll_Calib_NinePointCalibUI_SetWin(QObject* mainWindow);
/// Remembers the machine working area in mm.
void Dll_Calib_NinePointCalibUI_SetMacRange(double widthMm, double heightMm);
/// Creates the camera manager if there is none, then loads the stored
/// calibration: the calibration core's LoadCalibParam result (1 loaded), or
/// -1 without a calibration handler.
int Dll_Calib_NinePointCalibUI_InitCalibrate();
/// Ends the camera use: 2 when a camera manager was ended, 1 when there was none.
int Dll_Calib_NinePointCalibUI_UnInitCalibrate();
/// A calibration is loaded.
bool Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk();
/// Shows the calibration dialog without blocking (created once, then shown
/// again), a window of the main window modal over the program. 1 shown, -1
/// the dialog cannot be made. `parent` is ignored.
int Dll_Calib_NinePointCalibUI_CreateModalDlg(QWidget* parent = nullptr);
/// Photographs the table, rectifies the photograph, writes it as
/// "Image_CalibAfter.bmp" and sends WM_CALIB_IMAGE_READY. 1, or -1 not
/// calibrated, -2 no photograph and no "Image_Read.jpg", -3 empty image, -4
/// buffer not available, rectification or writing failed, -5 image range not
/// available, -6 no camera manager, -7 the camera is there but gave no
/// picture (the reason is shown), -8 a photograph is already under way.
/// The camera work runs off the caller's thread while its window's events
/// go on. Nothing is sent unless the result is 1.
int Dll_Calib_NinePointCalibUI_GetCurCalibImage();
}
