// The piece graphic editor ("编辑裁片图形"): the size-mark pane on the left,
// the size tooth library controls on the right, three tool buttons and a
// colour palette along the bottom. Decisions are SizeMarkEditor's.
#pragma once

#include "sizemarks/core/SizeMarkEditor.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace plaquet {

class CPicButton;
class CSizeMarkViewDlg;
class LanguageTable;
struct Settings;

class CSizeMarkDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 135;
    static constexpr int kRefusedText = 100161;
    /// The palette, Windows RGB values (red in the low byte).
    static const std::array<uint32_t, 20> kPalette;

    /// Edits piece `piece` of `drawing`. `settings` receives the legacy mark
    /// values on OK; `moduleFolder` (absolute) holds the tooth-code module,
    /// `sizeLibPath` is the size_lib.ini read when the library is empty and
    /// written on OK.
    CSizeMarkDlg(DrawingRecord& drawing, size_t piece, Settings& settings,
                 std::string moduleFolder, std::string sizeLibPath, const LanguageTable& texts,
                 QWidget* parent = nullptr);

    // Modal windows the editor opens, replaceable so tests can answer them.
    /// Yes/no question (caption, text); true for yes.
    static std::function<bool(QWidget*, const QString&, const QString&)> ask;
    static std::function<void(QWidget*, const QString&, const QString&)> showMessage;
    /// Runs the size tooth library dialog.
    static std::function<int(QDialog&)> runDialog;
    /// The piece display selection in its size-mark mode: the chosen pieces,
    /// or nothing when it was cancelled. The program installs it (the
    /// display selection dialog is a workspace widget); without it no other
    /// size is chosen.
    static std::function<std::optional<std::vector<size_t>>(
        DrawingRecord&, const LanguageTable&, size_t currentPiece, QWidget*)>
        chooseOtherSizes;

    SizeMarkEditor& editor() { return mEditor; }
    CSizeMarkViewDlg* view() const { return mView; }
    /// After the dialog closed: whether the drawing's edited copies changed.
    bool drawingChanged() const { return mDrawing.mergedCopies != mCopiesAtOpen; }

    /// 0 select, 1 node edit, 2 size mark.
    void setTool(int tool);
    int tool() const { return mTool; }
    void restoreSource();
    void mergeLines();
    void chooseOthers();
    /// A click on swatch `k` (select tool with lines selected).
    void paletteClicked(int k);

    void accept() override;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLibrary();
    void fillSizes();
    void updateMarkSource();
    QString text(int id) const;

    DrawingRecord& mDrawing;
    std::vector<MergedCopy> mCopiesAtOpen;
    size_t mPiece;
    Settings& mSettings;
    std::string mSizeLibPath;
    const LanguageTable& mTexts;
    SizeMarkEditor mEditor;
    SizeMarkSession& mSession;
    CSizeMarkViewDlg* mView;
    QGroupBox* mGroup;
    QWidget* mSideButtons;
    QComboBox* mLibList;
    QPushButton* mLibButton;
    QLineEdit* mFields[4];
    QComboBox* mSizeList;
    QCheckBox* mInward;
    QCheckBox* mOthers;
    QLineEdit* mSizeNumber;
    QCheckBox* mHalf;
    QWidget* mPaletteBar;
    std::array<CPicButton*, 3> mTools{};
    int mTool = 0;
    bool mFilling = false;
    bool mLaidOut = false;  // the first layout after showing is done
};

} // namespace plaquet
