// Toolbar buttons and the keys that pass through the toolbar.
#include "CBlockInfo.h"

#include "platform/qt/PostedMessage.h"
#include "platform/qt/TextIds.h"

#include <QKeyEvent>
#include <QPushButton>

#include <iterator>

namespace plaquet {

namespace {

// Grid of the visible buttons: two columns, as many rows as they need.
constexpr int kShown[] = {
    CBlockInfo::kImport,   CBlockInfo::kExport,     CBlockInfo::kExportCut,
    CBlockInfo::kNew,      CBlockInfo::kSave,       CBlockInfo::kOpen,
    CBlockInfo::kSettings, CBlockInfo::kPhotograph, CBlockInfo::kExportDrawing,
    CBlockInfo::kProjection, CBlockInfo::kDetectHide, CBlockInfo::kAutoFill};
// The grid below has 12 entries here, so resizeEvent lays them out in (12 + 1) / 2 = 6 rows of
// two.
constexpr int kShownCount = static_cast<int>(std::size(kShown));

} // namespace

CBlockInfo::CBlockInfo(QWidget* mainWindow) : QWidget(mainWindow), mMainWindow(mainWindow) {
    setFocusPolicy(Qt::StrongFocus); // the keys of the layout arrive here
    resize(kTemplateWidth, kTemplateHeight);
    // Each button is a child of the panel and is kept in mButtons under its id. A second call with
    // the same id would replace the stored pointer. A nonzero message makes a click post that
    // message with wParam to the main window. With zero, the caller connects the click to a signal
    // itself.
    auto make = [this](int id, int message, qintptr wParam) {
        auto* b = new QPushButton(this);
        // Buttons never take focus, so the layout keys keep reaching this panel after a click
        // instead of stopping at the button.
        b->setFocusPolicy(Qt::NoFocus);
        setTextId(b, id);
        mButtons[id] = b;
        if (message != 0)
            connect(b, &QPushButton::clicked, this,
                    [this, message, wParam] { postMessage(mMainWindow, message, wParam); });
        return b;
    };
    make(kImport, msg::kImport, 0);
    make(kExport, msg::kExport, 0);
    // It posts the same message as kExport, but with wParam 1. The main window reads a nonzero
    // wParam as the cut export.
    make(kExportCut, msg::kExport, 1);
    make(kNew, msg::kNewProject, 0);
    make(kSave, msg::kSaveProject, 0);
    make(kOpen, msg::kOpenProject, 0);
    // Message 0 stops make from posting anything, so the click only emits the panel's own signal.
    connect(make(kSettings, 0, 0), &QPushButton::clicked, this, &CBlockInfo::settingsRequested);
    connect(make(kPhotograph, 0, 0), &QPushButton::clicked, this, &CBlockInfo::photographRequested);
    connect(make(kExportDrawing, 0, 0), &QPushButton::clicked, this,
            &CBlockInfo::drawingExportRequested);
    // Its caption says what a press does: show or hide the projection.
    connect(make(kProjection, 0, 0), &QPushButton::clicked, this, &CBlockInfo::projectionToggled);
    connect(make(kDetectHide, 0, 0), &QPushButton::clicked, this, &CBlockInfo::hideToolRequested);
    connect(make(kAutoFill, 0, 0), &QPushButton::clicked, this, &CBlockInfo::autoFillRequested);
}

// Returns nullptr for an id the constructor never made, such as any value outside ButtonId.
QPushButton* CBlockInfo::button(int id) const {
    auto it = mButtons.find(id);
    return it == mButtons.end() ? nullptr : it->second;
}

void CBlockInfo::resizeEvent(QResizeEvent*) {
    // Example at the size the main window sets (330 x 240, with 6 rows): w = (330 - 12 - 6) / 2 =
    // 156 and h = (240 - 12 - 30) / 6 = 33. Integer division drops the remainder into the bottom
    // and right margins.
    const int margin = 6, gap = 6, cols = 2, rows = (kShownCount + cols - 1) / cols;
    int w = (width() - 2 * margin - (cols - 1) * gap) / cols;
    int h = (height() - 2 * margin - (rows - 1) * gap) / rows;
    // Button i goes to column i % 2 and row i / 2, so kShown fills left to right, then downwards.
    // Every id in kShown is made in the constructor, so the map lookup finds an existing button.
    for (int i = 0; i < kShownCount; ++i)
        mButtons[kShown[i]]->setGeometry(margin + (i % cols) * (w + gap),
                                         margin + (i / cols) * (h + gap), w, h);
}

// It is called for both presses and releases. It returns true for every key it owns, even when no
// handler is set. It returns false only for keys the caller should pass on to the default
// handling.
bool CBlockInfo::handleKey(QKeyEvent* event, bool down) {
    int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true; // never closes anything
    case Qt::Key_Escape:
        // Never closes anything; it ends a zone being drawn on the hide.
        if (mKeyHandler)
            mKeyHandler(key, event->modifiers(), down);
        return true;
    // F3 and F5 act only on release, so each press-release pair posts once. The press is still
    // swallowed.
    case Qt::Key_F3:
        if (!down)
            postMessage(mMainWindow, msg::kKeyF3);
        return true;
    case Qt::Key_F5:
        if (!down)
            postMessage(mMainWindow, msg::kLayoutSummary);
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_A:
    case Qt::Key_Q:
    case Qt::Key_Z:
        // The handler's bool result is ignored: these keys count as used whether or not a handler
        // is set.
        if (mKeyHandler)
            mKeyHandler(key, event->modifiers(), down);
        return true;
    default:
        return false;
    }
}

void CBlockInfo::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event, true))
        QWidget::keyPressEvent(event);
}

void CBlockInfo::keyReleaseEvent(QKeyEvent* event) {
    if (!handleKey(event, false))
        QWidget::keyReleaseEvent(event);
}

} // namespace plaquet
