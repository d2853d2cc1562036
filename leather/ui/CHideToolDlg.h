// The hide tools: "识别皮料" finds the hide on the photograph under the
// layout (off the window's thread), then the operator accepts it, moves its
// outline's points, draws zones by clicks on the canvas or the projector,
// picks a zone to change its kind or delete it, sets the current piece's
// lowest grade and undoes. The decisions are the layout engine's; this
// window chooses its tool and shows the results.
#pragma once

#include "leather/core/HideDetector.h"
#include "model/LeatherHide.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QThread;

namespace plaquet {

class CITSViewDlg;
class LanguageTable;

class CHideToolDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kDetect = 1242,
        kCaption = 1243,
        kAccept = 1244,
        kOutline = 1245,
        kDrawZone = 1246,
        kSelectZone = 1247,
        kDeleteZone = 1248,
        kUndo = 1249,
        kZoneKindLabel = 1250,
        kPieceGradeLabel = 1251,
        kClose = 1252,
        kKindDefect = 1253, ///< then A, B and C
        kGradeAny = 1257,   ///< then "A or B", "A only"
    };

    /// Works on the canvas's workspace and photograph (the canvas outlives it).
    CHideToolDlg(CITSViewDlg& canvas, const LanguageTable& texts, QWidget* parent = nullptr);
    ~CHideToolDlg() override;

    /// Starts finding the hide on the canvas's photograph; false (and a
    /// message) when there is no photograph or a search is running.
    bool detect();
    bool detecting() const { return mThread != nullptr; }
    /// The last search's outcome (after detectionFinished).
    const std::optional<leather::HideDetection>& lastDetection() const { return mLast; }

    /// Takes the hide shown dashed as the project's hide.
    void acceptCandidate();
    /// The tools (also the buttons).
    void chooseTool(int controlId);
    /// The text shown at the bottom (messages, the area found).
    QString statusText() const;
    /// The controls, for the operator suite.
    QAbstractButton* button(int controlId) const;
    QComboBox* zoneKindBox() const { return mKind; }
    QComboBox* pieceGradeBox() const { return mGrade; }
    /// Refreshes the enabled states and the grade of the current piece.
    void refresh();

    /// Reads a photograph file as 8-bit BGR for the detection (replaceable
    /// in tests); an empty image when it cannot be read.
    static std::function<cv::Mat(const QString& path)> readPhoto;

signals:
    void detectionFinished(bool found);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void finished(std::shared_ptr<leather::HideDetection> result);
    void setStatus(const QString& text);
    QString text(int id) const;

    CITSViewDlg& mCanvas;
    const LanguageTable& mTexts;
    QThread* mThread = nullptr;
    std::optional<leather::HideDetection> mLast;
    QLabel* mStatus = nullptr;
    QComboBox* mKind = nullptr;
    QComboBox* mGrade = nullptr;
    std::map<int, QAbstractButton*> mButtons;
};

} // namespace plaquet
