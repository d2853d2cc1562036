// Add-rectangle dialog layout and OK.
#include "CAddRectDlg.h"
#include "settings/MessageTexts.h"

#include "settings/LanguageTable.h"
#include "settings/SettingsKeys.h"
#include "platform/qt/TextIds.h"
#include "projection/ui/ColourSwatch.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace plaquet {

namespace {
constexpr int kMessageCaption = textid::kNotice;
constexpr int kDuplicateText = textid::kDuplicateRectangle;
} // namespace

// Being a static std::function, one replacement applies to every dialog instance; the default
// blocks in a modal information box.
std::function<void(QWidget*, const QString&, const QString&)> CAddRectDlg::showMessage =
    [](QWidget* parent, const QString& caption, const QString& message) {
        QMessageBox::information(parent, caption, message);
    };

CAddRectDlg::CAddRectDlg(const DrawingRecord& drawing, Settings& settings, std::string path,
                         const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), mDrawing(drawing), mSettings(settings), mTexts(texts),
      mPath(std::move(path)) {
    auto* grid = new QGridLayout(this);
    // A default-constructed RectangleInput supplies the initial field texts, so the dialog opens
    // with whatever defaults that type sets.
    const RectangleInput defaults;
    // Builds one label and edit pair in grid row r; the label's caption comes by text id through
    // setTextId, and both widgets are named with their numeric ids as strings.
    auto row = [&](int r, int labelId, int textId, int editId, const std::string& value) {
        auto* l = new QLabel;
        l->setObjectName(QString::number(labelId));
        setTextId(l, textId);
        auto* e = new QLineEdit(QString::fromStdString(value));
        e->setObjectName(QString::number(editId));
        grid->addWidget(l, r, 0);
        grid->addWidget(e, r, 1);
        return e;
    };
    mName = row(0, 1133, 1017, 1002, defaults.name);
    mSize = row(1, 1134, 1076, 1003, defaults.size);
    mLength = row(2, 1135, 1135, 1004, defaults.length);
    mWidth = row(3, 1136, 1136, 1005, defaults.width);
    auto* colourLabel = new QLabel;
    setTextId(colourLabel, 1137);
    mColour = new ColourSwatch;
    mColour->setObjectName("1131");
    // The swatch starts at settings.rect_clr, which accept() overwrites, so each new rectangle
    // offers the colour of the last accepted one.
    mColour->setColour(uint32_t(settings.rect_clr));
    grid->addWidget(colourLabel, 4, 0);
    grid->addWidget(mColour, 4, 1);
    auto* buttons = new QDialogButtonBox;
    setTextId(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), 1);
    setTextId(buttons->addButton(QString(), QDialogButtonBox::RejectRole), 2);
    grid->addWidget(buttons, 5, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Runs after every widget exists, so all the text ids set above are resolved through the
    // language table in one pass.
    applyTexts(this, 160, [&texts](int id) { return QString::fromStdString(texts.text(id)); });
}

// OK does not close the dialog until checkRectangle accepts the fields against the drawing.
void CAddRectDlg::accept() {
    RectangleInput in;
    in.name = mName->text().toStdString();
    in.size = mSize->text().toStdString();
    in.length = mLength->text().toStdString();
    in.width = mWidth->text().toStdString();
    in.colour = mColour->colour();
    switch (checkRectangle(in, mDrawing)) {
    case RectangleCheck::Invalid:
        // Invalid fields keep the dialog open with no message.
        return;
    case RectangleCheck::Duplicate:
        // A duplicate shows a notice under the notice caption and also keeps the dialog open, so
        // the user can change the fields.
        showMessage(this, QString::fromStdString(mTexts.text(kMessageCaption)),
                    QString::fromStdString(mTexts.text(kDuplicateText)));
        return;
    case RectangleCheck::Ok:
        break;
    }
    // Only checked input reaches mInput; before OK it still holds a default RectangleInput.
    mInput = in;
    // The colour is stored as a signed 32-bit value, and only the rect_clr key is written to the
    // settings file, at once.
    mSettings.rect_clr = int32_t(in.colour);
    saveSettingsKeys(mSettings, mPath, {"rect_clr"});
    // Called last, after mInput is filled, so exec() returns Accepted with input() ready.
    QDialog::accept();
}

bool CAddRectDlg::addTo(DrawingRecord& drawing, Settings& settings, const std::string& path,
                        const LanguageTable& texts, QWidget* parent) {
    CAddRectDlg dlg(drawing, settings, path, texts, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Runs only on OK; a cancelled dialog leaves both the drawing and the settings unchanged.
    addRectangle(drawing, dlg.input());
    return true;
}

} // namespace plaquet
