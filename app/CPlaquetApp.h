// The application object: single instance, start-up and the main window.
#pragma once

namespace plaquet {

class CPlaquetApp {
public:
    /// Runs start-up and the main window; returns the process exit code.
    /// A second instance shows "It is running!" and returns 0 at once.
    int Run();
};

} // namespace plaquet
