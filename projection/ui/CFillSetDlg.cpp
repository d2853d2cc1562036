// Fill settings dialog: two lists over the fill tables and their commands.
#include "projection/ui/CFillSetDlg.h"

#include "platform/qt/TextIds.h"
#include "projection/ui/CPrjColorSetDlg.h"
#include "projection/ui/ColourSwatch.h"
#include "projection/ui/ProjectorPainter.h"
#include "settings/LanguageTable.h"
#include "settings/MessageTexts.h"
#include "settings/RecentFolders.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTableWidget>

namespace plaquet {

// Edits a FillColors in place through two lists: the size table, which can be added to, edited,
// deleted, imported and exported, and the name table, where only the check boxes change. Each list
// shows its table in reverse order, so list row r is table index size-1-r. readChecks copies the
// check boxes back into the enabled flags before any step that rebuilds the lists or writes the
// table; without it, check changes would be lost. The constructor keeps snapshots so that reject
// can restore them, while accept writes the flags and mode and then saves.
std::function<std::string(QWidget*, bool, const QString&)> CFillSetDlg::chooseFile =
    [](QWidget* parent, bool save, const QString& filter) {
        // Fill files are kept apart from the program folder: the dialog starts
        // where the last one was chosen, else in the user's home.
        static RecentFolders thisRun;
        // With no shared RecentFolders set, a function-local one is used instead, so remembered
        // folders then last only for this run of the program.
        RecentFolders& folders = CFillSetDlg::folders ? *CFillSetDlg::folders : thisRun;
        const QString start = QString::fromStdString(folders.startFolder(FileKind::FillSettings));
        const QString path = save ? QFileDialog::getSaveFileName(parent, QString(), start, filter)
                                  : QFileDialog::getOpenFileName(parent, QString(), start, filter);
        // A cancelled dialog gives an empty path, which is returned as it is and not remembered.
        if (!path.isEmpty())
            folders.remember(FileKind::FillSettings, path.toStdString());
        return path.toStdString();
    };
RecentFolders* CFillSetDlg::folders = nullptr;
// Returns true only when the entry dialog closes with OK, and replacing this function lets the
// modal loop be skipped.
std::function<bool(CPrjColorSetDlg&)> CFillSetDlg::runEntry = [](CPrjColorSetDlg& dlg) {
    return dlg.exec() == QDialog::Accepted;
};
std::function<void(QWidget*, const QString&)> CFillSetDlg::showMessage = [](QWidget* parent,
                                                                           const QString& text) {
    QMessageBox::information(parent, QString(), text);
};

namespace {

// There are three columns: a check box, a colour cell and the entry's key. Rows are selected whole
// and cells can't be edited in place, so the check box is the only item the user changes directly.
QTableWidget* makeList(const char* id) {
    auto* list = new QTableWidget(0, 3);
    list->setObjectName(id);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->setShowGrid(true);
    list->setMinimumSize(360, 260);
    return list;
}

/// Rows from the table's last entry to its first.
void fillList(QTableWidget* list, const std::vector<FillEntry>& entries) {
    // Every item is replaced, so check states not yet read back with readChecks are discarded.
    // Example: with three entries, row 0 shows entries[2] and row 2 shows entries[0].
    list->setRowCount(int(entries.size()));
    for (int row = 0; row < int(entries.size()); ++row) {
        const FillEntry& e = entries[entries.size() - 1 - row];
        auto* check = new QTableWidgetItem;
        // The check item can be checked and selected but has no editable text.
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(e.enabled ? Qt::Checked : Qt::Unchecked);
        list->setItem(row, 0, check);
        auto* colour = new QTableWidgetItem;
        colour->setBackground(qColorFromRgb(e.color));
        list->setItem(row, 1, colour);
        list->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(e.key)));
    }
}

// This is the inverse of fillList's row mapping. The loop stops at the shorter of the row count
// and the table size, so a list and a table of different lengths can't be read past their ends.
void readChecks(const QTableWidget* list, std::vector<FillEntry>& entries) {
    for (int row = 0; row < list->rowCount() && row < int(entries.size()); ++row)
        entries[entries.size() - 1 - row].enabled = list->item(row, 0)->checkState() == Qt::Checked ? 1 : 0;
}

} // namespace

