// Qt platform plugins without a window manager (the offscreen platform of
// machines without a display) warn on every window that they cannot pass size
// hints on or raise it; the warnings say nothing about the program and fill
// the terminal.
#pragma once

namespace plaquet {

/// Drops Qt's "This plugin does not support propagateSizeHints()" (and the
/// same sentence for raise(), lower(), ...) and passes every other message on
/// to the handler installed before. Call once after the QApplication exists.
void quietPlatformCapabilityWarnings();

/// Whether a message is one that `quietPlatformCapabilityWarnings` drops.
bool isPlatformCapabilityWarning(const char* message);

} // namespace plaquet
