// Input through the window system, waiting and screenshots for the operator suite.
#include "OperatorDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace plaquet::op {

// Gives the native window of w's top-level widget, but only when w is visible and that window is
// exposed. Otherwise it returns null, and every input helper below then sends nothing.
QWindow* windowOf(QWidget* w) {
    if (!w || !w->isVisible())
        return nullptr;
    QWindow* window = w->window()->windowHandle();
    return window && window->isExposed() ? window : nullptr;
}

QPoint inWindow(QWidget* w, QPoint local) {
    return w->mapTo(w->window(), local);
}

namespace {

// Records a non-fatal failure naming the widget's class and object name when there is nowhere to
// send input, so the test goes on and its own assertions report what followed.
QWindow* target(QWidget* w) {
    QWindow* window = windowOf(w);
    if (!window)
        ADD_FAILURE() << "no window to send input to: "
                      << (w ? w->metaObject()->className() : "null") << " "
                      << (w ? w->objectName().toStdString() : "");
    return window;
}

/// Keys go to the active window: the operator typing into a window has it
/// in front (the window manager activates the window clicked into or
/// switched to), so the target is activated first when it is not.
QWindow* keyTarget(QWidget* w) {
    QWindow* window = target(w);
    // Waits up to 2000 ms for activation, but the result is not checked: the keys are sent to the
    // window either way.
    if (window && !window->isActive()) {
        window->requestActivate();
        waitFor([window] { return window->isActive(); }, 2000);
    }
    return window;
}

} // namespace

void click(QWidget* w, QPoint local, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    QPointer<QWidget> guard(w);
    if (QWindow* window = target(w)) {
        const QPoint at = inWindow(w, local);
        // The pointer is moved to the point before the click, so the widget sees it arrive there
        // before the press and release, as with a real mouse.
        QTest::mouseMove(window, at);
        QTest::mouseClick(window, button, mods, at);
    }
}

// w must not be null: its rect() is read before target() can check it.
void click(QWidget* w) {
    click(w, w->rect().center());
}

void doubleClick(QWidget* w, QPoint local, Qt::MouseButton button) {
    if (QWindow* window = target(w))
        QTest::mouseDClick(window, button, {}, inWindow(w, local));
}

void move(QWidget* w, QPoint local) {
    if (QWindow* window = target(w))
        QTest::mouseMove(window, inWindow(w, local));
}

void press(QWidget* w, QPoint local, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    if (QWindow* window = target(w))
        QTest::mousePress(window, button, mods, inWindow(w, local));
}

void release(QWidget* w, QPoint local, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    if (QWindow* window = target(w))
        QTest::mouseRelease(window, button, mods, inWindow(w, local));
}

void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods) {
    if (QWindow* window = keyTarget(w))
        QTest::keyClick(window, k, mods);
}

void keyDown(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods) {
    if (QWindow* window = keyTarget(w))
        QTest::keyPress(window, k, mods);
}

void keyUp(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods) {
    if (QWindow* window = keyTarget(w))
        QTest::keyRelease(window, k, mods);
}

void type(QWidget* w, const QString& text) {
    QWindow* window = keyTarget(w);
    if (!window)
        return;
    for (QChar c : text) {
        const QString one(c);
        // Letters and digits carry their key code, as a keyboard sends them.
        int code = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0;
        if (c == ' ')
            code = Qt::Key_Space;
        // Each character goes as a press and a release that carry its text. For example, 'a'
        // carries code 'A' (Qt::Key_A), ' ' carries Qt::Key_Space, and 'é' or '-' carry code 0
        // with only their text. Events are processed once, after the whole string.
        QTest::sendKeyEvent(QTest::Press, window, Qt::Key(code), one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, Qt::Key(code), one, Qt::NoModifier);
    }
    QApplication::processEvents();
}

