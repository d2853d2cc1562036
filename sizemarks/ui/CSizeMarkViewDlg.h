// The drawing pane of the size-mark editor: paints the working copy through
// the view's transform and hands mouse input, in client pixels, to the
// headless SizeMarkView.
#pragma once

#include "sizemarks/core/SizeMarkView.h"

#include <QWidget>

namespace plaquet {

class CSizeMarkViewDlg : public QWidget {
    Q_OBJECT
public:
    explicit CSizeMarkViewDlg(SizeMarkView& view, QWidget* parent = nullptr);

    SizeMarkView& view() { return mView; }

signals:
    /// Marks were added (the graphic changed).
    void marksAdded();
    /// The click lay near an outline but the marks did not fit there.
    void marksRefused(const QString& reason);
    /// Before a click in size-mark mode: the editor hands over its values.
    void aboutToMark();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    SizeMarkView& mView;
};

} // namespace plaquet
