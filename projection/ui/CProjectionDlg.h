// The projector window: a borderless window over the projectors that draws
// the layout at true size through the calibration grid (a cached static
// layer and an overlay drawn at every paint) and forwards mouse and key
// input to the layout engine as the canvas's own, converted to canvas pixels.
#pragma once

#include "model/LeatherHide.h"
#include "model/PlacedLayout.h"
#include "projection/core/FillColors.h"
#include "projection/core/ProjectorLayout.h"
#include "projection/core/ProjectorMap.h"
#include "projection/core/ZoneColors.h"
#include "workspace/core/CanvasView.h"
#include "workspace/core/LayoutWorkspace.h"
#include "workspace/core/ProjectorLink.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace plaquet {

struct AppState;
struct Project;
struct Settings;
class LayoutWorkspace;
class CTransFormDlg;
class CPrjGraphicLibDlg;
class CITSViewDlg;

class CProjectionDlg : public QWidget, public ProjectorLink {
    Q_OBJECT
public:
    /// Input forwarded to the canvas, as the window messages WM_USER + 1..9.
    enum Input {
        kLeftDown = 1025,
        kLeftUp = 1026,
        kRightDown = 1027,
        kRightUp = 1028,
        kMiddleDown = 1029,
        kMiddleUp = 1030,
        kMove = 1031,
        kRightDoubleClick = 1032,
        kWheel = 1033,
        kLeftDoubleClick = 1034, ///< closes a zone being drawn on the hide
    };

    /// `state` gives the calibration, the settings and the texts; read at
    /// every paint. The window starts placed and shown or hidden by the
    /// projection-available flag.
    explicit CProjectionDlg(const AppState& state, QWidget* parent = nullptr);
    ~CProjectionDlg() override;

    /// The canvas's projector window: a child window of `canvas`, attached
    /// to it, its forwarded input served by it.
    static CProjectionDlg* createFor(CITSViewDlg& canvas, const AppState& state);

    /// The layout it shows and the engine its input goes to (not owned);
    /// `view` is the canvas's view, for the canvas-projector conversion.
    void attach(Project* project, LayoutWorkspace* workspace, const CanvasView* view) override;
    /// The fill tables (process-wide; the name table grows while drawing).
    void setFillColors(FillColors* fill) { mFill = fill; }
    /// Called after forwarded input reached the engine: the canvas carries
    /// out the engine's requests.
    std::function<void()> inputDelivered;

    /// A new calibration block: rebuilds the mapping, places the window
    /// again and shows or hides it by the projection-available flag.
    void calibrationChanged();
    /// Placement on the projector desktop (also when the projection is shown).
    void place();
    bool fullWidth() const { return mFullWidth; }
    const ProjectorMap& map() const { return mMap; }

    /// The canvas marks the static layer stale (state 1).
    void setCacheStale() override {
        if (mCacheState == 0)
            mCacheState = 1;
        mPieceRectsStale = true;
    }
    int cacheState() const { return mCacheState; }
    /// How many placed pieces the last rebuild of the static layer drew: all
    /// of them, or only those placed since when nothing else changed.
    size_t piecesDrawnByLastRebuild() const { return mLastDrawn; }
    /// The canvas pointer moved (canvas pixels): the piece in hand follows
    /// it on the projector.
    void setCanvasPointer(PointPx canvasPx) override;
    ProjectorPx pointer() const { return mPointer; }
    /// The status message over the projection (shared with the canvas).
    /// A new message is shown at least once, whatever moves came before it.
    void setStatusMessage(const std::string& text) override {
        mStatus = QString::fromStdString(text);
        mClearMessage = false;
    }
    void redraw() override { update(); }
    void libraryChanged() override;
    QString statusMessage() const { return mStatus; }