void typeInto(QWidget* field, const QString& text) {
    // The click gives the field focus and Ctrl+A selects what it holds, so the typed text replaces
    // the old contents rather than adding to them.
    click(field);
    key(field, Qt::Key_A, Qt::ControlModifier);
    type(field, text);
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    // Polls done about every 10 ms while qWait processes events. done is always checked once
    // before the timeout can end the wait.
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

void closeIfFailed(QWidget* window) {
    // Acts only once the current test has already failed. A dialog is rejected so that a waiting
    // exec() returns; any other window is closed.
    if (!window || !window->isVisible() || !::testing::Test::HasFailure())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

MessageBoxes::MessageBoxes(std::vector<QMessageBox::StandardButton> prefer)
    : mPrefer(std::move(prefer)) {
    mTimer.setInterval(20);
    // Every 20 ms, answers the first new exposed message box and records its text. The button is
    // the first of mPrefer the box has, else its default button, else its first button. For
    // example, with prefer {No} on a Yes/No box, No is clicked. mAnswered keeps a box that is
    // still closing from being answered twice.
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
        for (QMessageBox* box : windowsOf<QMessageBox>()) {
            if (mAnswered.contains(box) || !windowOf(box))
                continue;
            mAnswered.push_back(box);
            mTexts.push_back(box->text());
            QAbstractButton* button = nullptr;
            for (QMessageBox::StandardButton b : mPrefer)
                if ((button = box->button(b)))
                    break;
            if (!button)
                button = box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            screenshot(QStringLiteral("message"));
            click(button);
            return; // one at a time: the click may have opened the next
        }
    });
    mTimer.start();
}

MessageBoxes::~MessageBoxes() = default;

bool MessageBoxes::said(const QString& part) const {
    // Substring match over the texts of every box answered so far, not only the latest.
    for (const QString& t : mTexts)
        if (t.contains(part))
            return true;
    return false;
}

QAbstractButton* buttonByText(QWidget* root, const QString& caption) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && QString(b->text()).remove('&') == QString(caption).remove('&'))
            return b;
    return nullptr;
}

void clickButton(QAbstractButton* button) {
    if (!button) {
        ADD_FAILURE() << "no such button";
        return;
    }
    click(button);
}

namespace {

bool pickMenuEntry(QMenu* menu, const std::function<bool(QAction*)>& match) {
    // Waits, with the default timeout, for the menu to be shown. The first action that matches
    // decides: if it is disabled or has an empty geometry, the result is false without searching
    // further.
    if (!menu || !waitFor([&] { return windowOf(menu) != nullptr; }))
        return false;
    for (QAction* a : menu->actions()) {
        if (!match(a))
            continue;
        const QRect r = menu->actionGeometry(a);
        if (!a->isEnabled() || r.isEmpty())
            return false;
        click(menu, r.center());
        return true;
    }
    return false;
}

} // namespace

bool pickMenuEntry(QMenu* menu, int id) {
    // Matches on the action's data as an int. An action with no data reads as 0.
    return pickMenuEntry(menu, [id](QAction* a) { return a->data().toInt() == id; });
}

bool pickMenuEntry(QMenu* menu, const QString& caption) {
    return pickMenuEntry(menu, [&caption](QAction* a) {
        return QString(a->text()).remove('&') == QString(caption).remove('&');
    });
}

std::string screenshotFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = PLAQUET_SOURCE_DIR "/out/operator/";
    // Gives <source>/out/operator/<Suite>.<Test>/ inside a test, and the base folder outside one.
    if (test)
        folder += std::string(test->test_suite_name()) + "." + test->name() + "/";
    return folder;
}

void screenshot(const QString& step) {
    QApplication::processEvents();
    static std::map<std::string, int> counts;
    const std::string folder = screenshotFolder();
    // Shots are counted per folder for the life of the process. The first shot in a folder removes
    // that folder's earlier contents.
    const int n = ++counts[folder];
    if (n == 1)
        QDir(QString::fromStdString(folder)).removeRecursively(); // the last run's steps
    QDir().mkpath(QString::fromStdString(folder));
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage shot(screen->geometry().size(), QImage::Format_RGB32);
    shot.fill(QColor(58, 64, 72));
    // Windows in the order they were shown: dialogs and menus come over
    // the main window.
    QPainter p(&shot);
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized())
            windows.push_back(w);
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        // Popups and tooltips rank 1000. A modal window ranks 2 plus the length of its parent
        // chain, a non-modal child 1, and a parentless window 0. For example, a modal dialog over
        // the main window ranks 3, and a modal one opened from that dialog ranks 4.
        auto rank = [](QWidget* w) {
            if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
                return 1000;
            // A modal window opened over another modal one (its parent) comes over it.
            int depth = 0;
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
                ++depth;
            if (w->isModal())
                return 2 + depth;
            return w->parentWidget() ? 1 : 0;
        };
        return rank(a) < rank(b);
    });
    for (QWidget* w : windows)
        p.drawPixmap(w->geometry().topLeft() - screen->geometry().topLeft(), w->grab());
    p.end();
    const QString file = QString::fromStdString(folder) +
                         QStringLiteral("%1-%2.png").arg(n, 2, 10, QChar('0')).arg(step);
    if (!shot.save(file))
        ADD_FAILURE() << "screenshot not written: " << file.toStdString();
}

} // namespace plaquet::op
