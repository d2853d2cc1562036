// The exports of the calibration library and the rectified-image service.
#include "calibdialog/NinePointCalibUI.h"

#include "calibdialog/CNinePointCalibDlg.h"
#include "calibdialog/GarrowModule.h"
#include "camera/Oculon.h"

#include <QGuiApplication>
#include <QScreen>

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
    return module().handler->LoadCalibParam(module().paramFile);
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

namespace garrow {

int takePhotograph(Oculon& camera, int index) {
    if (camera.Photographed(index) >= 0)
        return 0;
    // No camera: the substitute photograph beside the program.
    const std::string substitute = module().file("Image_Read.jpg");
    if (!std::filesystem::is_regular_file(substitute) ||
        camera.ReadImage(index, widePath(substitute), 1) != 0)
        return -1;
    return 0;
}

}  // namespace garrow

int Dll_Calib_NinePointCalibUI_GetCurCalibImage() {
    auto& m = module();
    if (!m.handler || !m.handler->IsCalibrated())
        return -1;
    if (!m.camera)
        return -6;
    Oculon& camera = *m.camera;
    if (garrow::takePhotograph(camera, m.cameraIndex) != 0)
        return -2;
    int w = 0, h = 0, c = 0;
    camera.GetImageSize(m.cameraIndex, w, h, c);
    if (w < 1 || h < 1)
        return -3;
    camera.SaveImage(m.cameraIndex, garrow::widePath(m.file("Image_CalibBefore.jpg")));
    if (c != 1 && c != 3 && c != 4)
        return -4;
    std::vector<unsigned char> buffer(static_cast<size_t>(w) * static_cast<size_t>(h) *
                                      static_cast<size_t>(c));
    if (camera.GetImageBuffer(m.cameraIndex, buffer.data()) != 0)
        return -4;
    // The buffer runs bottom row first; the handler mirrors around its warp.
    cv::Mat image(h, w, CV_8UC(c), buffer.data());
    const int rectified = m.handler->RectifyImage(image);
    cv::flip(image, image, 0);
    if (rectified != 1)
        return -4;
    const std::string after = m.file("Image_CalibAfter.bmp");
    bool written = false;
    try {
        written = cv::imwrite(after, image);
    } catch (const cv::Exception&) {
    }
    if (!written)
        return -4;
    double v[6];
    if (m.handler->GetImageShowRange(v[0], v[1], v[2], v[3], v[4], v[5]) != 1)
        return -5;
    CalibImageInfo info{after, v[0], v[2], v[4], v[5]};
    CalibImageReadyEvent event(info);
    garrow::sendToMainWindow(event);
    return 1;
}
