// Process-wide state of the calibration library, started on first use.
#include "calibdialog/GarrowModule.h"

#include "camera/Oculon.h"
#include "libs/langini/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace garrow {

namespace {

constexpr const char* kCfgSection = "NinePointCalib_Param";
constexpr const char* kMarginKey = "dGridMarginWidth";

void start(Module& m, std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    m.baseFolder = folder;
    m.paramFile = m.file("Calib_CalibLib.ini");
    m.cfgFile = m.file("NinePointCalibCfg.ini");
    const langini::IniFile cfg(m.cfgFile);
    m.gridMarginMm = cfg.ReadDouble(kCfgSection, kMarginKey, 100);
    // The key exists after the first run, for the operator to change.
    if (m.gridMarginMm == 100)
        cfg.WriteDouble(kCfgSection, kMarginKey, 100);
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
        start(module, plaquet::programFolder());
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

void restartIn(const std::string& folder) { start(module(), folder); }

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
    if (!m.camera) {
        m.camera = Oculon::NewInstance();
        if (m.camera)
            m.camera->Initialization();
    }
    return m.camera;
}

std::wstring widePath(const std::string& path) {
    return QString::fromStdString(path).toStdWString();
}

}  // namespace garrow
