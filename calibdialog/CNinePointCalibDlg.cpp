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

namespace {
// Text id of the message for a margin that cannot place the grid; cutCross fills its %1 to %4 with
// the margin, the settings file, the machine width and the machine height.
constexpr int kTextMarginUnusable = 40119;

// Dialog units of the dialog's layout to pixels (8-point dialog font).
int dluX(int v) { return v * 3 / 2; }
// Worked example: the dialog height of 543 units becomes 543 * 13 / 8 = 882 pixels, because
// integer division drops the remainder. The width of 705 units becomes 705 * 3 / 2 = 1057 pixels.
int dluY(int v) { return v * 13 / 8; }
}  // namespace

CNinePointCalibDlg::CNinePointCalibDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("7000");
    setWindowTitle(text(40100));
    setFixedSize(dluX(705), dluY(543));

    // The frame is only a placeholder that gives the view its rectangle: it stays hidden and the
    // view takes its geometry.
    auto* frame = new QFrame(this);
    frame->setObjectName(QString::number(kFrame));
    frame->setGeometry(dluX(7), dluY(7), dluX(543), dluY(529));
    frame->hide();
    mView = new CViewDlg(this);
    mView->setGeometry(frame->geometry());
    mView->show();

    // Each visible button's click runs one command of this dialog, and Exit simply accepts the
    // dialog.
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
    // The stop button is created hidden and has no connection, so no click reaches any code.
    button(kStopCut, 562, 279, 132, 30, text(40102))->hide();
    // Test Calibrate is connected but hidden, so its command runs only when testCalibrate is
    // called or the button, found by its object name, is shown.
    auto* test = button(kTestCalibrate, 562, 321, 130, 49, QStringLiteral("Test Calibrate"));
    connect(test, &QPushButton::clicked, this, &CNinePointCalibDlg::testCalibrate);
    test->hide();

    // calibrate refuses until cutCross has set mCut and stored the grid geometry that the handler
    // needs.
    mCut = false;
    mStepXMm = mStepYMm = mOriginXMm = mOriginYMm = 0;
    // Opening the dialog creates the camera manager when there is none, and on first use it also
    // writes a missing margin key.
    garrow::ensureCamera();
}

// setAutoDefault(false) keeps a focused button from becoming the dialog's default, so Enter
// presses none of them.
QPushButton* CNinePointCalibDlg::button(int id, int x, int y, int w, int h, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::number(id));
    b->setGeometry(dluX(x), dluY(y), dluX(w), dluY(h));
    b->setAutoDefault(false);
    return b;
}

void CNinePointCalibDlg::cutCross() {
    const auto& m = module();
    // If no grid can be built from the machine area, the command ends with a message and nothing
    // is cut.
    const auto grid = garrow::crossGrid(m.machineWidthMm, m.machineHeightMm, m.gridMarginMm);
    if (!grid) {
        showMessage(this, QStringLiteral("机器幅面不正确!"));
        return;
    }
    // A margin edited by hand (NaN, negative, wider than half the table)
    // would send crosses outside the table or NaN positions to the cutter.
    if (!garrow::gridMarginUsable(m.gridMarginMm, m.machineWidthMm, m.machineHeightMm)) {
        showMessage(this, text(kTextMarginUnusable)
                              .replace(QLatin1String("%1"), QString::number(m.gridMarginMm))
                              .replace(QLatin1String("%2"), QString::fromStdString(m.cfgFile))
                              .replace(QLatin1String("%3"), QString::number(m.machineWidthMm))
                              .replace(QLatin1String("%4"), QString::number(m.machineHeightMm)));
        return;
    }
    // The step and origin kept here are the ones calibrate passes to the handler, so they always
    // describe the crosses sent in the same call.
    mCut = true;
    mStepXMm = grid->stepXMm;
    mStepYMm = grid->stepYMm;
    mOriginXMm = grid->originXMm;
    mOriginYMm = grid->originYMm;
    // The event carries 18 doubles (x and y for nine crosses) and is delivered synchronously, so
    // the receiver copies them during the call.
    CalibCutCrossEvent event(grid->points);
    garrow::sendToMainWindow(event);
}

// Without a camera manager this does nothing.
void CNinePointCalibDlg::cameraSettings() {
    if (Oculon* camera = module().camera)
        camera->CameraParaSetting(module().cameraIndex);
}

