// The add-rectangle dialog: name, size, length, width and colour of a plain
// rectangular piece for the current drawing.
#pragma once

#include "settings/Settings.h"
#include "workspace/core/RectanglePiece.h"

#include <QDialog>
#include <functional>

class QLineEdit;

namespace plaquet {

class ColourSwatch;
class LanguageTable;

class CAddRectDlg : public QDialog {
    Q_OBJECT
public:
    /// `drawing` is checked for a piece of the same name and size; OK stores
    /// the colour as `rect_clr` in `settings` and the file `path`.
    CAddRectDlg(const DrawingRecord& drawing, Settings& settings, std::string path,
                const LanguageTable& texts, QWidget* parent = nullptr);

    /// The fields as accepted (valid after OK).
    const RectangleInput& input() const { return mInput; }

    /// Opens the dialog and, on OK, appends the rectangle to `drawing`.
    /// Returns whether a piece was added.
    static bool addTo(DrawingRecord& drawing, Settings& settings, const std::string& path,
                      const LanguageTable& texts, QWidget* parent);

    /// Shows a message under a caption; a message box unless replaced (tests replace it).
    static std::function<void(QWidget* parent, const QString& caption, const QString& message)>
        showMessage;

    void accept() override;

private:
    const DrawingRecord& mDrawing;
    Settings& mSettings;
    const LanguageTable& mTexts;
    std::string mPath;
    RectangleInput mInput;
    QLineEdit* mName;
    QLineEdit* mSize;
    QLineEdit* mLength;
    QLineEdit* mWidth;
    ColourSwatch* mColour;
};

} // namespace plaquet
