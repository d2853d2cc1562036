// The text colour dialog: one colour shown as a swatch, changed through the
// colour dialog, read back by the caller after OK.
#pragma once

#include <QDialog>
#include <cstdint>

namespace plaquet {

class ColourSwatch;
class LanguageTable;

class CColor1Dlg : public QDialog {
    Q_OBJECT
public:
    explicit CColor1Dlg(const LanguageTable& texts, QWidget* parent = nullptr);

    void setColour(uint32_t ref);
    uint32_t colour() const;

private:
    ColourSwatch* mSwatch;
};

} // namespace plaquet
