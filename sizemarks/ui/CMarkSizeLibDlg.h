// The size tooth library dialog: the entries and the sizes of the chosen
// entry in two lists edited in place, the chosen entry's inward flag and
// dimensions, add and delete from a context menu; OK writes size_lib.ini,
// Cancel puts everything back.
#pragma once

#include "sizemarks/core/SizeLibrary.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

namespace plaquet {

class LanguageTable;

/// Saves `library` to `path`; when it was not saved, the text that says so
/// (the file could not be read whole, or cannot be written) with the path,
/// else an empty text.
QString saveSizeLibrary(const SizeLibrary& library, const std::string& path,
                        const LanguageTable& texts);

class CMarkSizeLibDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAddText = 32810;
    static constexpr int kDeleteText = 32811;
    /// Shows a note; tests replace it.
    static std::function<void(QWidget*, const QString& caption, const QString& message)> showMessage;

    /// Edits `library` in place; `path` is where OK saves it.
    CMarkSizeLibDlg(SizeLibrary& library, std::string path, const LanguageTable& texts,
                    QWidget* parent = nullptr);

    QTableWidget* entryList() const { return mEntries; }
    QTableWidget* sizeList() const { return mSizes; }

    /// The list commands of the context menu ("增加", "删除").
    void addEntry();
    void deleteEntry(int row);
    void addSize();
    void deleteSize(int row);
    /// A click on a row of either list.
    void chooseEntry(int row);
    void chooseSize(int row);

    void accept() override;
    void reject() override;

private:
    void fillEntries();
    void fillSizes();
    void showFields();
    /// The check box and the four fields into the entry they show.
    void storeFields();
    void paintRows(QTableWidget* list, int chosen);
    void cellEdited(QTableWidget* list, QTableWidgetItem* item);
    void contextMenu(QTableWidget* list, const QPoint& at);

    SizeLibrary& mLibrary;
    SizeLibrary mSaved;
    std::string mPath;
    const LanguageTable& mTexts;
    QCheckBox* mInward;
    QLineEdit* mWidth;
    QLineEdit* mHeight;
    QLineEdit* mSpacing;
    QLineEdit* mHalfSpacing;
    QTableWidget* mEntries;
    QTableWidget* mSizes;
    size_t mShown = 0; ///< the entry the fields show
    bool mFilling = false;
};

} // namespace plaquet
