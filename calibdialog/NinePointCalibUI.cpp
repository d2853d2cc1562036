// The exports of the calibration library and the rectified-image service.
#include "calibdialog/NinePointCalibUI.h"

#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/GarrowModule.h"
#include "camera/Oculon.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <string_view>
#include <vector>

using garrow::module;

void Dll_Calib_NinePointCalibUI_SetLanAndSetFile(const char* path, int flag) {
    OculonSetLanAndSetFile(path, flag);
    if (path && std::string_view(path).size() >= 3) {
        module().texts.Load(path, "Calib_NinePointCalibUI");
        module().texts.SetMissingReturnsId(true);
    }
}

void Dll_Calib_NinePointCalibUI_SetConfigFolder(const char* folder) {
    if (!folder || !*folder)
        return;
    OculonSetConfigFolder(folder);
    auto& m = module();
    const double w = m.machineWidthMm, h = m.machineHeightMm;
    garrow::restartIn(m.baseFolder, folder);
    m.machineWidthMm = w;
    m.machineHeightMm = h;
}

QObject* Dll_Calib_NinePointCalibUI_SetWin(QObject* mainWindow) {
    module().mainWindow = mainWindow;
    return mainWindow;
}

void Dll_Calib_NinePointCalibUI_SetMacRange(double widthMm, double heightMm) {
    module().machineWidthMm = widthMm;
    module().machineHeightMm = heightMm;
}

int Dll_Calib_NinePointCalibUI_InitCalibrate() {
    garrow::ensureCamera();
    if (!module().handler)
        return -1;
    const std::string file = module().readable("Calib_CalibLib.ini");
    const int loaded = module().handler->LoadCalibParam(file);
    // A damaged file is said once per load, not left as a silent "Not Calibrate".
    if (loaded == -4)
        garrow::showMessage(qobject_cast<QWidget*>(module().mainWindow.data()),
                            garrow::text(40121).replace(QLatin1String("%1"),
                                                        QString::fromStdString(file)));
    return loaded;
}

int Dll_Calib_NinePointCalibUI_UnInitCalibrate() {
    auto& m = module();
    if (!m.camera)
        return 1;
    m.camera->UnInitialization();
    m.camera = nullptr;  // not released: the manager lives as long as the process
    return 2;
}

bool Dll_Calib_NinePointCalibUI_GetCalibrateStateIsOk() {
    return module().handler && module().handler->IsCalibrated();
}

int Dll_Calib_NinePointCalibUI_CreateModalDlg(QWidget*) {
    auto& m = module();
    // A window of the main window, modal over the program: without a parent
    // a modal main window would block every click and key in it.
    QWidget* owner = qobject_cast<QWidget*>(m.mainWindow.data());
    if (!m.dialog) {
        m.dialog = new CNinePointCalibDlg(owner);
        if (!m.dialog)
            return -1;
        m.dialog->setWindowModality(Qt::ApplicationModal);
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            QRect r = m.dialog->frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            m.dialog->move(r.topLeft());
        }
    } else if (m.dialog->parentWidget() != owner) {
        m.dialog->hide();
        m.dialog->setParent(owner, m.dialog->windowFlags());
    }
    m.dialog->show();
    m.dialog->raise();
    m.dialog->activateWindow();
    return 1;
}

int Dll_Calib_NinePointCalibUI_GetCurCalibImage() {
    auto& m = module();
    if (!m.handler || !m.handler->IsCalibrated())
        return -1;
    if (!m.camera)
        return -6;
    Oculon& camera = *m.camera;
    QWidget* window = qobject_cast<QWidget*>(m.mainWindow.data());
    // The camera and the rectification run off the window's thread; the
    // event is sent from here once the photograph is ready.
    int result = 0;
    std::string why;
    const std::string after = m.file("Image_CalibAfter.bmp");
    double v[6] = {};
    const bool ran = garrow::runCameraWork(window, [&] {
        const int taken = garrow::takePhotograph(camera, m.cameraIndex, why);
        if (taken != 0) {
            result = taken == -2 ? -7 : -2;
            if (why.empty())
                why = garrow::text(40105).toStdString();
            return;
        }
        int w = 0, h = 0, c = 0;
        camera.GetImageSize(m.cameraIndex, w, h, c);
        if (w < 1 || h < 1) {
            result = -3;
            why = garrow::text(40106).toStdString();
            return;
        }
        camera.SaveImage(m.cameraIndex, garrow::widePath(m.file("Image_CalibBefore.jpg")));
        if (c != 1 && c != 3 && c != 4) {
            result = -4;
            why = garrow::text(40106).toStdString();
            return;
        }
        std::vector<unsigned char> buffer(static_cast<size_t>(w) * static_cast<size_t>(h) *
                                          static_cast<size_t>(c));
        if (camera.GetImageBuffer(m.cameraIndex, buffer.data()) != 0) {
            why = camera.GetLastErrorText(m.cameraIndex);
            if (why.empty())
                why = garrow::text(40106).toStdString();
            result = -4;
            return;
        }
        // The buffer runs bottom row first; the handler mirrors around its warp.
        cv::Mat image(h, w, CV_8UC(c), buffer.data());
        const int rectified = m.handler->RectifyImage(image);
        cv::flip(image, image, 0);
        if (rectified != 1) {
            result = -4;
            // -2: a photograph of another size than the calibrated ones (the
            // camera's rotation or resolution changed since calibrating).
            why = rectified == -2 ? garrow::text(40122)
                                        .replace(QLatin1String("%1"), QString::number(w))
                                        .replace(QLatin1String("%2"), QString::number(h))
                                        .toStdString()
                                  : garrow::text(40110).toStdString();
            return;
        }
        bool written = false;
        try {
            written = cv::imwrite(after, image);
        } catch (const cv::Exception&) {
        }
        if (!written) {
            result = -4;
            why = garrow::text(40107).toStdString() + "\n" + after;
            return;
        }
        if (m.handler->GetImageShowRange(v[0], v[1], v[2], v[3], v[4], v[5]) != 1)
            result = -5;
        else
            result = 1;
    });
    if (!ran)
        return -8;  // a photograph is already under way
    if (result != 1) {
        // A photograph that failed is never silent: the camera's reason, or
        // what went wrong here. The operator is told over the main window.
        if (!why.empty())
            garrow::showMessage(window, QString::fromStdString(why));
        return result;
    }
    CalibImageInfo info{after, v[0], v[2], v[4], v[5]};
    CalibImageReadyEvent event(info);
    garrow::sendToMainWindow(event);
    return 1;
}
