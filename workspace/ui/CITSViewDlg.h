// The layout canvas: the working area under the camera photograph, the grid,
// the placed pieces and the piece that follows the mouse. It converts input
// to millimetres and draws; decisions about pieces are made elsewhere.
#pragma once

#include "model/OutlineRecords.h"
#include "workspace/core/CanvasView.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/core/ProjectorLink.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <memory>

class QMenu;
class QTimer;

namespace plaquet {

struct AppState;
struct Project;

class CITSViewDlg : public QWidget {
    Q_OBJECT
public:
    /// What the repaint timer invalidates.
    enum RedrawTarget { kRedrawNone = 0, kRedrawCanvas = 1, kRedrawProjector = 2, kRedrawBoth = 3 };
    static constexpr int kRepaintMs = 33;

    /// `state` gives the settings, the working area and the texts; it is read
    /// at every paint, so changes made by the settings dialog show at once.
    explicit CITSViewDlg(const AppState& state, QWidget* parent = nullptr);
    ~CITSViewDlg() override;

    /// The project whose drawings and placed pieces are shown (not owned).
    void setProject(Project* project);
    Project* project() const { return mProject; }

    CanvasView& view() { return mView; }
    const CanvasView& view() const { return mView; }
    double machineWidthMm() const;
    double machineHeightMm() const;

    /// The background photograph: a BMP file and the millimetre rectangle it
    /// covers. A missing file is ignored; the file is read at the next paint.
    void SetPhoto(const QString& path, double xMm, double yMm, double widthMm, double heightMm);
    int photoState() const { return mPhotoState; }
    /// The photograph's file and machine rectangle (empty path: none).
    QString photoPath() const { return mPhotoPath; }
    double photoX() const { return mPhotoX; }
    double photoY() const { return mPhotoY; }
    double photoWidth() const { return mPhotoWidth; }
    double photoHeight() const { return mPhotoHeight; }

    /// A hide found on the photograph and not accepted yet, shown dashed.
    void setHideCandidate(std::optional<Hide> hide);
    const std::optional<Hide>& hideCandidate() const { return mHideCandidate; }

    /// The next paint fits the working area to the window.
    void requestFit();
    /// 0 reuse the static layer, 1 rebuild it, -1 rebuild and recreate it.
    void setLayerDirty(int dirty);
    int layerDirty() const { return mLayerDirty; }
    /// Marks the static layer dirty and repaints (and asks the library too).
    void redrawAll();

    /// Shown once over the canvas at the next paint, then cleared.
    void setOverlayMessage(const QString& text);
    QString overlayMessage() const { return mOverlay; }

    /// The layout engine that every input goes to (exists once a project is set).
    LayoutWorkspace* workspace() const { return mWorkspace.get(); }
    /// Copies the settings and the working area into the engine.
    void refreshOptions();
    /// Makes a library piece current (its foot mode as stored).
    void takePiece(int drawing, int piece);
    /// No current piece any more.
    void dropCurrentPiece();
    /// Pieces were deleted or the project replaced: caches and history go.
    void layoutChanged();
    bool hasHover() const;
    /// A layout key from the toolbar or the main window.
    void key(WorkspaceKey key, bool down);
    /// Forgets the current piece, the placed layout and the photograph.
    void clearAll();
    /// Yes/No questions (caption id, text id); the main window answers them.
    std::function<bool(int captionId, int textId)> askYesNo;
    /// The text of the status line along the canvas's bottom edge (the
    /// material use); asked for whenever the placed layout is redrawn, which
    /// every placement, removal and group command does.
    std::function<QString()> statusLine;
    QString statusText() const { return mStatusText; }
    /// Height of the band along the bottom edge that holds the status line;
    /// a fit keeps the working area above it.
    static int statusBandHeight();
    /// Placed pieces that crossed the frame at the last rebuild of the static
    /// layer (they are drawn marked).
    size_t outsideCount() const { return mOutsideCount; }

    RedrawTarget redrawTarget() const { return mRedrawTarget; }
    /// Counts paints (the repaint policy is tested on it).
    int paintCount() const { return mPaintCount; }
    QMenu* contextMenu() const { return mMenu; }
    /// The context menu's entry "自动填充" (its data is this id).
    static constexpr int kAutoFillCommand = 1270;
    /// Runs one tick of the repaint timer (the timer calls it every 33 ms).
    void repaintTick();

    /// The projector window this canvas drives (owned by whoever made it;
    /// usually a child window of the canvas). Attaches it to the project.
    void setProjector(ProjectorLink* projector);
    ProjectorLink* projector() const { return mProjector; }
    /// Input forwarded from the projector reached the engine: carry out its requests.
    void projectorInputDelivered() { serve(); }
    /// The engine was called from elsewhere (the hide tools): carry out its requests.
    void applyWorkspaceRequests() { serve(); }

signals:
    /// Counts or the library's current piece changed.
    void libraryRedrawRequested();
    /// The layout or the counts changed (the project is modified).
    void layoutModified();
    void messageRequested(int textId);
    void selectAllRequested();
    void propertiesRefreshRequested();
    /// A numbered command for the main window (add rectangle, F3, F5).
    void mainWindowMessage(int number);
    /// "自动填充" from the context menu.
    void autoFillRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void loadPhotoIfPending();
    void rebuildStaticLayer(const QSize& size, qreal dpr);
    void drawStaticLayer(QPainter& painter);
    void drawDynamic(QPainter& painter);
    void drawFillPreview(QPainter& painter);
    QString hoverText() const;
    void drawStatusLine(QPainter& painter);
    /// Carries out what the engine asked for; moves only mark for the timer.
    void serve(bool fromMouseMove = false);
    PointPx px(const QMouseEvent* event);
    void syncModifiers(Qt::KeyboardModifiers mods);

    const AppState& mState;
    Project* mProject = nullptr;
    CanvasView mView;
    ProjectorLink* mProjector = nullptr;

    std::optional<Hide> mHideCandidate;
    QString mPhotoPath;
    double mPhotoX = 0, mPhotoY = 0, mPhotoWidth = 0, mPhotoHeight = 0;
    int mPhotoState = 0;
    QImage mPhoto;

    QImage mCache;
    QSize mCacheSize;
    int mLayerDirty = -1;

    QString mOverlay;
    QString mStatusText;
    size_t mOutsideCount = 0;
    std::unique_ptr<LayoutWorkspace> mWorkspace;

    QTimer* mTimer = nullptr;
    RedrawTarget mRedrawTarget = kRedrawNone;
    QPoint mMouse;           ///< last mouse position, client pixels
    QPoint mMouseAtLastTick; ///< where the timer saw it last
    bool mMouseMoved = false;
    bool mMouseOver = false;
    int mPaintCount = 0;
    QMenu* mMenu = nullptr;
    bool mMenuTextsSet = false;
    bool mShift = false;
    bool mCtrl = false;
};

} // namespace plaquet
