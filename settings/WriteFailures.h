// Failed writes of the settings file are said, not lost silently: the first
// one of the process goes to a handler the main window sets (a message box),
// later ones and any before a handler exists go to standard error.
#pragma once

#include <functional>
#include <string>

namespace plaquet {

/// Receives the path of the file that could not be written.
void setSettingsWriteFailureHandler(std::function<void(const std::string& path)> handler);
/// Reports a failed write of `path`; returns false, so a save can end with
/// `return doc.save(path) || settingsWriteFailed(path);`.
bool settingsWriteFailed(const std::string& path);
/// Whether a failure was handed to the handler already (the once rule).
bool settingsWriteFailureReported();
/// Forgets that a failure was reported (tests).
void resetSettingsWriteFailures();

} // namespace plaquet
