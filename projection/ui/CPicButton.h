// A tool button drawn from PNG images: hover and pressed highlight, a
// selected state kept by the owner, a tool tip, and a notification as soon
// as the left button goes down on it.
#pragma once

#include <QAbstractButton>
#include <QImage>

namespace plaquet {

class CPicButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CPicButton(QWidget* parent = nullptr);

    /// Folder of the PNG images, each named by its id ("<id>.png").
    static QString imageFolder;
    /// A PNG with red, green and blue multiplied by alpha (null on failure).
    static QImage loadPremultiplied(const QString& path);

    /// Image ids (-1 for none): the normal image and the one drawn while disabled.
    void setImageIds(int normalId, int secondId);
    bool imagesReady() const { return mImagesReady; }
    void setSmall(bool small);
    void setToolTipOn(bool on);
    void setToolTipText(const QString& text);
    void setSelected(bool selected);
    bool isSelected() const { return mSelected; }
    bool isHovered() const { return mHovered; }

    QSize sizeHint() const override { return {32, 32}; }

signals:
    /// Sent when the left button goes down on the enabled button.
    void notify(CPicButton* button);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyToolTip();

    QImage mNormal;
    QImage mSecond;
    int mNormalId = -1;
    int mSecondId = -1;
    bool mImagesReady = true;
    bool mSmall = false;
    bool mToolTipOn = true;
    bool mSelected = false;
    bool mHovered = false;
    bool mPressed = false;
    QString mToolTipText = QStringLiteral("Tool tip");
};

} // namespace plaquet
