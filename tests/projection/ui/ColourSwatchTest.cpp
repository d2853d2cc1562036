// Colour swatch and text colour dialog: where a click counts, cancel, and the
// red-in-the-low-byte colour values.
#include "projection/ui/ColourSwatch.h"
#include "settings/LanguageTable.h"
#include "projection/ui/CColor1Dlg.h"

#include "../../WidgetFind.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
const LanguageTable kTexts; // empty: ids stand for the texts
}

namespace {
struct SwatchFixture : ::testing::Test {
    int asked = 0;
    std::optional<QColor> answer;
    QColor offered;
    void SetUp() override {
        saved = ColourSwatch::chooser;
        ColourSwatch::chooser = [this](const QColor& initial, QWidget*) {
            ++asked;
            offered = initial;
            return answer;
        };
    }
    void TearDown() override { ColourSwatch::chooser = saved; }
    decltype(ColourSwatch::chooser) saved;
};
} // namespace

TEST_F(SwatchFixture, ReleaseInsideOpensTheColourDialogAndTakesTheChoice) {
    CColor1Dlg dlg(kTexts);
    dlg.setColour(16711680); // blue
    dlg.show();
    auto* swatch = test::byControlId<ColourSwatch>(&dlg, 1046);
    ASSERT_NE(swatch, nullptr);

    // Pressed inside but released outside: nothing opens.
    QTest::mousePress(swatch, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(swatch, Qt::LeftButton, {}, QPoint(swatch->width() + 5, 2));
    EXPECT_EQ(asked, 0);

    // Cancelled colour dialog keeps the colour.
    QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, QColor(0, 0, 255));
    EXPECT_EQ(dlg.colour(), 16711680u);

    answer = QColor(255, 128, 0);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(dlg.colour(), 0x0080FFu);
    EXPECT_EQ(swatch->grab().toImage().pixelColor(3, 3), QColor(255, 128, 0));
}
