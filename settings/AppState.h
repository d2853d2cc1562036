// The process-wide state of the program: folders, settings, machine
// parameters and the language table, and the headless part of start-up.
#pragma once

#include "LanguageTable.h"
#include "MachineParameters.h"
#include "Settings.h"

#include <string>

namespace plaquet {

inline constexpr const char* kProgramTitle = "MorvanePlaquet_V2604201";

struct AppState {
    std::string programFolder;  // trailing '/'
    std::string baseFolder;     // trailing '/'
    Settings settings;
    MachineParameters machine;
    LanguageTable language;
    bool chinese = true;

    std::string settingsPath() const { return programFolder + "layout_cfg.ini"; }
    std::string paraDatPath() const { return programFolder + "para.dat"; }
    /// Full path of the language file chosen by `language`.
    std::string languagePath() const {
        return baseFolder + LanguageTable::fileFor(settings.language);
    }

    /// Start-up steps 3 to 5 without windows: folders, import defaults,
    /// para.dat, layout_cfg.ini (and its code page), the language table.
    void startUp(std::string programDir, std::string baseDir);

    std::string text(int32_t id) const { return language.text(id); }
};

/// The program's single instance of the state.
AppState& appState();

}  // namespace plaquet
