// Headless start-up of the program state.
#include "AppState.h"

#include "platform/TextCodec.h"

#include <filesystem>

namespace plaquet {

void AppState::startUp(std::string programDir, std::string baseDir) {
    programFolder = std::move(programDir);
    baseFolder = std::move(baseDir);
    settings.resetImportDefaults();
    machine.load(paraDatPath());
    settings.load(settingsPath());
    setNarrowCodePage(settings.ansi_code_page);
    chinese = settings.language == 0;
    language.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(baseFolder, ec))
        language.loadFile(languagePath());
}

AppState& appState() {
    static AppState state;
    return state;
}

}  // namespace plaquet
