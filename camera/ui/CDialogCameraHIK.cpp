// The camera parameter dialog (dialog 9000).
#include "camera/ui/CDialogCameraHIK.h"

#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"
#include "camera/VisionCameraHIK.h"
#include "libs/langini/LangTexts.h"
#include "platform/qt/TextIds.h"

#include <QComboBox>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Each control's numeric id is also its object name, which is how ApplyCaptions with kDialogId and
// setTextId find the widgets to caption.
constexpr int kDialogId = 9000;
constexpr int kCancel = 9001, kExposureSlider = 9002, kGainSlider = 9003, kRotationList = 9004;
constexpr int kExposureLabel = 9005, kGainLabel = 9006, kRotationLabel = 9007;
constexpr int kMirrorLabel = 9008, kMirrorList = 9009, kExposureText = 9010, kGainText = 9011;
constexpr int kGroup = 9012, kOk = 9013;
constexpr int kCameraLabel = 9014, kCameraList = 9015, kSearch = 9016;
// The rotation list uses kTextNoRotation and the id after it; the mirror list uses
// kTextFirstMirror and the three ids after it.
constexpr int kTextNoRotation = 10000, kTextFirstMirror = 10002;
constexpr int kTextSearch = 10012, kTextCamera = 10013;

// Dialog units of the template to pixels (a 6 x 13 pixel average character).
QRect du(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// The widget is parented to the dialog, so Qt deletes it with the dialog; the object name carries
// the id for caption lookup.
template <class W> W* control(QWidget* parent, int id, QRect rect) {
    auto* w = new W(parent);
    w->setObjectName(QString::number(id));
    w->setGeometry(rect);
    return w;
}

QString text(int id) { return QString::fromStdString(oculon::cameraText(id)); }

// Runs `work` on a thread of its own while the window's events go on (the
// dialog keeps painting during a device search of a second or more).
void runOffThread(const std::function<void()>& work) {
    // Atomic because the worker sets it while the timer slot reads it on the dialog's thread.
    std::atomic<bool> done{false};
    // The lambda captures `work` and `done` by reference; the join at the end keeps them alive
    // until the worker has finished.
    std::thread worker([&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    // Every 10 ms the timer checks the flag and leaves the local loop, so paint and timer events
    // keep running in the meantime.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) loop.quit();
    });
    poll.start(10);
    // User input is held back while the loop runs, so the dialog repaints but its buttons cannot
    // be used until the work ends; the loop is skipped when the work already finished.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

}  // namespace

// A reference to one static function object: assigning to it changes how the dialog is shown, and
// by default it runs exec().
std::function<int(CDialogCameraHIK&)>& CDialogCameraHIK::runModal() {
    static std::function<int(CDialogCameraHIK&)> run = [](CDialogCameraHIK& d) { return d.exec(); };
    return run;
}

CDialogCameraHIK::CDialogCameraHIK(VisionCameraHIK* camera, QWidget* parent)
    : QDialog(parent), mCamera(camera) {
    setObjectName(QString::number(kDialogId));
    // Dialog units become pixels with integer division, so 169 x 190 units give a fixed 253 x 308
    // pixel window (169 * 3 / 2 = 253, 190 * 13 / 8 = 308).
    setFixedSize(du(0, 0, 169, 190).size());

    control<QGroupBox>(this, kGroup, du(7, 6, 154, 126));
    auto* label = control<QLabel>(this, kExposureLabel, du(8, 24, 41, 15));
    plaquet::setTextId(label, kExposureLabel);
    mExposureSlider = control<QSlider>(this, kExposureSlider, du(45, 21, 85, 15));
    mExposureText = control<QLabel>(this, kExposureText, du(129, 24, 30, 15));
    label = control<QLabel>(this, kGainLabel, du(8, 55, 41, 15));
    plaquet::setTextId(label, kGainLabel);
    mGainSlider = control<QSlider>(this, kGainSlider, du(45, 52, 85, 15));
    mGainText = control<QLabel>(this, kGainText, du(130, 55, 29, 15));
    label = control<QLabel>(this, kRotationLabel, du(8, 82, 41, 15));
    plaquet::setTextId(label, kRotationLabel);
    mRotationList = control<QComboBox>(this, kRotationList, du(50, 80, 97, 14));
    label = control<QLabel>(this, kMirrorLabel, du(8, 109, 41, 15));
    plaquet::setTextId(label, kMirrorLabel);
    mMirrorList = control<QComboBox>(this, kMirrorList, du(49, 107, 97, 14));
    control<QLabel>(this, kCameraLabel, du(8, 139, 41, 15))->setText(text(kTextCamera));
    mCameraList = control<QComboBox>(this, kCameraList, du(49, 137, 72, 14));
    auto* search = control<QPushButton>(this, kSearch, du(124, 136, 37, 16));
    search->setText(text(kTextSearch));
    search->setAutoDefault(false);
    auto* ok = control<QPushButton>(this, kOk, du(6, 160, 66, 23));
    plaquet::setTextId(ok, kOk);
    auto* cancel = control<QPushButton>(this, kCancel, du(97, 160, 66, 23));
    plaquet::setTextId(cancel, kCancel);
    ok->setDefault(true);
    mExposureSlider->setOrientation(Qt::Horizontal);
    mGainSlider->setOrientation(Qt::Horizontal);

    // Besides the slider values, the device's own microsecond exposure and gain value are
    // recorded, so reject can write back exactly what the device had.
    if (mCamera) {
        mCamera->GetExposure(mExposure);
        mGain = mCamera->Gain();
        mRotate = mCamera->RotateMode();
        mMirror = mCamera->MirrorMode();
        mCamera->GainRange(mGainMin, mGainMax);
        mExposureUsAtOpen = mCamera->ExposureUs();
        mGainValueAtOpen = mCamera->GainValue();
        mSerialAtOpen = mCamera->Serial();
        if (!mSerialAtOpen.empty())
            mCameraList->addItem(QString::fromStdString(mSerialAtOpen),
                                 QString::fromStdString(mSerialAtOpen));
    }
    // These copies are taken with or without a camera; reject resets to them.
    mExposureAtOpen = mExposure;
    mGainAtOpen = mGain;
    mRotateAtOpen = mRotate;
    mMirrorAtOpen = mMirror;

    oculon::cameraTexts().ApplyCaptions(this, kDialogId);
    // The slider values are set before the signals are connected, so they neither mark a change
    // nor write to the camera.
    mExposureSlider->setRange(1, 300);
    mExposureSlider->setValue(mExposure);
    mGainSlider->setRange(mGainMin, mGainMax);
    mGainSlider->setValue(mGain);
    mRotationList->addItems({text(kTextNoRotation), text(kTextNoRotation + 1)});
    mRotationList->setCurrentIndex(mRotate);
    for (int i = 0; i < 4; ++i) mMirrorList->addItem(text(kTextFirstMirror + i));
    mMirrorList->setCurrentIndex(mMirror);
    mExposureText->setText(QString::number(mExposure));
    mGainText->setText(QString::number(mGain));

    connect(mExposureSlider, &QSlider::valueChanged, this, &CDialogCameraHIK::onExposureSlider);
    connect(mGainSlider, &QSlider::valueChanged, this, &CDialogCameraHIK::onGainSlider);
    connect(mRotationList, &QComboBox::currentIndexChanged, this, &CDialogCameraHIK::onRotation);
    connect(mMirrorList, &QComboBox::currentIndexChanged, this, &CDialogCameraHIK::onMirror);
    connect(search, &QPushButton::clicked, this, &CDialogCameraHIK::searchCameras);
    connect(mCameraList, &QComboBox::activated, this, &CDialogCameraHIK::onCameraChosen);
    connect(ok, &QPushButton::clicked, this, &CDialogCameraHIK::accept);
    connect(cancel, &QPushButton::clicked, this, &CDialogCameraHIK::reject);
}

// Each change goes to the camera at once and sets the flag that makes reject restore the exposure.
void CDialogCameraHIK::setExposure(int ms) {
    mExposureChanged = true;
    mExposure = ms;
    if (mCamera) mCamera->SetExposure(ms);
    mExposureText->setText(QString::number(ms));
}

void CDialogCameraHIK::setGain(int gain) {
    mGainChanged = true;
    mGain = gain;
    mGainText->setText(QString::number(gain));
    // Gain is written only when both oculon::cameraSdk() and the camera are set; the shown value
    // and flag change regardless.
    if (oculon::cameraSdk() && mCamera) mCamera->SetGain(gain);
}

// The comparison skips a camera write when the slider reports the value already held.
void CDialogCameraHIK::onExposureSlider(int value) {
    if (value != mExposure) setExposure(value);
}

void CDialogCameraHIK::onGainSlider(int value) {
    if (value != mGain) setGain(value);
}

// An index of -1 (an empty list) is ignored.
void CDialogCameraHIK::onRotation(int index) {
    if (index < 0) return;
    mRotate = index;
    if (mCamera) mCamera->SetRotateMode(index);
}

void CDialogCameraHIK::onMirror(int index) {
    if (index < 0) return;
    mMirror = index;
    if (mCamera) mCamera->SetMirrorMode(index);
}

// Nothing more to do: changes were already sent to the camera as they were made.
void CDialogCameraHIK::accept() { QDialog::accept(); }

// Each entry shows "serial (vendor model)" and keeps the bare serial as item data for findData and
// onCameraChosen.
void CDialogCameraHIK::searchCameras() {
    if (!mCamera) return;
    std::vector<KcsDeviceInfo> found;
    runOffThread([&] { found = mCamera->ListDevices(); });
    const QString current = QString::fromStdString(mCamera->Serial());
    mCameraList->clear();
    for (const KcsDeviceInfo& d : found) {
        const QString serial = QString::fromUtf8(d.serialNumber);
        mCameraList->addItem(QStringLiteral("%1 (%2 %3)").arg(serial, QString::fromUtf8(d.vendor),
                                                           QString::fromUtf8(d.model)),
                             serial);
    }
    // With current "A" missing and "B", "C" found, the list becomes A, B, C and A stays selected;
    // with no current serial, findData gives -1 and std::max selects the first entry.
    if (!current.isEmpty() && mCameraList->findData(current) < 0)
        mCameraList->insertItem(0, current, current);  // the station's camera, not found now
    mCameraList->setCurrentIndex(std::max(0, mCameraList->findData(current)));
}

// Connected to activated, which fires on a user choice, so the setCurrentIndex in searchCameras
// does not switch cameras.
void CDialogCameraHIK::onCameraChosen(int index) {
    if (!mCamera || index < 0) return;
    const std::string serial = mCameraList->itemData(index).toString().toStdString();
    if (serial.empty() || serial == mCamera->Serial()) return;
    bool opened = false;
    // Opening a device can take a while, so it runs off the dialog's thread; a failure shows the
    // camera's last error text.
    runOffThread([&] { opened = mCamera->UseSerial(serial); });
    if (!opened) oculon::cameraMessage()(mCamera->LastErrorText());
}

void CDialogCameraHIK::reject() {
    // Only what was changed is put back, and exactly as the device had it.
    if (mExposureChanged) {
        // The recorded device value is passed along with the slider value so the device gets back
        // its exact setting.
        if (mCamera) mCamera->RestoreExposure(mExposureUsAtOpen, mExposureAtOpen);
        mExposure = mExposureAtOpen;
        mExposureText->setText(QString::number(mExposure));
    }
    if (mGainChanged) {
        if (mCamera && oculon::cameraSdk()) mCamera->RestoreGain(mGainValueAtOpen, mGainAtOpen);
        mGain = mGainAtOpen;
        mGainText->setText(QString::number(mGain));
    }
    // An empty serial at open means no camera to return to; otherwise the originally used camera
    // is opened again.
    if (mCamera && !mSerialAtOpen.empty() && mCamera->Serial() != mSerialAtOpen) {
        const std::string serial = mSerialAtOpen;
        runOffThread([&] { mCamera->UseSerial(serial); });
    }
    // Rotation and mirror are reset even when unchanged.
    mRotate = mRotateAtOpen;
    mMirror = mMirrorAtOpen;
    if (mCamera) {
        mCamera->SetRotateMode(mRotateAtOpen);
        mCamera->SetMirrorMode(mMirrorAtOpen);
    }
    QDialog::reject();
}
