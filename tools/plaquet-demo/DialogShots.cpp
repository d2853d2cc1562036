// Screenshots of the settings, import, summary, property and rectangle
// dialogs over a small sample layout; nothing is confirmed, so no settings
// file is written.
#include "DialogShots.h"

#include "app/CMoreSetDlg.h"
#include "settings/AppState.h"
#include "io/ui/CFileDlgEx.h"
#include "io/ui/CImportPartSetDlg.h"
#include "io/ui/CImportSetDlg.h"
#include "io/ui/CPreDealDlg.h"
#include "io/ui/CSumInfoDlg.h"
#include "platform/TextCodec.h"
#include "projection/ui/CColor1Dlg.h"
#include "workspace/ui/CAddRectDlg.h"
#include "workspace/ui/CModifyCntDlg.h"
#include "workspace/ui/CPartPropertyDlg.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace plaquet {

namespace {
// One drawing with three piece counts, and five placements given as {piece index, foot}. Piece 0
// is placed three times, twice on foot 1.
Project sampleProject() {
    Project p;
    DrawingRecord d;
    const char* names[][2] = {{"鞋面", "38"}, {"后跟", "38"}, {"A", "39"}};
    // Names are converted from UTF-8 to the narrow encoding, while sizes are passed as they are.
    for (auto& [name, size] : names)
        d.counts.push_back(PieceCount::withDefaults(utf8ToNarrow(name), size));
    p.drawings.push_back(d);
    const int placements[][2] = {{0, 1}, {0, 2}, {1, 1}, {2, 0}, {0, 1}};
    for (auto [piece, foot] : placements) {
        PlacedPiece placed;
        placed.record.setPieceIndex(piece);
        placed.record.setFoot(foot);
        p.placed.add(placed);
    }
    p.selection = {0, 0};
    return p;
}

bool save(QWidget& w, const QString& outDir, const char* name) {
    // The widget is shown and events are processed before grab, so it is laid out when captured.
    // It is hidden again afterwards.
    w.show();
    QApplication::processEvents();
    QString file = QDir(outDir).absoluteFilePath(QStringLiteral("dialog_%1.png").arg(name));
    bool ok = w.grab().save(file);
    w.hide();
    if (!ok)
        std::fprintf(stderr, "plaquet-demo: cannot write %s\n", qPrintable(file));
    return ok;
}
} // namespace

int saveDialogScreenshots(const QString& outDir) {
    AppState& state = appState();
    Settings settings = state.settings; // the dialogs edit a copy
    const std::string path = state.settingsPath();
    Project project = sampleProject();
    // ok &= keeps going after a failure so every screenshot is still attempted. Any failure makes
    // the result 1.
    bool ok = true;

    CMoreSetDlg more(settings, path);
    ok &= save(more, outDir, "settings");
    CFileDlgEx file(settings, path, state.language);
    file.resize(760, 480);
    ok &= save(file, outDir, "import_file");
    CPreDealDlg preDeal(settings, state.language);
    ok &= save(preDeal, outDir, "pre_processing");
    CImportPartSetDlg partSet(settings, path, state.language);
    ok &= save(partSet, outDir, "import_pieces");
    CImportSetDlg naming("vamp#x#38", "BLK1", settings, path, state.language);
    ok &= save(naming, outDir, "dxf_naming");
    CSumInfoDlg summary(project, state.language);
    ok &= save(summary, outDir, "summary");
    CPartPropertyDlg properties(project, settings, path, state.language);
    // Refresh is called with an empty argument before the capture.
    properties.Refresh({});
    properties.resize(300, 420);
    ok &= save(properties, outDir, "piece_properties");
    CModifyCntDlg batch(3, true, state.language);
    ok &= save(batch, outDir, "batch_quantities");
    // drawings[0] exists because sampleProject always adds one drawing.
    CAddRectDlg rect(project.drawings[0], settings, path, state.language);
    ok &= save(rect, outDir, "add_rectangle");
    CColor1Dlg colour(state.language);
    // The text colour is taken from the settings copy.
    colour.setColour(uint32_t(settings.txt_clr));
    ok &= save(colour, outDir, "text_colour");
    if (ok)
        std::printf("plaquet-demo: dialog screenshots saved to %s\n", qPrintable(outDir));
    return ok ? 0 : 1;
}

} // namespace plaquet
