// Process-wide state of the calibration library, started on first use.
#include "calibdialog/GarrowModule.h"

#include "camera/Oculon.h"
#include "libs/langini/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <cmath>
#include <filesystem>

namespace garrow {

namespace {

constexpr const char* kCfgSection = "NinePointCalib_Param";
constexpr const char* kMarginKey = "dGridMarginWidth";

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// `named`: the program has named its configuration folder. Until then the
// library only reads, so a process that keeps its files elsewhere (the
// demo, the tests) never finds one written into the program folder.
// The margin key is written at the first use of the calibration or the
// camera (ensureCamera): a program started and closed leaves its folder as
// it was.
void start(Module& m, const std::string& programFolder, const std::string& configFolder,
           bool named) {
    m.baseFolder = withSlash(programFolder);
    m.configFolder = configFolder.empty() ? m.baseFolder : withSlash(configFolder);
    if (m.configFolder != m.baseFolder) {
        std::error_code ec;
        std::filesystem::create_directories(m.configFolder, ec);
    }
    m.paramFile = m.file("Calib_CalibLib.ini");
    m.cfgFile = m.file("NinePointCalibCfg.ini");
    const langini::IniFile cfg(m.readable("NinePointCalibCfg.ini"));
    m.gridMarginMm = cfg.ReadDouble(kCfgSection, kMarginKey, 100);
    m.marginKeyPending = named && m.gridMarginMm == 100;
    m.machineWidthMm = m.machineHeightMm = 0;
    m.cameraIndex = 0;
    m.captured = {};
}

// Library exit: the camera use ends with the process.
struct ModuleHolder {
    Module module;
    ModuleHolder() {
        module.handler.reset(ICalibrateHandler::NewInstanceCalibrateHandler());
        module.texts.SetMissingReturnsId(true);  // a message never comes up empty
        const std::string program = plaquet::programFolder();
        start(module, program, plaquet::userConfigFolder(program), false);
    }
    ~ModuleHolder() {
        if (module.camera)
            module.camera->UnInitialization();
        module.camera = nullptr;
    }
};

void defaultMessageBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text);
}

}  // namespace

Module& module() {
    static ModuleHolder holder;
    return holder.module;
}

void restartIn(const std::string& programFolder, const std::string& configFolder) {
    start(module(), programFolder, configFolder, true);
}

std::string Module::readable(const char* name) const {
    std::error_code ec;
    if (configFolder != baseFolder && !std::filesystem::exists(configFolder + name, ec) &&
        std::filesystem::exists(baseFolder + name, ec))
        return baseFolder + name;
    return configFolder + name;
}

void Module::adopt(const char* name) const {
    const std::string from = readable(name), to = file(name);
    if (from == to)
        return;
    std::error_code ec;
    std::filesystem::copy_file(from, to, ec);
}

bool gridMarginUsable(double m, double w, double h) {
    return std::isfinite(m) && m >= 0 && std::isfinite(w) && std::isfinite(h) && w - 2 * m > 0 &&
           h - 2 * m > 0;
}

QString text(int id) { return QString::fromStdString(module().texts.Text(id)); }

std::function<void(QWidget*, const QString&, const QString&)>& messageBox() {
    static std::function<void(QWidget*, const QString&, const QString&)> box = defaultMessageBox;
    return box;
}

void showMessage(QWidget* parent, const QString& t) { messageBox()(parent, text(40000), t); }

void sendToMainWindow(QEvent& event) {
    if (QObject* w = module().mainWindow.data())
        QCoreApplication::sendEvent(w, &event);
}

Oculon* ensureCamera() {
    Module& m = module();
    // The key exists after the first use, for the operator to change.
    if (m.marginKeyPending) {
        m.marginKeyPending = false;
        m.adopt("NinePointCalibCfg.ini");
        langini::IniFile(m.cfgFile).WriteDouble(kCfgSection, kMarginKey, 100);
    }
    if (!m.camera) {
        Oculon* camera = Oculon::NewInstance();
        if (camera && !runCameraWork(qobject_cast<QWidget*>(m.mainWindow.data()),
                                     [camera] { camera->Initialization(); })) {
            // Another camera call is under way (this one came from the
            // window's events meanwhile): no second manager.
            Oculon::Release(camera);
            return m.camera;
        }
        m.camera = camera;
    }
    return m.camera;
}

bool runCameraWork(QWidget* parent, const std::function<void()>& work) {
    static bool running = false;
    if (!QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        work();
        return true;
    }
    if (running)
        return false;
    running = true;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // At first only painting and timers go on (no click starts anything
    // else); once the progress window shows, it blocks the other windows.
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<QProgressDialog> progress;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) {
            loop.quit();
        } else if (!progress && waited.elapsed() >= 300 &&
                   qobject_cast<QApplication*>(QCoreApplication::instance())) {
            progress = std::make_unique<QProgressDialog>(text(40120), QString(), 0, 0, parent);
            progress->setWindowTitle(text(40000));
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            progress->setCancelButton(nullptr);
            progress->show();
        }
    });
    poll.start(10);
    while (!done) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done)  // the application is quitting: its loops return at once
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    running = false;
    return true;
}

int takePhotograph(Oculon& camera, int index, std::string& why) {
    why.clear();
    const int taken = camera.Photographed(index);
    if (taken >= 0)
        return 0;
    if (taken == -2) {
        why = camera.GetLastErrorText(index);
        return -2;
    }
    // No camera: the substitute photograph.
    const std::string substitute = module().readable("Image_Read.jpg");
    if (!std::filesystem::is_regular_file(substitute) ||
        camera.ReadImage(index, widePath(substitute), 1) != 0)
        return -1;
    return 0;
}

std::wstring widePath(const std::string& path) {
    return QString::fromStdString(path).toStdWString();
}

}  // namespace garrow
