// Size marks in the demo: through the library menu, the editor, the display
// selection's size-mark mode and OK, as an operator would.
#include "SizeMarkDemo.h"

#include "app/CPlaquetDlg.h"
#include "libs/pieceproc/PieceProc.h"
#include "platform/TextCodec.h"
#include "projection/ui/CPicButton.h"
#include "sizemarks/core/SizeMarkEditor.h"
#include "sizemarks/ui/CSizeMarkDlg.h"
#include "sizemarks/ui/CSizeMarkViewDlg.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CSelPartShowDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace plaquet {

namespace {

// Prints the reason and returns 1, so callers can write `return fail(...)` as their exit code.
int fail(const char* what) {
    std::fprintf(stderr, "plaquet-demo: size marks: %s\n", what);
    return 1;
}

// Clicks the pane where the outline of the working copy lies at fraction `f`
// of its perimeter.
void clickOutline(CSizeMarkDlg& editor, double f) {
    CSizeMarkViewDlg* pane = editor.view();
    SizeMarkView& view = pane->view();
    // The client size and any pending fit are applied before the transform is read, so the
    // mm-to-pixel mapping matches the pane as it is drawn now.
    view.setClientSize(pane->width(), pane->height());
    view.fitIfPending();
    std::optional<ContourRef> ref = SizeMarkEditor::outlineOf(view.piece());
    // A piece with no outline gets no click. The anchor count then stays low, and the marks == 0
    // check in runSizeMarkDemo reports it.
    if (!ref)
        return;
    ContourNode outline =
        pieceproc::prepareForSizeMarks(view.piece().layers[ref->layer].contours[ref->contour]);
    auto [x, y] = SizeMarkEditor::pointAtFraction(outline, f);
    const SizeMarkTransform& t = view.transform();
    // Inverts the view's transform, pixel = (mm − origin) / scale. For example, x0 = 10, s = 0.5
    // and x = 60 give 100 px.
    QPoint at(int(std::lround((x - t.x0) / t.s)), int(std::lround((y - t.y0) / t.s)));
    QTest::mouseClick(pane, Qt::LeftButton, {}, at);
}

} // namespace

int runSizeMarkDemo(CPlaquetDlg& dlg, const QString& outDir) {
    Project& project = dlg.project();
    // The first piece in size 38 that has a piece of its own name in size 40.
    int drawing = -1, piece = -1;
    // Takes the first size-38 count in any drawing that has a count of the same name in size 40 in
    // the same drawing. The piece < 0 conditions stop both outer loops once a match is found.
    for (size_t d = 0; d < project.drawings.size() && piece < 0; ++d) {
        const DrawingRecord& r = project.drawings[d];
        for (size_t i = 0; i < r.counts.size() && piece < 0; ++i) {
            if (r.counts[i].sizeText() != "38")
                continue;
            for (size_t k = 0; k < r.counts.size(); ++k)
                if (r.counts[k].name() == r.counts[i].name() && r.counts[k].sizeText() == "40") {
                    drawing = int(d);
                    piece = int(i);
                }
        }
    }
    if (piece < 0)
        return fail("the sample has no part in sizes 38 and 40");
    const std::string name = narrowToUtf8(project.drawings[size_t(drawing)].counts[size_t(piece)].name());

    // A library of the sample's sizes.
    SizeLibrary& lib = sizeMarkSession().library;
    // Replaces the session library with a single entry for sizes 38 and 40. Chosen size 0 is "38",
    // the size of the selected piece.
    lib.entries.clear();
    SizeLibEntry entry = SizeLibrary::defaultEntry();
    entry.name = "Demo";
    entry.inward = 1;
    entry.sizes = {"38", "40"};
    entry.patterns = {"VV", "VUH"};
    lib.entries.push_back(entry);
    lib.chosenEntry = 0;
    lib.chosenSize = 0;

    // The edit-shape command run below works with this drawing and piece selected.
    project.selection = {drawing, piece};
    // The previous hooks are saved here and restored after the command, so later demos get the
    // usual dialogs.
    auto oldRun = CPlaquetDlg::runDialog;
    auto oldMessage = CSizeMarkDlg::showMessage;
    CSizeMarkDlg::showMessage = [](QWidget*, const QString&, const QString& m) {
        std::fprintf(stderr, "plaquet-demo: size marks: the editor says: %s\n", qPrintable(m));
    };
    bool shot = false;
    size_t marks = 0;
    // Handles dialogs by type. The selection dialog is accepted as shown, the size-mark editor is
    // driven by hand, and any other dialog goes to the previous hook.
    CPlaquetDlg::runDialog = [&](QDialog& d) -> int {
        if (auto* select = qobject_cast<CSelPartShowDlg*>(&d)) {
            // Size-mark mode shows the part's family: take it as shown.
            select->show();
            QApplication::processEvents();
            select->accept();
            return select->result();
        }
        auto* editor = qobject_cast<CSizeMarkDlg*>(&d);
        if (!editor)
            return oldRun(d);
        // Un-maximised and given a fixed size, so the screenshot has the same size on every run.
        editor->setWindowState(Qt::WindowNoState);
        editor->resize(1400, 860);
        editor->show();
        QApplication::processEvents();
        editor->findChild<QCheckBox*>("1010")->click(); // the other sizes of the part
        QTest::mousePress(editor->findChild<CPicButton*>("marksize"), Qt::LeftButton);
        QApplication::processEvents();
        clickOutline(*editor, 0.12);
        clickOutline(*editor, 0.55);
        // Anchors are counted before OK is clicked, while the editor still holds them.
        marks = editor->editor().view().anchors().size();
        QApplication::processEvents();
        shot = editor->grab().save(QDir(outDir).absoluteFilePath("size_marks.png"));
        editor->findChild<QPushButton*>("1")->click();
        return editor->result();
    };
    // Runs synchronously. Every dialog it opens goes through the hook above, so shot and marks are
    // set once it returns.
    dlg.library()->runCommand(CGraphicLibDlg::kEditShape);
    CPlaquetDlg::runDialog = oldRun;
    CSizeMarkDlg::showMessage = oldMessage;

    if (!shot)
        return fail("the screenshot could not be saved");
    if (marks == 0)
        return fail("no mark was added");
    const DrawingRecord& r = project.drawings[size_t(drawing)];
    size_t carried = 0;
    // Counts merged copies whose source is a different count with the same name in size 40.
    // Together with a copy of the edited piece itself, this shows the marks were carried across
    // sizes.
    for (const MergedCopy& m : r.mergedCopies)
        if (int(m.sourceIndex) != piece && r.counts[m.sourceIndex].sizeText() == "40" &&
            r.counts[m.sourceIndex].name() == r.counts[size_t(piece)].name())
            ++carried;
    if (!r.mergedCopyOf(size_t(piece)) || carried == 0)
        return fail("the marks did not reach the edited copies");
    std::printf("plaquet-demo: size marks: %zu marks on %s 38, carried to size 40; "
                "screenshot size_marks.png\n",
                marks, name.c_str());
    return 0;
}

} // namespace plaquet
