// The process-wide state of the program: folders, settings, machine
// parameters and the language table, and the headless part of start-up.
#pragma once

#include "LanguageTable.h"
#include "MachineParameters.h"
#include "RecentFolders.h"
#include "Settings.h"
#include "projection/core/FillColors.h"
#include "projection/core/ZoneColors.h"

#include <string>

namespace plaquet {

inline constexpr const char* kProgramTitle = "MorvanePlaquet_V2604201";

struct AppState {
    std::string programFolder;  // trailing '/'
    std::string baseFolder;     // trailing '/'
    /// Where layout_cfg.ini and para.dat are read and written when it is not
    /// the program folder (an installed program): empty means the program folder.
    std::string configFolder;
    Settings settings;
    MachineParameters machine;
    LanguageTable language;
    /// The projector's fill colours: the size table from fill_cfg.ini and
    /// the name table that grows while pieces are drawn.
    FillColors fillColors;
    /// The colours of the hide and its zones (zone_color.ini).
    ZoneColors zoneColors;
    bool chinese = true;
    /// Where each kind of file dialog starts (this session's choices).
    RecentFolders recentFolders;

    std::string writableFolder() const {
        return configFolder.empty() ? programFolder : configFolder;
    }
    std::string settingsPath() const { return writableFolder() + "layout_cfg.ini"; }
    std::string paraDatPath() const { return writableFolder() + "para.dat"; }
    std::string fillSettingsPath() const { return writableFolder() + "fill_cfg.ini"; }
    std::string zoneColorsPath() const { return writableFolder() + "zone_color.ini"; }
    /// Full path of the language file chosen by `language`.
    std::string languagePath() const {
        return baseFolder + LanguageTable::fileFor(settings.language);
    }

    /// Start-up steps 3 to 5 without windows: folders, import defaults,
    /// para.dat, layout_cfg.ini (and its code page), the language table,
    /// fill_cfg.ini.
    /// `configDir` (trailing '/') is where the files are kept when not in the
    /// program folder: it is created, and the program folder's files that it
    /// lacks are copied into it as the first defaults.
    void startUp(std::string programDir, std::string baseDir, std::string configDir = {});

    std::string text(int32_t id) const { return language.text(id); }
};

/// The program's single instance of the state.
AppState& appState();

}  // namespace plaquet
