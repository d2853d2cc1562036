// The fill settings dialog: the size table (added, edited, deleted, imported
// and exported) or the name table's enabled flags, and the fill mode. OK
// saves fill_cfg.ini; Cancel puts the tables back.
#pragma once

#include "projection/core/FillColors.h"
#include "projection/core/ZoneColors.h"

#include <QDialog>

#include <functional>
#include <string>

class QGridLayout;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace plaquet {

class ColourSwatch;
class LanguageTable;
class RecentFolders;

class CFillSetDlg : public QDialog {
    Q_OBJECT
public:
    /// `fill` is edited in place; `path` is fill_cfg.ini.
    CFillSetDlg(FillColors& fill, std::string path, const LanguageTable& texts, QWidget* parent = nullptr);

    /// File dialogs (open: false, save: true) for fill files of `filter`
    /// returning a path or ""; and the entry dialog (returns whether OK); and
    /// message boxes. Tests replace them.
    static std::function<std::string(QWidget*, bool save, const QString& filter)> chooseFile;
    static std::function<bool(class CPrjColorSetDlg&)> runEntry;
    static std::function<void(QWidget*, const QString&)> showMessage;
    /// Where the fill-file dialogs start: the program's start folders (kept
    /// between runs) when it sets them, else folders of this run only.
    static RecentFolders* folders;

    /// Adds the colours of the hide and its zones (edited in place, saved
    /// to `path` on OK, put back on Cancel).
    void editZoneColors(ZoneColors& colours, std::string path);
    /// The swatches: the hide's outline, then one per zone kind.
    ColourSwatch* zoneSwatch(int i) const { return mZoneSwatches[i]; }

    QTableWidget* sizeList() const { return mSizeList; }
    QTableWidget* nameList() const { return mNameList; }

    void addEntry();
    void editEntry();
    void deleteEntry();
    void importFile();
    void exportFile();

    /// OK: the check boxes become the enabled flags, the mode follows the
    /// radio buttons, fill_cfg.ini is saved.
    void accept() override;
    /// Cancel: the size table and the name flags as they were at opening.
    void reject() override;

private:
    void fillLists();
    void showMode(int mode);
    /// Index in the table of the first selected row of the size list, -1 none.
    int selectedSize() const;
    QString text(int id) const;
    /// The file dialogs' filter, its label in the interface language.
    QString fileFilter() const;

    FillColors& mFill;
    std::string mPath;
    const LanguageTable& mTexts;
    std::vector<FillEntry> mSizesAtOpen;
    std::vector<int32_t> mNameFlagsAtOpen;
    QRadioButton* mBySize;
    QRadioButton* mByName;
    QTableWidget* mSizeList;
    QTableWidget* mNameList;
    QPushButton* mButtons[5];
    QGridLayout* mGrid = nullptr;
    ZoneColors* mZones = nullptr;
    ZoneColors mZonesAtOpen;
    std::string mZonePath;
    ColourSwatch* mZoneSwatches[1 + kZoneKindCount] = {};
};

} // namespace plaquet
