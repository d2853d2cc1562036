// The photograph of the machine table inside the calibration dialog: fitted,
// zoomed with the wheel, with up to nine cross marks set by the left button
// and numbered at once in CSetIndexDlg.
#pragma once

#include "calibdialog/ViewMapping.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CViewDlg : public QWidget {
    Q_OBJECT
public:
    /// Number -1 until numbered, then 1 to 9; x the pixel column, y counted
    /// upwards from the image's bottom edge.
    struct Mark {
        int number = -1;
        double x = 0;
        double y = 0;
    };
    static constexpr int kMaxMarks = 9;

    explicit CViewDlg(QWidget* parent = nullptr);

    /// Empty path: unload. A missing file: unload and forget the path. Else
    /// loads the file as a BMP (a failure leaves no picture); the fit is
    /// recomputed at the next paint. Marks are removed in every case.
    void loadPicture(const std::string& path);
    bool pictureLoaded() const { return mLoaded; }
    const std::string& picturePath() const { return mPath; }
    const std::vector<Mark>& marks() const { return mMarks; }
    const garrow::ViewMapping& mapping() const { return mMap; }

    /// Asks for the number of the newest mark; empty for Cancel. Replaceable
    /// (tests answer it); by default CSetIndexDlg runs modally.
    static std::function<std::optional<int>(CViewDlg& view)> askNumber;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void numberNewMark();

    std::string mPath;
    bool mLoaded = false;
    QImage mImage;
    garrow::ViewMapping mMap;
    bool mFitPending = true;
    std::vector<Mark> mMarks;
    bool mNumberPending = false;
};