void CNinePointCalibDlg::getImage() {
    auto& m = module();
    // Clearing the capture first means any failure below leaves calibrate refusing, because valid
    // is false.
    m.captured = {};
    Oculon* camera = m.camera;
    if (!camera)
        return;
    // The picture shown is the one captured: none until this one is there.
    mView->loadPicture({});
    mView->update();
    // The camera waits for a frame off the window's thread.
    int taken = 0, w = 0, h = 0, c = 0;
    bool savedOk = false;
    std::string why;
    const std::string saved = m.file("Image_Save.bmp");
    // A false result means another camera call is already running, so the command returns
    // silently.
    const bool ran = garrow::runCameraWork(this, [&] {
        // takePhotograph returns 0 for a picture (camera or substitute), -1 when there is neither,
        // and -2 when the camera gave none and why holds its reason.
        taken = garrow::takePhotograph(*camera, m.cameraIndex, why);
        if (taken != 0)
            return;
        camera->GetImageSize(m.cameraIndex, w, h, c);
        if (w < 1)
            return;
        // The camera reports no failure of its own: the file must be there.
        std::error_code ec;
        // Deleting the old file first makes the is_regular_file check prove that this save wrote
        // it.
        std::filesystem::remove(saved, ec);
        savedOk = camera->SaveImage(m.cameraIndex, garrow::widePath(saved)) == 0 &&
                  std::filesystem::is_regular_file(saved);
    });
    if (!ran)
        return;
    // These checks follow the worker's own order, so the first step that failed picks the message.
    if (taken == -2) {
        showMessage(this, QString::fromStdString(why));
        return;
    }
    if (taken != 0) {
        showMessage(this, text(40105));
        return;
    }
    if (w < 1) {
        showMessage(this, text(40106));
        return;
    }
    if (!savedOk) {
        showMessage(this, text(40107));
        return;
    }
    // The capture becomes valid only after the photograph, its size and the saved file have all
    // succeeded.
    m.captured = {w, h, c, true};
    // Loading the new picture also removes every mark set on the previous one.
    mView->loadPicture(saved);
    mView->update();
}

// The preconditions are checked in order: camera manager, crosses cut, then a valid captured
// image.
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
    // Marks are sorted by number, and stable_sort keeps equal numbers in view order. Numbers 1 to
    // 9 become indices 0 to 8; for example, marks numbered 3, 1, 2 give points with indices 0, 1,
    // 2 in that order.
    std::vector<CViewDlg::Mark> marks = mView->marks();
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    std::vector<CalibPoint> points;
    for (const auto& mk : marks)
        points.push_back({mk.number - 1, mk.x, mk.y});
    // Any result other than 1 refuses the marks against the captured image size.
    if (garrow::validateMarks(points, m.captured.width, m.captured.height) != 1) {
        showMessage(this, text(40118));
        return;
    }
    m.adopt("Calib_CalibLib.ini");  // other sections of the file are kept
    // A missing handler and a result below 1 are both reported as a failed calibration.
    if (!m.handler || m.handler->CalibrateNinePoint(m.paramFile, points, m.captured.width,
                                                    m.captured.height, mStepXMm, mStepYMm,
                                                    mOriginXMm, mOriginYMm) < 1) {
        showMessage(this, text(40110));
        return;
    }
    // This call is reached only after the handler reported success.
    Dll_Calib_NinePointCalibUI_InitCalibrate();
    showMessage(this, text(40111));
}

// Hidden command: rectifies the shown photograph in place and writes the
// test files beside the program.
void CNinePointCalibDlg::testCalibrate() {
    // The command needs a handler that is already calibrated and a camera manager; otherwise it
    // returns silently.
    auto& m = module();
    if (!m.handler || !m.handler->IsCalibrated() || !m.camera)
        return;
    const std::string saved = m.file("Image_Save.bmp");
    cv::Mat image = cv::imread(saved, cv::IMREAD_UNCHANGED);
    if (image.empty()) {
        showMessage(this, QStringLiteral("获取图像失败!"));
        return;
    }
    // Flipping before and after makes rectification run on the camera's row order while the
    // written file keeps the displayed orientation.
    cv::flip(image, image, 0);  // as the camera's buffers run
    m.handler->RectifyImage(image);
    cv::flip(image, image, 0);
    // The && stops at the first failure, so the saved BMP is overwritten only after the JPEG was
    // written.
    const bool ok = cv::imwrite(m.file("Image_CalibAfter.jpg"), image) && cv::imwrite(saved, image);
    if (!ok) {
        showMessage(this, QStringLiteral("保存图像失败!"));
        return;
    }
    // The rectified file is loaded back into the camera manager so its buffer can be fetched.
    if (m.camera->ReadImage(m.cameraIndex, garrow::widePath(saved), 1) != 0) {
        showMessage(this, QStringLiteral("获取图像失败!"));
        return;
    }
    int w = 0, h = 0, c = 0;
    m.camera->GetImageSize(m.cameraIndex, w, h, c);
    std::vector<unsigned char> buffer;
    // The buffer is sized only for 1, 3 or 4 channels; for example, 1280 x 1024 x 3 gives
    // 3,932,160 bytes. Any other shape leaves it empty and ends with the read message.
    if (w >= 1 && h >= 1 && (c == 1 || c == 3 || c == 4))
        buffer.resize(static_cast<size_t>(w) * h * c);
    if (buffer.empty() || m.camera->GetImageBuffer(m.cameraIndex, buffer.data()) != 0) {
        showMessage(this, QStringLiteral("读取图像失败!"));
        return;
    }
    // The camera's buffer as the image service builds it (bottom row first),
    // written as it arrived: the check that buffers round-trip the camera.
    const cv::Mat fetched(h, w, CV_8UC(c), buffer.data());
    bool written = false;
    // imwrite can throw cv::Exception for an image it cannot encode, and a throw is treated like a
    // failed write.
    try {
        written = cv::imwrite(m.file("MyDLL01_API_Write.jpg"), fetched);
    } catch (const cv::Exception&) {
    }
    if (!written) {
        showMessage(this, QStringLiteral("保存图像失败!"));
        return;
    }
    m.camera->SaveImage(m.cameraIndex, garrow::widePath(saved));
    // Reloading shows the rectified picture and clears the marks.
    mView->loadPicture(saved);
}
