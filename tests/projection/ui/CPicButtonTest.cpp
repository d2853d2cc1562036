// Picture button: premultiplied images, highlight states and the notification.
#include "projection/ui/CPicButton.h"

#include "../../platform/TempDir.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
// The fill drawn inside a highlighted button.
const QColor kHover(178, 216, 244);
// The fill drawn inside a button while it is pressed.
const QColor kPressed(125, 178, 186);

// Reads a pixel from the rendered widget, so the tests check what is actually painted.
QColor pixel(CPicButton& b, QPoint at) {
    return b.grab().toImage().pixelColor(at);
}
} // namespace

TEST(CPicButton, ImagesAreLoadedPremultipliedAndDrawnCentred) {
    test::TempDir dir;
    QImage png(24, 24, QImage::Format_ARGB32);
    png.fill(QColor(255, 0, 0, 128));
    ASSERT_TRUE(png.save(QString::fromStdString(dir.file("7.png"))));

    QImage loaded = CPicButton::loadPremultiplied(QString::fromStdString(dir.file("7.png")));
    // Premultiplied storage scales red by alpha: 255 × 128 / 255 = 128, within 1 for rounding.
    QRgb raw = reinterpret_cast<const QRgb*>(loaded.constScanLine(0))[0];
    EXPECT_NEAR(qRed(raw), 128, 1);
    EXPECT_EQ(qAlpha(raw), 128);

    // imageFolder is shared by all buttons; it is restored after setImageIds so that other tests
    // see the usual folder.
    QString oldFolder = CPicButton::imageFolder;
    CPicButton::imageFolder = QString::fromStdString(dir.path());
    CPicButton b;
    // Id 7 matches 7.png; no file exists for 99.
    b.setImageIds(7, 99);
    CPicButton::imageFolder = oldFolder;
    EXPECT_TRUE(b.imagesReady());
    b.resize(40, 40);
    b.show();
    QColor centre = pixel(b, {20, 20});
    EXPECT_GT(centre.red(), 100);
    // The red image sits at the centre of the 40 × 40 button, so the middle pixel is strongly red.
    EXPECT_EQ(centre.green(), centre.blue());
    // Disabled shows the second image, which is missing here: only background.
    b.setEnabled(false);
    // Disabled, the button draws its second image, and with no file for it the centre pixel
    // changes.
    EXPECT_NE(pixel(b, {20, 20}), centre);
}

TEST(CPicButton, HighlightFollowsHoverSelectionAndPress) {
    CPicButton b;
    b.resize(40, 40);
    b.show();
    const QPoint inner(3, 5);
    EXPECT_NE(pixel(b, inner), kHover);

    b.setSelected(true); // stays highlighted with the pointer elsewhere
    EXPECT_EQ(pixel(b, inner), kHover);
    // Near the border, the selected button draws a different colour from the inner fill.
    EXPECT_EQ(pixel(b, {1, 2}), QColor(34, 140, 202));

    QTest::mousePress(&b, Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(pixel(b, inner), kPressed);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, {20, 20});
    // After release the pressed fill gives way to the hover fill, because the button is still
    // selected.
    EXPECT_EQ(pixel(b, inner), kHover);

    b.setSelected(false);
    EXPECT_NE(pixel(b, inner), kHover);
}

TEST(CPicButton, NotifiesOnPressEvenWithoutImageButNotWhenDisabled) {
    CPicButton b;
    // No image exists for either id, yet presses must still be reported.
    b.setImageIds(424242, -1);
    EXPECT_FALSE(b.imagesReady());
    b.resize(32, 32);
    b.show();
    QSignalSpy spy(&b, &CPicButton::notify);
    QTest::mousePress(&b, Qt::LeftButton, {}, {10, 10});
    // notify fires on the press, so the release that follows adds nothing.
    EXPECT_EQ(spy.count(), 1); // on the press, before any release
    QTest::mouseRelease(&b, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(spy.count(), 1);
    // The signal carries the button that was pressed.
    EXPECT_EQ(spy.at(0).at(0).value<CPicButton*>(), &b);

    b.setEnabled(false);
    // A click on the disabled button does not notify.
    QTest::mouseClick(&b, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(spy.count(), 1);
}
