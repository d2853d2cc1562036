// The application object: single instance, start-up and the main window.
#pragma once

#include "platform/LocalSocket.h"

#include <memory>
#include <string>

class QTranslator;

namespace plaquet {

class CPlaquetDlg;

/// The folders a start reads and writes: the program folder (executables,
/// the tooth-code module), the base folder above it (languages, samples) and
/// the folder the settings are kept in (the program folder when empty).
struct StartFolders {
    std::string program, base, config;
    /// The running program's own folders, as an operator starts it.
    static StartFolders ofProgram();
};

/// Start-up after the single-instance check, in the order the settings and
/// texts depend on: settings and language, Qt's own texts, the main window
/// with its companion link and recovery copies, shown. The operator suite
/// starts the program through this too.
class ProgramStart {
public:
    explicit ProgramStart(const StartFolders& folders,
                          const std::string& companionSocket = companionSocketPath());
    ~ProgramStart();
    CPlaquetDlg& window() { return *mWindow; }

private:
    std::unique_ptr<QTranslator> mQtTexts;
    std::unique_ptr<CPlaquetDlg> mWindow;
};

class CPlaquetApp {
public:
    /// Runs start-up and the main window; returns the process exit code.
    /// A second instance shows "It is running!" and returns 0 at once.
    int Run();
};

} // namespace plaquet