CFillSetDlg::CFillSetDlg(FillColors& fill, std::string path, const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mFill(fill), mPath(std::move(path)), mTexts(texts) {
    // Snapshots for reject: the whole size table, but only the enabled flags of the name table,
    // since this dialog changes nothing else there.
    mSizesAtOpen = fill.sizes;
    for (const FillEntry& e : fill.names)
        mNameFlagsAtOpen.push_back(e.enabled);

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel;
    setTextId(label, 1079);
    grid->addWidget(label, 0, 0);
    mBySize = new QRadioButton;
    setTextId(mBySize, 1054);
    mByName = new QRadioButton;
    setTextId(mByName, 1055);
    grid->addWidget(mBySize, 0, 1);
    grid->addWidget(mByName, 0, 2);

    mSizeList = makeList("1012");
    mNameList = makeList("1056");
    auto* stack = new QStackedLayout;
    stack->addWidget(mSizeList);
    stack->addWidget(mNameList);
    grid->addLayout(stack, 1, 0, 1, 3);

    auto* side = new QVBoxLayout;
    const int ids[5] = {1048, 1049, 1050, 1051, 1052};
    for (int i = 0; i < 5; ++i) {
        mButtons[i] = new QPushButton;
        setTextId(mButtons[i], ids[i]);
        side->addWidget(mButtons[i]);
    }
    side->addStretch();
    grid->addLayout(side, 1, 3);
    connect(mButtons[0], &QPushButton::clicked, this, &CFillSetDlg::addEntry);
    connect(mButtons[1], &QPushButton::clicked, this, &CFillSetDlg::editEntry);
    connect(mButtons[2], &QPushButton::clicked, this, &CFillSetDlg::deleteEntry);
    connect(mButtons[3], &QPushButton::clicked, this, &CFillSetDlg::importFile);
    connect(mButtons[4], &QPushButton::clicked, this, &CFillSetDlg::exportFile);
    // Only the size list opens the entry dialog on a double click; name entries change only
    // through their check boxes.
    connect(mSizeList, &QTableWidget::cellDoubleClicked, this, [this](int, int) { editEntry(); });
    // One handler is enough: the radio buttons are exclusive, so turning mByName on fires this
    // with false.
    connect(mBySize, &QRadioButton::toggled, this, [this](bool on) { showMode(on ? 0 : 1); });

    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    grid->addWidget(buttons, 2, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFillSetDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFillSetDlg::reject);
    applyTexts(this, 150, [&texts](int id) { return QString::fromStdString(texts.text(id)); });

    const QString headers[2][3] = {{text(100030), text(100031), text(100032)},
                                   {text(100030), text(100031), text(100033)}};
    QTableWidget* lists[2] = {mSizeList, mNameList};
    for (int i = 0; i < 2; ++i) {
        lists[i]->setHorizontalHeaderLabels({headers[i][0], headers[i][1], headers[i][2]});
        lists[i]->setColumnWidth(0, 100);
        // Column 1 takes half the width left after the 100-pixel check column, but no less than
        // 40. For example, a 400-pixel viewport gives (400-100)/2 = 150, and column 2 then
        // stretches over the rest.
        const int half = std::max(40, (lists[i]->viewport()->width() - 100) / 2);
        lists[i]->setColumnWidth(1, half);
        lists[i]->horizontalHeader()->setStretchLastSection(true);
    }
    fillLists();
    // showMode sets the radio buttons from the stored mode and hides the other list.
    showMode(mFill.mode);
    // Kept so that editZoneColors can add a row to this grid later; that call therefore has to
    // come after construction.
    mGrid = grid;
}

// The copy in mZonesAtOpen serves both reject, which restores it, and accept, which saves only
// when the colours differ from it.
void CFillSetDlg::editZoneColors(ZoneColors& colours, std::string path) {
    mZones = &colours;
    mZonesAtOpen = colours;
    mZonePath = std::move(path);
    auto* box = new QGroupBox(text(1261), this);
    box->setObjectName(QStringLiteral("zoneColours"));
    auto* row = new QHBoxLayout(box);
    const int labels[1 + kZoneKindCount] = {1260, 1253, 1254, 1255, 1256};
    // Index 0 is the hide's colour and 1 to kZoneKindCount are the zone kinds, the same order as
    // labels and mZoneSwatches.
    for (int i = 0; i <= kZoneKindCount; ++i) {
        row->addWidget(new QLabel(text(labels[i]), box));
        auto* swatch = new ColourSwatch(box);
        swatch->setObjectName(QStringLiteral("zoneColour%1").arg(i));
        swatch->setColour(i == 0 ? colours.hide : colours.zone[size_t(i - 1)]);
        // Each swatch change is written straight into the caller's ZoneColors; only reject undoes
        // it.
        connect(swatch, &ColourSwatch::colourChanged, this, [this, i](uint32_t rgb) {
            if (i == 0)
                mZones->hide = rgb;
            else
                mZones->zone[size_t(i - 1)] = rgb;
        });
        row->addWidget(swatch);
        mZoneSwatches[i] = swatch;
    }
    // Above the OK and Cancel buttons.
    mGrid->addWidget(box, 3, 0, 1, 4);
    // The OK/Cancel box moves from row 2 to row 4, so the zone box in row 3 sits above it.
    if (QLayoutItem* buttons = mGrid->itemAtPosition(2, 0)) {
        QWidget* w = buttons->widget();
        mGrid->removeWidget(w);
        mGrid->addWidget(w, 4, 0, 1, 4);
    }
}

QString CFillSetDlg::text(int id) const {
    return QString::fromStdString(mTexts.text(id));
}

QString CFillSetDlg::fileFilter() const {
    return text(textid::kFilterFillSettings) + QStringLiteral(" (*.ficfg)");
}

void CFillSetDlg::fillLists() {
    fillList(mSizeList, mFill.sizes);
    fillList(mNameList, mFill.names);
}

void CFillSetDlg::showMode(int mode) {
    // Any mode other than kByName, an unknown value included, shows the size view.
    const bool bySize = mode != FillColors::kByName; // as the fill reads it
    mBySize->setChecked(bySize);
    mByName->setChecked(!bySize);
    mSizeList->setVisible(bySize);
    mNameList->setVisible(!bySize);
    // The five side buttons act only on the size table, so they are hidden in name mode.
    for (QPushButton* b : mButtons)
        b->setVisible(bySize);
}

// The topmost selected row maps to the highest table index. For example, with 5 entries and rows 1
// and 3 selected, first is 1 and the result is 5-1-1 = 3.
int CFillSetDlg::selectedSize() const {
    const auto rows = mSizeList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    int first = rows.front().row();
    for (const auto& r : rows)
        first = std::min(first, r.row());
    return int(mFill.sizes.size()) - 1 - first;
}

void CFillSetDlg::addEntry() {
    // Check edits are read first, because fillLists below rebuilds the list from the table.
    readChecks(mSizeList, mFill.sizes);
    CPrjColorSetDlg dlg(mFill.sizes, mTexts, this);
    // Add mode starts with an empty key, colour 0 and disabled; the key can be typed and is
    // checked for duplicates on OK.
    dlg.setEntry(FillEntry{0, 0, {}}, false);
    if (!runEntry(dlg))
        return;
    // Where addSize puts the entry is up to FillColors; the lists are rebuilt from the table
    // either way.
    mFill.addSize(dlg.entry());
    fillLists();
}

void CFillSetDlg::editEntry() {
    const int i = selectedSize();
    if (i < 0) {
        showMessage(this, text(100034));
        return;
    }
    readChecks(mSizeList, mFill.sizes);
    CPrjColorSetDlg dlg(mFill.sizes, mTexts, this);
    // Edit mode keeps the key read-only, so only the enabled flag and the colour are copied back
    // below.
    dlg.setEntry(mFill.sizes[i], true);
    if (!runEntry(dlg))
        return;
    mFill.sizes[i].enabled = dlg.entry().enabled;
    mFill.sizes[i].color = dlg.entry().color;
    fillLists();
}

void CFillSetDlg::deleteEntry() {
    const int i = selectedSize();
    if (i < 0) {
        showMessage(this, text(100034));
        return;
    }
    readChecks(mSizeList, mFill.sizes);
    // i is a table index from selectedSize, not a list row.
    mFill.sizes.erase(mFill.sizes.begin() + i);
    fillLists();
}

void CFillSetDlg::importFile() {
    const std::string path = chooseFile(this, false, fileFilter());
    // A cancelled dialog or a failed import leaves both the table and the lists unchanged.
    if (path.empty() || !mFill.importFrom(path))
        return;
    fillLists();
    // An import can change the mode, so the radio buttons and the visible list follow it.
    showMode(mFill.mode);
}

void CFillSetDlg::exportFile() {
    const std::string path = chooseFile(this, true, fileFilter());
    if (path.empty())
        return;
    // The check boxes are read before writing, so the file matches what the list shows.
    readChecks(mSizeList, mFill.sizes);
    const std::string error = mFill.exportTo(FillColors::withFicfgExtension(path));
    if (!error.empty())
        showMessage(this, QString::fromStdString(error));
}

void CFillSetDlg::accept() {
    readChecks(mSizeList, mFill.sizes);
    readChecks(mNameList, mFill.names);
    mFill.mode = mBySize->isChecked() ? FillColors::kBySize : FillColors::kByName;
    std::string error = mFill.save(mPath);
    // Zone colours are saved only when the fill save succeeded and they differ from their
    // snapshot.
    if (error.empty() && mZones && !(*mZones == mZonesAtOpen))
        error = mZones->save(mZonePath);
    // A save error is shown, but the dialog still closes as accepted and keeps the edited values
    // in memory.
    if (!error.empty())
        showMessage(this, QString::fromStdString(error));
    QDialog::accept();
}

void CFillSetDlg::reject() {
    // Undoes the swatch changes, which were written live into the caller's colours.
    if (mZones)
        *mZones = mZonesAtOpen;
    mFill.sizes = mSizesAtOpen;
    // Only the enabled flags are restored, matched by index up to the shorter of the two lengths.
    for (size_t i = 0; i < mFill.names.size() && i < mNameFlagsAtOpen.size(); ++i)
        mFill.names[i].enabled = mNameFlagsAtOpen[i];
    QDialog::reject();
}

} // namespace plaquet
