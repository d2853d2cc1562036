// The toolbar panel: the project, import, export, settings and photograph
// buttons. Buttons post their commands to the main window; keys that belong
// to the layout go on to the canvas.
#pragma once

#include <QWidget>

#include <functional>
#include <map>

class QPushButton;

namespace plaquet {

class CBlockInfo : public QWidget {
    Q_OBJECT
public:
    /// Size the panel is designed at; the main window enlarges it once.
    static constexpr int kTemplateWidth = 220;
    static constexpr int kTemplateHeight = 160;

    enum ButtonId {
        kImport = 1025,
        kExport = 1026,
        kExportCut = 1097,
        kNew = 1030,
        kSave = 1031,
        kOpen = 1032,
        kSettings = 1033,
        kProjection = 1034,
        kPhotograph = 1087,
        kExportDrawing = 1241, ///< "导出DXF/SVG": the layout as DXF and SVG files
        kDetectHide = 1242,    ///< "识别皮料": the hide tools, finding the hide on the photograph
        kAutoFill = 1270,      ///< "自动填充": fill the rest with the pieces still to cut
    };

    /// Posts its commands to `mainWindow`, which is also its parent.
    explicit CBlockInfo(QWidget* mainWindow);

    QPushButton* button(int id) const;
    /// Receives the layout keys (key, modifiers, pressed); returns whether
    /// the key was used.
    using KeyHandler = std::function<bool(int key, Qt::KeyboardModifiers mods, bool down)>;
    void setKeyHandler(KeyHandler handler) { mKeyHandler = std::move(handler); }
    /// Key handling shared with the main window.
    bool handleKey(QKeyEvent* event, bool down);

signals:
    void settingsRequested();
    void photographRequested();
    void drawingExportRequested();
    /// "显示投影" / "隐藏投影".
    void projectionToggled();
    void hideToolRequested();
    void autoFillRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* mMainWindow;
    std::map<int, QPushButton*> mButtons;
    KeyHandler mKeyHandler;
};

} // namespace plaquet
