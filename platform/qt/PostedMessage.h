// Commands that panels post to the main window (and to each other) as Qt
// events. The event type is the command's message number, so a number read
// in a trace names the same command everywhere.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace plaquet {

namespace msg {
inline constexpr int kImport = 1034;
inline constexpr int kNewProject = 1035;
inline constexpr int kOpenProject = 1036;
inline constexpr int kSaveProject = 1038;
inline constexpr int kExport = 1039; ///< wParam non-zero: export and cut
inline constexpr int kLibraryRefresh = 1040;
inline constexpr int kImportPhase2 = 1047;
inline constexpr int kKeyF3 = 1048;
inline constexpr int kLayoutSummary = 1049;
inline constexpr int kAddRectangle = 1050;
} // namespace msg

class PostedMessage : public QEvent {
public:
    PostedMessage(int number, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(static_cast<QEvent::Type>(number)), mWParam(wParam), mLParam(lParam) {}
    int number() const { return static_cast<int>(type()); }
    qintptr wParam() const { return mWParam; }
    qintptr lParam() const { return mLParam; }

private:
    qintptr mWParam;
    qintptr mLParam;
};

/// Queues message `number` for `receiver`; it is handled after the current event.
inline void postMessage(QObject* receiver, int number, qintptr wParam = 0, qintptr lParam = 0) {
    QCoreApplication::postEvent(receiver, new PostedMessage(number, wParam, lParam));
}

} // namespace plaquet