    /// The work-area frame's pixel bounds, recomputed.
    PixelBounds workAreaBounds();
    /// The canvas-projector conversion with freshly computed bounds.
    CanvasProjectorConversion conversion();
    /// Rebuilds the piece pixel rectangles (placed-list order).
    void rebuildPieceRects();
    /// The placed index under a projector pixel by the piece rectangles,
    /// rebuilt first when the placed pieces changed; -1 for none.
    int pieceAt(ProjectorPx p);
    const std::vector<PiecePixelRect>& pieceRects() const { return mPieceRects; }
    /// The correction subtracted from the pointer before it is stored.
    ProjectorPx pointerCorrection() const { return mCorrection; }

    /// The settings that keep the library panel's place: g_win_startx as
    /// placed now, the panel's rectangle when it goes; with a `path` they are
    /// also written to that settings file.
    void storeSettingsIn(Settings* settings, std::string path);

    CPrjGraphicLibDlg* libraryPanel() const { return mLibrary; }
    /// Shows the library panel over the projector's top edge (where the
    /// operator left it when that is still on this window) and brings it up
    /// to date; hides it when it is showing.
    void showLibraryPanel();
    void toggleLibraryPanel();
    /// "投影裁片库" (F4, from any window of the program while the projector
    /// shows): opens or closes the library panel. The main window lists it
    /// in its menu too.
    QAction* libraryAction() const { return mLibraryAction; }
    /// The projector's own menu (Ctrl + right click, or the menu key): the
    /// library panel and hiding the projection.
    void openContextMenu(QPoint globalPos);
    QMenu* contextMenu() const { return mMenu; }
    /// "隐藏投影" from the projector's menu: the main window decides.
    std::function<void()> hideRequested;
    CTransFormDlg* exportPanel() const { return mExport; }
    /// Paints the window into an image of its size (screenshots, tests).
    QImage grabFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    /// The panels go with the window.
    void hideEvent(QHideEvent* event) override;

private:
    void paintInto(QPainter& painter, const QRect& target);
    void rebuildStatic(const QSize& size);
    /// Stores the point and posts the input to the canvas side.
    void post(Input input, QPoint at, int wheelDelta = 0);
    void deliver(Input input, QPoint at, int wheelDelta);
    void placePanels();
    QString handLabel() const;

    const AppState& mState;
    ProjectorMap mMap;
    Project* mProject = nullptr;
    LayoutWorkspace* mWorkspace = nullptr;
    const CanvasView* mView = nullptr;
    FillColors* mFill = nullptr;

    /// What the static layer was drawn from: a rebuild that finds the same
    /// pieces at the front of the placed list and nothing else changed draws
    /// only the pieces placed since over it (each placement redraws the layer).
    struct StaticStamp {
        bool fillPart = false;
        bool movingGroup = false; ///< the selection is left out
        std::vector<size_t> selection;
        int32_t fillMode = 0;
        std::vector<FillEntry> fillSizes, fillNames;
        LeatherHide leather; ///< the hide and zones lie under the pieces
        ZoneColors zoneColors;
        struct Piece {
            PlacementRecord record;
            size_t segmentCount = 0;
            double first[4] = {}; ///< the first segment's end points
            bool operator==(const Piece&) const = default;
        };
        std::vector<Piece> pieces;
    };
    StaticStamp stampOfScene() const;
    static StaticStamp::Piece stampOf(const PlacedPiece& piece);
    StaticStamp mStamp;
    size_t mLastDrawn = 0;
    QImage mCache;
    QSize mCacheSize;
    int mCacheState = -1;
    bool mFullWidth = true;
    bool mPointerMoved = false, mClearMessage = false, mLeftDown = false, mMiddleDown = false;
    ProjectorPx mPointer;
    PointMm mPointerMm;
    bool mHavePointer = false;
    ProjectorPx mCorrection;
    QPoint mLastPoint;
    QString mStatus;
    std::vector<PiecePixelRect> mPieceRects;
    bool mPieceRectsStale = true;
    SavedPanelRect mSavedLibrary;

    CPrjGraphicLibDlg* mLibrary = nullptr;
    CTransFormDlg* mExport = nullptr;
    QAction* mLibraryAction = nullptr;
    QAction* mHideAction = nullptr;
    QMenu* mMenu = nullptr; // owned by the window
};

} // namespace plaquet
