// Size tooth library dialog: lists, in-place edits, menu commands, OK and Cancel.
#include "sizemarks/ui/CMarkSizeLibDlg.h"

#include "platform/qt/TextIds.h"
#include "settings/LanguageTable.h"
#include "settings/MessageTexts.h"
#include "settings/SettingsKeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace plaquet {

namespace {
constexpr int kDialogId = 158;
constexpr int kNumberColumnText = 100053;
constexpr int kNameColumnText = 100054;
constexpr int kSizeColumnText = 100055;
constexpr int kPatternColumnText = 100056;

// Two decimals for the dimension fields; for example, 3.5 shows as "3.50".
QString number(double v) {
    return QString::asprintf("%.2f", v);
}

// No Qt selection is used: `paintRows` colours the chosen row instead. Cells open for editing on a
// double-click, and the context menu comes through `customContextMenuRequested`.
QTableWidget* makeList(int id) {
    auto* list = new QTableWidget;
    list->setObjectName(QString::number(id));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::DoubleClicked);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

// Every cell is enabled but only editable ones may be typed into, so the 1-based row-number column
// stays read-only.
QTableWidgetItem* cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (editable)
        f |= Qt::ItemIsEditable;
    item->setFlags(f);
    return item;
}

} // namespace

// An empty text means the save succeeded. On failure, the "not read" text is chosen when `path`
// equals `library.unreadPath`, otherwise "not written"; either is followed by a newline and the
// path.
QString saveSizeLibrary(const SizeLibrary& library, const std::string& path,
                        const LanguageTable& texts) {
    if (library.save(path))
        return {};
    const int id = path == library.unreadPath ? textid::kSizeLibraryNotRead : textid::kProjectNotWritten;
    return QString::fromStdString(texts.text(id)) + "\n" + QString::fromStdString(path);
}

// By default a modal information box. Being a replaceable static, it can be swapped so no box
// appears.
std::function<void(QWidget*, const QString&, const QString&)> CMarkSizeLibDlg::showMessage =
    [](QWidget* parent, const QString& caption, const QString& message) {
        QMessageBox::information(parent, caption, message);
    };

