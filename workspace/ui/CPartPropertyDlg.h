// The piece properties panel: name, size, planned, completed and remaining
// counts per foot of the current piece or of the library's multi-selection.
#pragma once

#include "workspace/core/PiecePropertyEditor.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace plaquet {

class LanguageTable;

class CPartPropertyDlg : public QWidget {
    Q_OBJECT
public:
    CPartPropertyDlg(Project& project, Settings& settings, std::string settingsPath,
                     const LanguageTable& texts, QWidget* parent = nullptr);

    /// Shows the current piece, or the multi-selection when it has two or more.
    void Refresh(const PiecePropertyEditor::PieceRefs& multiSelection);
    /// Shows nothing; used when no piece is current.
    void Clear();

    const PiecePropertyEditor& editor() const { return mEditor; }

    /// Shows a message (caption, text); tests replace it to read it.
    static std::function<void(QWidget* parent, const QString& caption, const QString& text)>
        showMessage;

signals:
    /// Quantity records changed: the library panel redraws.
    void piecesChanged();
    /// The pointer or the focus was on the panel (the canvas takes the
    /// keyboard back at its next pointer move).
    void used();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Field = PiecePropertyEditor::Field;
    QLineEdit* addEdit(int id, Field field);
    QToolButton* addSpin(int id, QLineEdit* edit, int delta);
    void showFields();
    void changed(bool recordsChanged);
    /// A name or size edit ended: a name and size of another piece is
    /// refused out loud and the fields go back.
    void settleName();

    PiecePropertyEditor mEditor;
    const LanguageTable& mTexts;
    bool mShowing = false; // suppresses the echo of texts set by the panel
    QLineEdit* mName;
    QLineEdit* mSize;
    QLineEdit* mLeftPlanned;
    QLineEdit* mRightPlanned;
    QLineEdit* mLeftCompleted;
    QLineEdit* mRightCompleted;
    QLineEdit* mLeftRemaining;
    QLineEdit* mRightRemaining;
    QWidget* mCompletedSpins[2];
    QCheckBox* mSameCount;
    QCheckBox* mFoot;
    QRadioButton* mThisPiece;
    QRadioButton* mGroup;
};

} // namespace plaquet
