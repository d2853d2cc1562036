// Headless start-up of the program state.
#include "AppState.h"

#include "platform/TextCodec.h"

#include <filesystem>

namespace plaquet {

void AppState::startUp(std::string programDir, std::string baseDir, std::string configDir) {
    programFolder = std::move(programDir);
    baseFolder = std::move(baseDir);
    // The comparison is on the exact strings; when they match, the config folder stays empty, so
    // writableFolder() falls back to the program folder and the copy step below is skipped.
    configFolder = configDir == programFolder ? std::string() : std::move(configDir);
    if (!configFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(configFolder, ec);
        // Only files the config folder lacks are copied, so edited copies are never overwritten;
        // zone_color.ini is not among them, and errors are caught in ec and ignored.
        for (const char* name : {"layout_cfg.ini", "para.dat", "fill_cfg.ini"})
            if (!std::filesystem::exists(configFolder + name, ec) &&
                std::filesystem::exists(programFolder + name, ec))
                std::filesystem::copy_file(programFolder + name, configFolder + name, ec);
    }
    settings.resetImportDefaults();
    machine.load(paraDatPath());
    settings.load(settingsPath());
    recentFolders.load(settingsPath());
    // Set only after settings.load, because the code page comes from layout_cfg.ini.
    setNarrowCodePage(settings.ansi_code_page);
    chinese = settings.language == 0;
    language.clear();
    std::error_code ec;
    // Without the base folder the table stays cleared.
    if (std::filesystem::is_directory(baseFolder, ec))
        language.loadFile(languagePath());
    // Reset first, so a repeated startUp does not keep the name table grown in the earlier run.
    fillColors = FillColors{};
    fillColors.load(fillSettingsPath());
    zoneColors.load(zoneColorsPath());
}

AppState& appState() {
    static AppState state;
    return state;
}

}  // namespace plaquet
