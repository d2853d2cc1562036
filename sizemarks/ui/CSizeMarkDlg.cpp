// The piece graphic editor: controls, tools, palette, keys, OK and Cancel.
#include "sizemarks/ui/CSizeMarkDlg.h"

#include "platform/TextCodec.h"
#include "platform/qt/TextIds.h"
#include "projection/ui/CPicButton.h"
#include "settings/LanguageTable.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "sizemarks/core/ToothCodeLibrary.h"
#include "sizemarks/ui/CMarkSizeLibDlg.h"
#include "sizemarks/ui/CSizeMarkViewDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// The tool images live in this static library's resources, which a program
// must register itself.
static void initToolImages() {
    Q_INIT_RESOURCE(sizemarks_images);
}

namespace plaquet {

namespace {

// Ids looked up in the LanguageTable through text(). kConfirmCaption is the caption of every
// question and message box this dialog shows: restore, merge, refused marks, missing pattern and
// the library save problem.
constexpr int kConfirmCaption = 100035;
constexpr int kRestoreQuestion = 100046;
constexpr int kMergeQuestion = 100050;
constexpr int kMissingPattern = 100057;
// The three tool tables share one index, which is also the tool number that setTool takes: 0
// select, 1 node, 2 marksize.
constexpr int kToolTips[3] = {100047, 100048, 100049};
constexpr int kToolImages[3] = {147, 148, 149};
constexpr const char* kToolNames[3] = {"select", "node", "marksize"};
// Width of the right-hand column. resizeEvent places the group box and side buttons at x = width −
// 277 and narrows the pane to width − 285.
constexpr int kGroupWidth = 270;
// Swatches are 22 px squares, one every 29 px, which leaves a 7 px gap. Twenty of them starting at
// x = 5 make the bar 5 + 29·20 = 585 px wide.
constexpr int kSwatch = 22;
constexpr int kSwatchStep = 29;

// Unpacks a value with red in the low byte. For example, 0x0080FF gives QColor(255, 128, 0).
QColor fromRgb(uint32_t rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
// The inverse of fromRgb: rgb(255, 128, 0) packs to 0x0080FF.
constexpr uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// The swatches along the bottom edge: a click recolours, the swatch under
// the pointer is outlined.
class PaletteBar : public QWidget {
public:
    // Mouse tracking makes mouseMoveEvent arrive with no button held, which the hover outline
    // needs.
    PaletteBar(std::function<void(int)> clicked, QWidget* parent)
        : QWidget(parent), mClicked(std::move(clicked)) {
        setObjectName("palette");
        setMouseTracking(true);
        resize(5 + kSwatchStep * 20, kSwatch);
    }
    // Maps a bar point to a swatch index, or −1 for a gap, the margin or outside the bar. The x <
    // 5 test is needed because integer division truncates toward zero: x = 0 gives −5/29 = 0 and
    // would otherwise hit swatch 0. For x = 40, k = 35/29 = 1 and the offset 35 − 29 = 6 < 22, so
    // swatch 1. For x = 30, k = 0 but the offset 25 ≥ 22 falls in the gap, so −1.
    static int swatchAt(QPoint p) {
        int k = (p.x() - 5) / kSwatchStep;
        if (p.x() < 5 || k < 0 || k >= 20 || p.x() - 5 - k * kSwatchStep >= kSwatch || p.y() < 0 ||
            p.y() >= kSwatch)
            return -1;
        return k;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int k = 0; k < 20; ++k) {
            QRect r(5 + kSwatchStep * k, 0, kSwatch, kSwatch);
            p.fillRect(r, fromRgb(CSizeMarkDlg::kPalette[size_t(k)]));
            // The hovered swatch gets a 2 px black frame and the others a 1 px grey one.
            p.setPen(k == mHover ? QPen(Qt::black, 2) : QPen(Qt::gray, 1));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    // Repaints only when the hovered swatch changes, not on every move.
    void mouseMoveEvent(QMouseEvent* e) override {
        int k = swatchAt(e->position().toPoint());
        if (k != mHover) {
            mHover = k;
            update();
        }
    }
    // Clears the outline once the pointer leaves the bar.
    void leaveEvent(QEvent*) override {
        mHover = -1;
        update();
    }
    // Acts on release, judged by the release position alone. Right and middle clicks do nothing.
    void mouseReleaseEvent(QMouseEvent* e) override {
        int k = swatchAt(e->position().toPoint());
        if (k >= 0 && e->button() == Qt::LeftButton)
            mClicked(k);
    }

private:
    std::function<void(int)> mClicked;
    // The swatch under the pointer, or −1 for none.
    int mHover = -1;
};

} // namespace

// Packed by rgb(), red in the low byte. PaletteBar paints these 20 entries, and paletteClicked
// applies them by the same index.
const std::array<uint32_t, 20> CSizeMarkDlg::kPalette = {
    rgb(0, 0, 0),       rgb(0, 0, 255),     rgb(255, 0, 0),     rgb(0, 255, 0),
    rgb(255, 128, 192), rgb(255, 255, 0),   rgb(0, 255, 255),   rgb(153, 102, 53),
    rgb(0, 128, 0),     rgb(128, 128, 192), rgb(128, 0, 128),   rgb(0, 128, 192),
    rgb(255, 128, 0),   rgb(149, 217, 253), rgb(128, 128, 128), rgb(0, 0, 127),
    rgb(127, 127, 0),   rgb(255, 0, 128),   rgb(0, 128, 128),   rgb(135, 255, 15)};

// Returns true only for Yes. No is the default button, so a dismissed box counts as No.
std::function<bool(QWidget*, const QString&, const QString&)> CSizeMarkDlg::ask =
    [](QWidget* parent, const QString& caption, const QString& question) {
        return QMessageBox::question(parent, caption, question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
std::function<void(QWidget*, const QString&, const QString&)> CSizeMarkDlg::showMessage =
    [](QWidget* parent, const QString& caption, const QString& message) {
        QMessageBox::information(parent, caption, message);
    };
// Its return value is compared with QDialog::Accepted by the library button's handler.
std::function<int(QDialog&)> CSizeMarkDlg::runDialog = [](QDialog& d) { return d.exec(); };
// Until the program installs its own function, this always answers "cancelled", so chooseOthers
// clears the other sizes and unchecks the box.
std::function<std::optional<std::vector<size_t>>(DrawingRecord&, const LanguageTable&, size_t,
                                                 QWidget*)>
    CSizeMarkDlg::chooseOtherSizes =
        [](DrawingRecord&, const LanguageTable&, size_t, QWidget*) { return std::nullopt; };

// mCopiesAtOpen is a copy of the merged copies at opening, which drawingChanged compares against
// later. mSession is a reference to the object sizeMarkSession() returns. The dialog reads its
// library and tool here and writes them back while the user works.
CSizeMarkDlg::CSizeMarkDlg(DrawingRecord& drawing, size_t piece, Settings& settings,
                           std::string moduleFolder, std::string sizeLibPath,
                           const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mDrawing(drawing), mCopiesAtOpen(drawing.mergedCopies), mPiece(piece),
      mSettings(settings), mSizeLibPath(std::move(sizeLibPath)), mTexts(texts),
      mEditor(drawing, piece), mSession(sizeMarkSession()) {
    setObjectName(QString::number(kDialogId));
    initToolImages();
    // The module is tried again at every opening until it loads.
    ToothCodeLibrary::process().load(moduleFolder);
    // The library file is read only when the session holds no entries, so entries already in the
    // session are kept as they are.
    if (mSession.library.entries.empty())
        mSession.library.load(mSizeLibPath);

    mView = new CSizeMarkViewDlg(mEditor.view(), this);
    // aboutToMark is emitted before the pane hands a release to the view in size-mark mode. This
    // lets updateMarkSource install the current check box and size first.
    connect(mView, &CSizeMarkViewDlg::aboutToMark, this, &CSizeMarkDlg::updateMarkSource);
    connect(mView, &CSizeMarkViewDlg::marksRefused, this, [this](const QString& reason) {
        showMessage(this, text(kConfirmCaption), text(kRefusedText) + "\n" + reason);
    });

    mGroup = new QGroupBox(this);
    // Object names are numeric control ids, which test::byControlId looks up.
    mGroup->setObjectName("1001");
    auto* grid = new QGridLayout(mGroup);
    // Creates a captioned label in column 0 of the given row.
    auto label = [&](int id, int row) {
        auto* l = new QLabel;
        setTextId(l, id);
        grid->addWidget(l, row, 0);
        return l;
    };
    label(1124, 0);
    auto* libRow = new QHBoxLayout;
    mLibList = new QComboBox;
    mLibList->setObjectName("1069");
    mLibButton = new QPushButton("...");
    mLibButton->setObjectName("1050");
    mLibButton->setFixedWidth(32);
    mLibButton->setAutoDefault(false); // Enter does not open the library
    libRow->addWidget(mLibList);
    libRow->addWidget(mLibButton);
    grid->addLayout(libRow, 0, 1);
    // Rows 1–4 hold read-only fields with ids 1002–1005. fillLibrary writes width, height, spacing
    // and half spacing into them, and accept parses them back into Settings, so their values can
    // only come from the library entry.
    for (int i = 0; i < 4; ++i) {
        label(1038 + i, 1 + i);
        mFields[i] = new QLineEdit;
        mFields[i]->setObjectName(QString::number(1002 + i));
        mFields[i]->setReadOnly(true);
        grid->addWidget(mFields[i], 1 + i, 1);
    }
    label(1042, 5);
    mSizeList = new QComboBox;
    mSizeList->setObjectName("1125");
    grid->addWidget(mSizeList, 5, 1);
    mInward = new QCheckBox;
    mInward->setObjectName("1007");
    setTextId(mInward, 1007);
    grid->addWidget(mInward, 6, 0, 1, 2);
    mOthers = new QCheckBox;
    mOthers->setObjectName("1010");
    setTextId(mOthers, 1010);
    grid->addWidget(mOthers, 7, 0, 1, 2);
    // Hidden, but still used: chooseOthers fills the number and half flag, and accept reads them
    // into Settings.
    mSizeNumber = new QLineEdit;
    mSizeNumber->setObjectName("1006");
    mSizeNumber->hide();
    mHalf = new QCheckBox;
    mHalf->setObjectName("1008");
    setTextId(mHalf, 1008);
    mHalf->hide();
    grid->addWidget(mSizeNumber, 8, 0);
    grid->addWidget(mHalf, 8, 1);

    mSideButtons = new QWidget(this);
    auto* side = new QVBoxLayout(mSideButtons);
    auto* restore = new QPushButton;
    restore->setObjectName("1011");
    setTextId(restore, 1011);
    auto* merge = new QPushButton;
    merge->setObjectName("1046");
    // Text 1046 captions another dialog's "..." button; 1009 is this caption.
    setTextId(merge, 1009);
    auto* ok = new QPushButton;
    ok->setObjectName("1");
    setTextId(ok, 1);
    auto* cancel = new QPushButton;
    cancel->setObjectName("2");
    setTextId(cancel, 2);
    // With autoDefault off on all four, none of them becomes a default button that Enter would
    // press.
    for (QPushButton* b : {restore, merge, ok, cancel}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();

    // i is captured by value, so each picture button calls setTool with its own index.
    for (int i = 0; i < 3; ++i) {
        auto* b = new CPicButton(this);
        b->setObjectName(kToolNames[i]);
        b->setImageIds(kToolImages[i], -1);
        b->setToolTipText(text(kToolTips[i]));
        connect(b, &CPicButton::notify, this, [this, i](CPicButton*) { setTool(i); });
        mTools[size_t(i)] = b;
    }
    mPaletteBar = new PaletteBar([this](int k) { paletteClicked(k); }, this);

    // mFilling is set while fillLibrary and fillSizes rebuild the lists. Without it, their clear,
    // addItem and setCurrentIndex calls would emit this signal, overwrite the chosen entry and
    // size, and call fillLibrary again from inside itself. A user choice of entry resets the size
    // to the first one and refills everything.
    connect(mLibList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (mFilling || index < 0)
            return;
        mSession.library.chosenEntry = index;
        mSession.library.chosenSize = 0;
        fillLibrary();
    });
    connect(mSizeList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!mFilling && index >= 0)
            mSession.library.chosenSize = index;
    });
    // The library dialog edits mSession.library directly. The lists are refilled only when it
    // returns Accepted.
    connect(mLibButton, &QPushButton::clicked, this, [this] {
        CMarkSizeLibDlg dlg(mSession.library, mSizeLibPath, mTexts, this);
        if (runDialog(dlg) == QDialog::Accepted)
            fillLibrary();
    });
    // clicked, unlike toggled, is not emitted by setChecked, so chooseOthers can set the box
    // without calling itself.
    connect(mOthers, &QCheckBox::clicked, this, &CSizeMarkDlg::chooseOthers);
    connect(restore, &QPushButton::clicked, this, &CSizeMarkDlg::restoreSource);
    connect(merge, &QPushButton::clicked, this, &CSizeMarkDlg::mergeLines);
    connect(ok, &QPushButton::clicked, this, &CSizeMarkDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSizeMarkDlg::reject);

    applyTexts(this, kDialogId, [this](int id) { return text(id); });
    fillLibrary();
    // Keys reach the editor before the control that has the focus.
    installEventFilter(this);
    // Covers every child that exists at this point, which is all the controls created above.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Gives a normal-state size to fall back to before maximising.
    resize(1200, 800);
    setWindowState(Qt::WindowMaximized);
    // Called last because it touches mGroup, mTools and mView, and may call updateMarkSource. The
    // tool of the previous opening is restored from the session.
    setTool(mSession.tool);
}

QString CSizeMarkDlg::text(int id) const {
    return QString::fromStdString(mTexts.text(id));
}

// Adds the default entry if the library is empty, so entry() has something to return. chosenEntry
// is rewritten from entryIndex() before it is shown, and fields are formatted with two decimals (a
// width of 3 shows as "3.00"). The size list is rebuilt last, for the entry now chosen.
void CSizeMarkDlg::fillLibrary() {
    SizeLibrary& lib = mSession.library;
    if (lib.entries.empty())
        lib.entries.push_back(SizeLibrary::defaultEntry());
    mFilling = true;
    mLibList->clear();
    for (const SizeLibEntry& e : lib.entries)
        mLibList->addItem(QString::fromStdString(e.name));
    lib.chosenEntry = int32_t(lib.entryIndex());
    mLibList->setCurrentIndex(lib.chosenEntry);
    const SizeLibEntry& e = lib.entry();
    const double values[4] = {e.width, e.height, e.spacing, e.halfSpacing};
    for (int i = 0; i < 4; ++i)
        mFields[i]->setText(QString::asprintf("%.2f", values[i]));
    mInward->setChecked(e.inward != 0);
    mFilling = false;
    fillSizes();
}

// Items read "size#pattern". A size with no pattern at its index shows as, for example, "M#".
void CSizeMarkDlg::fillSizes() {
    SizeLibrary& lib = mSession.library;
    mFilling = true;
    mSizeList->clear();
    const SizeLibEntry& e = lib.entry();
    for (size_t i = 0; i < e.sizes.size(); ++i)
        mSizeList->addItem(QString::fromStdString(e.sizes[i] + "#" +
                                                  (i < e.patterns.size() ? e.patterns[i] : "")));
    lib.chosenSize = int32_t(lib.sizeIndex());
    mSizeList->setCurrentIndex(lib.chosenSize);
    mFilling = false;
}

// Works on a copy of the entry, so the check box reaches the view's mark source without changing
// the library before OK. The pattern is the one at the chosen size's index, or empty when there is
// none.
void CSizeMarkDlg::updateMarkSource() {
    const SizeLibrary& lib = mSession.library;
    SizeLibEntry entry = lib.entry();
    // The marks point the way the check box says, as the operator sees it.
    entry.inward = mInward->isChecked() ? 1 : 0;
    size_t k = lib.sizeIndex();
    std::string pattern = k < entry.patterns.size() ? entry.patterns[k] : std::string();
    mEditor.view().setMarkSource(&ToothCodeLibrary::process(), toothParams(entry, pattern));
}

// An out-of-range tool falls back to 0. The library group is shown only for tool 2, and only then
// is the mark source refreshed. The choice is stored in the session, where the constructor picks
// it up.
void CSizeMarkDlg::setTool(int tool) {
    if (tool < 0 || tool > 2)
        tool = 0;
    mTool = tool;
    mSession.tool = tool;
    static constexpr SizeMarkView::Mode modes[3] = {
        SizeMarkView::Mode::Select, SizeMarkView::Mode::Node, SizeMarkView::Mode::SizeMark};
    mEditor.view().setMode(modes[tool]);
    for (int i = 0; i < 3; ++i) {
        mTools[size_t(i)]->setSelected(i == tool);
        mTools[size_t(i)]->update();
    }
    mGroup->setVisible(tool == 2);
    if (tool == 2)
        updateMarkSource();
    mView->update();
}

void CSizeMarkDlg::paletteClicked(int k) {
    // Recolouring happens only with the select tool, a valid swatch and at least one selected
    // contour. Anything else is ignored silently.
    if (mTool != 0 || k < 0 || k >= 20 || mEditor.view().selection().empty())
        return;
    mEditor.view().recolour(kPalette[size_t(k)]);
    mView->update();
}

// Both actions run only after a Yes. They act on the editor, then repaint the pane.
void CSizeMarkDlg::restoreSource() {
    if (!ask(this, text(kConfirmCaption), text(kRestoreQuestion)))
        return;
    mEditor.restoreSource();
    mView->update();
}

void CSizeMarkDlg::mergeLines() {
    if (!ask(this, text(kConfirmCaption), text(kMergeQuestion)))
        return;
    mEditor.view().mergeConnected();
    mView->update();
}

// A cancelled choice and an empty one both leave no other sizes and an unchecked box. Otherwise
// the current piece's size text is parsed into the hidden number and half fields. When it holds no
// number, the number field keeps its previous text.
void CSizeMarkDlg::chooseOthers() {
    std::optional<std::vector<size_t>> chosen = chooseOtherSizes(mDrawing, mTexts, mPiece, this);
    if (chosen)
        mSession.otherSizes = *chosen;
    else
        mSession.otherSizes.clear();
    bool any = !mSession.otherSizes.empty();
    mOthers->setChecked(any);
    if (!any)
        return;
    SizeNumber n = sizeNumberOf(narrowToUtf8(mDrawing.counts[mPiece].sizeText()));
    mHalf->setChecked(n.half);
    if (n.number)
        mSizeNumber->setText(QString::number(*n.number));
}

// The pattern check comes first. If any chosen other size has no pattern in the library, the
// dialog stays open and the message names the first such size, before anything is written. After
// that: library entry, settings, the piece's result, transfer to the other sizes, then saving the
// library file.
void CSizeMarkDlg::accept() {
    SizeLibrary& lib = mSession.library;
    bool others = mOthers->isChecked();
    if (others) {
        std::vector<size_t> missing = mEditor.sizesWithoutPattern(lib, mSession.otherSizes);
        if (!missing.empty()) {
            showMessage(this, text(kConfirmCaption),
                        text(kMissingPattern) +
                            QString::fromStdString(
                                narrowToUtf8(mDrawing.counts[missing.front()].sizeText())));
            return;
        }
    }
    lib.entry().inward = mInward->isChecked() ? 1 : 0;
    // currentIndex is −1 for an empty size list, so it is clamped to 0.
    lib.chosenSize = std::max(0, mSizeList->currentIndex());
    mSettings.mark_width = decimalValue(mFields[0]->text().toStdString());
    mSettings.mark_height = decimalValue(mFields[1]->text().toStdString());
    mSettings.mark_dis = decimalValue(mFields[2]->text().toStdString());
    mSettings.mark_hdis = decimalValue(mFields[3]->text().toStdString());
    // An empty number field leaves mark_val unchanged.
    if (!mSizeNumber->text().isEmpty())
        mSettings.mark_val = mSizeNumber->text().toInt();
    mSettings.mark_half = mHalf->isChecked() ? 1 : 0;
    mSettings.mark_inner = lib.entry().inward;

    mEditor.storeResult();
    if (others)
        mEditor.transferMarks(lib, mSession.otherSizes, ToothCodeLibrary::process());
    // The piece keeps its marks even when the library cannot be saved.
    const QString problem = saveSizeLibrary(lib, mSizeLibPath, mTexts);
    if (!problem.isEmpty())
        showMessage(this, text(kConfirmCaption), problem);
    QDialog::accept();
}

// For a 1200 × 800 window: the pane is 915 × 766 at (2, 2), the column starts at x = 923, the side
// buttons run from y = 340 with height 420, and the palette sits at y = 773. The tool buttons are
// at x = 884, 846 and 808, so tool 0 is rightmost along the pane's bottom edge. The minimums 50
// and 60 keep widgets from collapsing in tiny windows.
void CSizeMarkDlg::resizeEvent(QResizeEvent*) {
    int w = width(), h = height();
    int viewW = std::max(50, w - kGroupWidth - 15);
    mView->setGeometry(2, 2, viewW, std::max(50, h - 34));
    int groupX = w - kGroupWidth - 7;
    mGroup->setGeometry(groupX, 2, kGroupWidth, 330);
    mSideButtons->setGeometry(groupX, 340, kGroupWidth, std::max(60, h - 380));
    mPaletteBar->move(0, h - 27);
    const int lefts[3] = {viewW - 31, viewW - 69, viewW - 107};
    for (int i = 0; i < 3; ++i)
        mTools[size_t(i)]->setGeometry(lefts[i], h - 32, 31, 31);

    // Any later change of the window size maximises the dialog again (after
    // this event: the window system is still applying the new size).
    if (!isVisible())
        return;
    // The first resize after showing is the dialog's own initial layout. It only sets the flag.
    if (!mLaidOut) {
        mLaidOut = true;
        return;
    }
    // Queued so the state change runs after the window system has finished applying the size.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(windowState() | Qt::WindowMaximized); },
            Qt::QueuedConnection);
}

// The filter sees key events on the dialog and every child, and returning true keeps the key from
// the focused control. R rotates only with the select tool and no modifiers, using the pointer's x
// in pane coordinates. Ctrl+Z undoes with any tool. Delete acts on release, ignores auto-repeat,
// and deletes nodes in node mode or contours in select mode. In size-mark mode it is swallowed
// without deleting anything.
bool CSizeMarkDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool press = event->type() == QEvent::KeyPress;
    SizeMarkView& view = mEditor.view();
    if (press && key->key() == Qt::Key_R && mTool == 0 && !key->modifiers()) {
        view.rotate(mView->mapFromGlobal(QCursor::pos()).x());
        mView->update();
        return true;
    }
    if (press && key->key() == Qt::Key_Z && (key->modifiers() & Qt::ControlModifier)) {
        view.undo();
        mView->update();
        return true;
    }
    if (!press && key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
        if (mTool == 1)
            view.deleteSelectedNodes();
        else if (mTool == 0)
            view.deleteSelectedContours();
        mView->update();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace plaquet