// `mSaved` is copied in the initialiser list, before the body may add a default entry, so Cancel
// restores the library exactly as it was passed in.
CMarkSizeLibDlg::CMarkSizeLibDlg(SizeLibrary& library, std::string path,
                                 const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mLibrary(library), mSaved(library), mPath(std::move(path)),
      mTexts(texts) {
    setObjectName(QString::number(kDialogId));
    // An empty library gets one default entry so that `entry()` and `entries[mShown]` always have
    // something to refer to.
    if (mLibrary.entries.empty())
        mLibrary.entries.push_back(SizeLibrary::defaultEntry());
    // Writes back the index `entryIndex()` resolves, so `chosenEntry` matches the row that
    // `fillEntries` paints.
    mLibrary.chosenEntry = static_cast<int32_t>(mLibrary.entryIndex());

    auto* grid = new QGridLayout(this);
    mInward = new QCheckBox;
    mInward->setObjectName("1115");
    setTextId(mInward, 1007);
    grid->addWidget(mInward, 0, 0, 1, 2);
    // Places a label in column 0 and a line edit in column 1 of the given row, and returns the
    // edit.
    auto field = [&](int row, int labelId, int textId, int editId) {
        auto* l = new QLabel;
        l->setObjectName(QString::number(labelId));
        setTextId(l, textId);
        auto* e = new QLineEdit;
        e->setObjectName(QString::number(editId));
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    mWidth = field(1, 1126, 1038, 1116);
    mHeight = field(2, 1127, 1039, 1117);
    mSpacing = field(3, 1128, 1040, 1118);
    mHalfSpacing = field(4, 1129, 1041, 1119);

    auto* lists = new QHBoxLayout;
    mEntries = makeList(1120);
    mSizes = makeList(1121);
    lists->addWidget(mEntries);
    lists->addWidget(mSizes);
    grid->addLayout(lists, 5, 0, 1, 2);
    mEntries->setColumnCount(2);
    mSizes->setColumnCount(3);
    auto header = [&](int id) { return QString::fromStdString(texts.text(id)); };
    mEntries->setHorizontalHeaderLabels({header(kNumberColumnText), header(kNameColumnText)});
    mSizes->setHorizontalHeaderLabels(
        {header(kNumberColumnText), header(kSizeColumnText), header(kPatternColumnText)});
    // Number columns 80 pixels wide; the other columns share the rest equally.
    for (QTableWidget* list : {mEntries, mSizes}) {
        list->horizontalHeader()->setStretchLastSection(false);
        list->setColumnWidth(0, 80);
        for (int c = 1; c < list->columnCount(); ++c)
            list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    }

    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    grid->addWidget(buttons, 6, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMarkSizeLibDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMarkSizeLibDlg::reject);

    // `itemChanged` also fires when the code itself sets cell text or colours, which is why
    // `cellEdited` checks `mFilling`.
    connect(mEntries, &QTableWidget::cellClicked, this, [this](int row, int) { chooseEntry(row); });
    connect(mSizes, &QTableWidget::cellClicked, this, [this](int row, int) { chooseSize(row); });
    connect(mEntries, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { cellEdited(mEntries, item); });
    connect(mSizes, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { cellEdited(mSizes, item); });
    connect(mEntries, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu(mEntries, at); });
    connect(mSizes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { contextMenu(mSizes, at); });

    applyTexts(this, kDialogId, [&texts](int id) { return QString::fromStdString(texts.text(id)); });
    fillEntries();
    fillSizes();
    showFields();
    resize(620, 480);
}

// `mFilling` is raised so that the `setItem` calls are not taken as user edits. Row numbers are
// shown 1-based.
void CMarkSizeLibDlg::fillEntries() {
    mFilling = true;
    mEntries->setRowCount(static_cast<int>(mLibrary.entries.size()));
    for (size_t i = 0; i < mLibrary.entries.size(); ++i) {
        mEntries->setItem(int(i), 0, cell(QString::number(i + 1), false));
        mEntries->setItem(int(i), 1,
                          cell(QString::fromStdString(mLibrary.entries[i].name), true));
    }
    mFilling = false;
    paintRows(mEntries, int(mLibrary.entryIndex()));
}

// A size with no pattern stored at its index gets an empty pattern cell.
void CMarkSizeLibDlg::fillSizes() {
    mFilling = true;
    const SizeLibEntry& e = mLibrary.entry();
    mSizes->setRowCount(static_cast<int>(e.sizes.size()));
    for (size_t i = 0; i < e.sizes.size(); ++i) {
        mSizes->setItem(int(i), 0, cell(QString::number(i + 1), false));
        mSizes->setItem(int(i), 1, cell(QString::fromStdString(e.sizes[i]), true));
        mSizes->setItem(int(i), 2,
                        cell(QString::fromStdString(i < e.patterns.size() ? e.patterns[i] : ""),
                             true));
    }
    mFilling = false;
    paintRows(mSizes, int(mLibrary.sizeIndex()));
}

// The chosen row is drawn white on blue, the others black on white. Changing colours emits
// `itemChanged`, hence the guard. A `chosen` of -1 paints every row plain.
void CMarkSizeLibDlg::paintRows(QTableWidget* list, int chosen) {
    mFilling = true;
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            if (QTableWidgetItem* item = list->item(r, c)) {
                item->setBackground(r == chosen ? QColor(0, 0, 255) : QColor(Qt::white));
                item->setForeground(r == chosen ? QColor(Qt::white) : QColor(Qt::black));
            }
    mFilling = false;
}

// `mShown` remembers which entry the fields hold, so `storeFields` writes back to that entry even
// after `chosenEntry` has moved.
void CMarkSizeLibDlg::showFields() {
    mShown = mLibrary.entryIndex();
    const SizeLibEntry& e = mLibrary.entries[mShown];
    mInward->setChecked(e.inward != 0);
    mWidth->setText(number(e.width));
    mHeight->setText(number(e.height));
    mSpacing->setText(number(e.spacing));
    mHalfSpacing->setText(number(e.halfSpacing));
}

// If the entries have shrunk below `mShown`, nothing is stored.
void CMarkSizeLibDlg::storeFields() {
    if (mShown >= mLibrary.entries.size())
        return;
    SizeLibEntry& e = mLibrary.entries[mShown];
    e.inward = mInward->isChecked() ? 1 : 0;
    e.width = decimalValue(mWidth->text().toStdString());
    e.height = decimalValue(mHeight->text().toStdString());
    e.spacing = decimalValue(mSpacing->text().toStdString());
    e.halfSpacing = decimalValue(mHalfSpacing->text().toStdString());
}

// The fields must be stored before `chosenEntry` changes. Otherwise the typed values would land on
// the newly chosen entry. The size choice restarts at the first size.
void CMarkSizeLibDlg::chooseEntry(int row) {
    if (row < 0 || row >= int(mLibrary.entries.size()))
        return;
    storeFields(); // what the operator typed stays with the entry it was typed for
    mLibrary.chosenEntry = row;
    mLibrary.chosenSize = 0;
    showFields();
    paintRows(mEntries, row);
    fillSizes();
}

// Only the size index and the row colours change; the fields belong to the entry, not the size.
void CMarkSizeLibDlg::chooseSize(int row) {
    if (row < 0 || row >= mSizes->rowCount())
        return;
    mLibrary.chosenSize = row;
    paintRows(mSizes, row);
}

// The library decides whether the text is accepted. Its answer is not needed, because the cell is
// rewritten from the stored value either way. An edit to the entry list's number column is never
// passed on.
void CMarkSizeLibDlg::cellEdited(QTableWidget* list, QTableWidgetItem* item) {
    if (mFilling)
        return;
    int row = item->row();
    std::string text = item->text().toStdString();
    bool taken = false;
    if (list == mEntries)
        taken = item->column() == 1 && mLibrary.renameEntry(size_t(row), text);
    else if (item->column() == 1)
        taken = mLibrary.setSizeText(mLibrary.entryIndex(), size_t(row), text);
    else if (item->column() == 2)
        taken = mLibrary.setPattern(mLibrary.entryIndex(), size_t(row), text);
    (void)taken;
    // Show what is stored: the trimmed or upper-case text, or the old one.
    mFilling = true;
    if (list == mEntries)
        item->setText(QString::fromStdString(mLibrary.entries[size_t(row)].name));
    else if (item->column() == 1)
        item->setText(QString::fromStdString(mLibrary.entry().sizes[size_t(row)]));
    else
        item->setText(QString::fromStdString(mLibrary.entry().patterns[size_t(row)]));
    mFilling = false;
}

void CMarkSizeLibDlg::addEntry() {
    mLibrary.addEntry();
    fillEntries();
}

// Fields are stored before removal so typed values are not lost. If the library refuses the
// removal, nothing is redrawn. Otherwise the fields and both lists are rebuilt from the resulting
// choice.
void CMarkSizeLibDlg::deleteEntry(int row) {
    if (row < 0)
        return;
    storeFields();
    if (!mLibrary.removeEntry(size_t(row)))
        return;
    showFields();
    fillEntries();
    fillSizes();
}

void CMarkSizeLibDlg::addSize() {
    mLibrary.addSize(mLibrary.entryIndex());
    fillSizes();
}

// A refused or out-of-range removal returns without redrawing; after a removal both lists are
// refilled.
void CMarkSizeLibDlg::deleteSize(int row) {
    if (row < 0 || !mLibrary.removeSize(mLibrary.entryIndex(), size_t(row)))
        return;
    fillEntries();
    fillSizes();
}

void CMarkSizeLibDlg::contextMenu(QTableWidget* list, const QPoint& at) {
    // `rowAt` gives -1 below the last row. Add still works there, while the delete commands ignore
    // a negative row.
    int row = list->rowAt(at.y());
    QMenu menu(this);
    QAction* add = menu.addAction(QString::fromStdString(mTexts.text(kAddText)));
    QAction* del = menu.addAction(QString::fromStdString(mTexts.text(kDeleteText)));
    // Blocks until the menu closes. Dismissing it returns null, which matches neither action.
    QAction* chosen = menu.exec(list->viewport()->mapToGlobal(at));
    if (chosen == add)
        list == mEntries ? addEntry() : addSize();
    else if (chosen == del)
        list == mEntries ? deleteEntry(row) : deleteSize(row);
}

// The fields are stored first so the last typed values are saved. The dialog closes even when
// saving fails, after the note has been shown.
void CMarkSizeLibDlg::accept() {
    storeFields();
    const QString problem = saveSizeLibrary(mLibrary, mPath, mTexts);
    if (!problem.isEmpty())
        showMessage(this, QString::fromStdString(mTexts.text(textid::kNotice)), problem);
    QDialog::accept();
}

void CMarkSizeLibDlg::reject() {
    // The whole library is reassigned from the copy, undoing every edit made in place through the
    // reference, including added or removed entries.
    mLibrary = mSaved;
    QDialog::reject();
}

} // namespace plaquet
