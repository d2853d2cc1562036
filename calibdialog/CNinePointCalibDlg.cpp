// The calibration dialog's commands over the camera manager and the
// calibration core.
#include "calibdialog/CNinePointCalibDlg.h"

#include "calibdialog/CViewDlg.h"
#include "calibdialog/GarrowModule.h"
#include "calibdialog/NinePointCalibUI.h"
#include "calibdialog/NinePointPoints.h"
#include "camera/Oculon.h"

#include <QFrame>
#include <QPushButton>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <filesystem>

using garrow::module;
using garrow::showMessage;
using garrow::text;

namespace garrow {
int takePhotograph(Oculon& camera, int index);
}

namespace {
// Dialog units of the dialog's layout to pixels (8-point dialog font).
int dluX(int v) { return v * 3 / 2; }
int dluY(int v) { return v * 13 / 8; }
}  // namespace

CNinePointCalibDlg::CNinePointCalibDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("7000");
    setWindowTitle(text(40100));
    setFixedSize(dluX(705), dluY(543));

    auto* frame = new QFrame(this);
    frame->setObjectName(QString::number(kFrame));
    frame->setGeometry(dluX(7), dluY(7), dluX(543), dluY(529));
    frame->hide();
    mView = new CViewDlg(this);
    mView->setGeometry(frame->geometry());
    mView->show();

    connect(button(kCutCross, 562, 23, 130, 31, text(40101)), &QPushButton::clicked, this,
            &CNinePointCalibDlg::cutCross);
    connect(button(kCamSet, 562, 62, 130, 30, text(40117)), &QPushButton::clicked, this,
            &CNinePointCalibDlg::cameraSettings);
    connect(button(kGetImage, 562, 124, 130, 30, text(40103)), &QPushButton::clicked, this,
            &CNinePointCalibDlg::getImage);
    connect(button(kCalibrate, 562, 162, 130, 29, text(40104)), &QPushButton::clicked, this,
            &CNinePointCalibDlg::calibrate);
    connect(button(kExit, 562, 200, 130, 30, text(40114)), &QPushButton::clicked, this,
            &QDialog::accept);
    button(kStopCut, 562, 279, 132, 30, text(40102))->hide();
    auto* test = button(kTestCalibrate, 562, 321, 130, 49, QStringLiteral("Test Calibrate"));
    connect(test, &QPushButton::clicked, this, &CNinePointCalibDlg::testCalibrate);
    test->hide();

    mCut = false;
    mStepXMm = mStepYMm = mOriginXMm = mOriginYMm = 0;
    garrow::ensureCamera();
}

QPushButton* CNinePointCalibDlg::button(int id, int x, int y, int w, int h, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::number(id));
    b->setGeometry(dluX(x), dluY(y), dluX(w), dluY(h));
    b->setAutoDefault(false);
    return b;
}

void CNinePointCalibDlg::cutCross() {
    const auto& m = module();
    const auto grid = garrow::crossGrid(m.machineWidthMm, m.machineHeightMm, m.gridMarginMm);
    if (!grid) {
        showMessage(this, QStringLiteral("机器幅面不正确!"));
        return;
    }
    mCut = true;
    mStepXMm = grid->stepXMm;
    mStepYMm = grid->stepYMm;
    mOriginXMm = grid->originXMm;
    mOriginYMm = grid->originYMm;
    CalibCutCrossEvent event(grid->points);
    garrow::sendToMainWindow(event);
}

void CNinePointCalibDlg::cameraSettings() {
    if (Oculon* camera = module().camera)
        camera->CameraParaSetting(module().cameraIndex);
}

void CNinePointCalibDlg::getImage() {
    auto& m = module();
    m.captured = {};
    Oculon* camera = m.camera;
    if (!camera)
        return;
    if (garrow::takePhotograph(*camera, m.cameraIndex) != 0) {
        showMessage(this, text(40105));
        return;
    }
    int w = 0, h = 0, c = 0;
    camera->GetImageSize(m.cameraIndex, w, h, c);
    if (w < 1) {
        showMessage(this, text(40106));
        return;
    }
    // The camera reports no failure of its own: the file must be there.
    const std::string saved = m.file("Image_Save.bmp");
    std::error_code ec;
    std::filesystem::remove(saved, ec);
    if (camera->SaveImage(m.cameraIndex, garrow::widePath(saved)) != 0 ||
        !std::filesystem::is_regular_file(saved)) {
        showMessage(this, text(40107));
        return;
    }
    m.captured = {w, h, c, true};
    mView->loadPicture(saved);
    mView->update();
}

void CNinePointCalibDlg::calibrate() {
    auto& m = module();
    if (!m.camera)
        return;
    if (!mCut) {
        showMessage(this, text(40108));
        return;
    }
    if (!m.captured.valid || m.captured.width < 1 || m.captured.height < 1) {
        showMessage(this, text(40109));
        return;
    }
    std::vector<CViewDlg::Mark> marks = mView->marks();
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    std::vector<CalibPoint> points;
    for (const auto& mk : marks)
        points.push_back({mk.number - 1, mk.x, mk.y});
    if (garrow::validateMarks(points, m.captured.width, m.captured.height) != 1) {
        showMessage(this, text(40118));
        return;
    }
    if (!m.handler || m.handler->CalibrateNinePoint(m.paramFile, points, m.captured.width,
                                                    m.captured.height, mStepXMm, mStepYMm,
                                                    mOriginXMm, mOriginYMm) < 1) {
        showMessage(this, text(40110));
        return;
    }
    Dll_Calib_NinePointCalibUI_InitCalibrate();
    showMessage(this, text(40111));
}

// Hidden command: rectifies the shown photograph in place and writes the
// test files beside the program.
void CNinePointCalibDlg::testCalibrate() {
    auto& m = module();
    if (!m.handler || !m.handler->IsCalibrated() || !m.camera)
        return;
    const std::string saved = m.file("Image_Save.bmp");
    cv::Mat image = cv::imread(saved, cv::IMREAD_UNCHANGED);
    if (image.empty()) {
        showMessage(this, QStringLiteral("获取图像失败!"));
        return;
    }
    cv::flip(image, image, 0);  // as the camera's buffers run
    m.handler->RectifyImage(image);
    cv::flip(image, image, 0);
    const bool ok = cv::imwrite(m.file("Image_CalibAfter.jpg"), image) && cv::imwrite(saved, image);
    if (!ok) {
        showMessage(this, QStringLiteral("保存图像失败!"));
        return;
    }
    m.camera->ReadImage(m.cameraIndex, garrow::widePath(saved), 1);
    int w = 0, h = 0, c = 0;
    m.camera->GetImageSize(m.cameraIndex, w, h, c);
    if (w < 1) {
        showMessage(this, QStringLiteral("读取图像失败!"));
        return;
    }
    m.camera->SaveImage(m.cameraIndex, garrow::widePath(saved));
    mView->loadPicture(saved);
}
