// Drives the program's windows as an operator does: every click and key goes
// through the window system (QWindowSystemInterface, by QTest on the widget's
// window), so modality, enabled states and focus apply as they do for a
// person. Nothing here calls a dialog's methods or sends events to a widget
// directly; a window a modal dialog blocks does not answer.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;

namespace plaquet::op {

/// Wait up to this long for a window or a result (ms): generous, as the suite
/// runs next to other tests on a loaded machine.
inline constexpr int kPatienceMs = 20000;

/// The window-system window `w` lies in (shown and exposed), or null.
QWindow* windowOf(QWidget* w);
/// `local` (a point of `w`) in its window's coordinates.
QPoint inWindow(QWidget* w, QPoint local);

/// Mouse input at `local` of `w` (its centre when omitted), through its window.
void click(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = {});
void click(QWidget* w);
void doubleClick(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton);
void move(QWidget* w, QPoint local);
void press(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = {});
void release(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers mods = {});

/// A key to the window of `w` (its focus widget takes it).
void key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {});
/// A key held down or let go (Shift, Control and Space are held on the canvas).
void keyDown(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {});
void keyUp(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {});
/// Types `text` into the window of `w`, character by character, as key
/// presses carrying the character (any script).
void type(QWidget* w, const QString& text);
/// Clicks into the line edit (or any field) `field`, selects what it holds
/// and types `text` over it.
void typeInto(QWidget* field, const QString& text);

/// Waits (running the event loop) until `done` holds; false after `ms`.
bool waitFor(const std::function<bool()>& done, int ms = kPatienceMs);

/// The visible top-level windows of class T (and `match`), newest last.
template <class T> QList<T*> windowsOf(const std::function<bool(T*)>& match = {}) {
    QList<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (!match || match(t)))
            found.push_back(t);
    return found;
}

/// Waits for a visible window of class T; null when none came.
template <class T>
T* waitForWindow(const std::function<bool(T*)>& match = {}, int ms = kPatienceMs) {
    T* found = nullptr;
    waitFor(
        [&] {
            QList<T*> all = windowsOf<T>(match);
            found = all.isEmpty() ? nullptr : all.back();
            return found && windowOf(found);
        },
        ms);
    return found;
}

/// After a failed answer, closes the window it left open, so the input that
/// opened it returns and the test ends instead of waiting for its timeout.
void closeIfFailed(QWidget* window);

/// An answer armed before the input that opens a modal window: while that
/// input's nested event loop runs, the first visible window of class T (and
/// `match`) gets `act`, which answers it with clicks and keys of its own.
/// `done()` says whether it ran; a window that never came leaves it false.
class Answer {
public:
    bool done() const { return *mDone; }
    /// Waits until it ran and the input it answered has returned (the
    /// window's own handling of the answer is over); false when it never ran.
    bool wait(int ms = kPatienceMs) const {
        return waitFor([this] { return done(); }, ms);
    }
    /// The window it answered (null when gone or none came).
    QWidget* window() const { return mWindow ? mWindow->data() : nullptr; }

    template <class T>
    static Answer when(std::function<void(T&)> act, std::function<bool(T*)> match = {},
                       int ms = kPatienceMs) {
        Answer a;
        auto done = a.mDone;
        auto seen = a.mWindow;
        auto* timer = new QTimer;
        timer->setInterval(20);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [=] {
            if (++*ticks * 20 > ms) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            QList<T*> all = windowsOf<T>(match);
            if (all.isEmpty() || !windowOf(all.back()))
                return;
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> window = all.back();
            *seen = window;
            *done = true;
            act(*all.back());
            closeIfFailed(window);
        });
        timer->start();
        return a;
    }

private:
    std::shared_ptr<bool> mDone = std::make_shared<bool>(false);
    std::shared_ptr<QPointer<QWidget>> mWindow = std::make_shared<QPointer<QWidget>>();
};

/// Answers every message box that shows while it lives, with the first of
/// `prefer` the box offers (else its default button), and keeps their texts:
/// for the questions and notices a step brings up on its way.
class MessageBoxes {
public:
    explicit MessageBoxes(std::vector<QMessageBox::StandardButton> prefer = {QMessageBox::Yes,
                                                                             QMessageBox::Ok});
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
    const QStringList& texts() const { return mTexts; }
    /// Whether a box whose text contains `part` was answered.
    bool said(const QString& part) const;

private:
    QTimer mTimer;
    QStringList mTexts;
    std::vector<QMessageBox::StandardButton> mPrefer;
    QList<QPointer<QWidget>> mAnswered;
};

/// The button of `root` with caption `caption` (ignoring '&'), or null.
QAbstractButton* buttonByText(QWidget* root, const QString& caption);
/// Clicks a button through its window; fails the test when it is missing.
void clickButton(QAbstractButton* button);

/// Waits for `menu` to show and clicks its entry whose data is `id` (or
/// whose text is `caption`); false when the menu or the entry is not there
/// or the entry is disabled.
bool pickMenuEntry(QMenu* menu, int id);
bool pickMenuEntry(QMenu* menu, const QString& caption);

/// The folder the suite's screenshots go to: `out/operator/` of the source
/// tree, one subfolder per test.
std::string screenshotFolder();
/// Saves what the screen shows now (every visible window, stacked as shown)
/// as `<nn>-<step>.png` in the running test's screenshot folder.
void screenshot(const QString& step);

} // namespace plaquet::op
