// The piece library's context menu as the operator uses it: a right click on a
// piece and an entry of the menu, each answered through its window.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "platform/qt/NarrowText.h"
#include "sizemarks/core/SizeMarkView.h"
#include "sizemarks/ui/CMarkSizeLibDlg.h"
#include "sizemarks/ui/CSizeMarkDlg.h"
#include "sizemarks/ui/CSizeMarkViewDlg.h"
#include "workspace/ui/CGraphicLibDlg.h"
#include "workspace/ui/CPartPropertyDlg.h"
#include "workspace/ui/CSelPartShowDlg.h"
#include "workspace/ui/CSelPartShowViewDlg.h"

#include "../WidgetFind.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace plaquet::op {
namespace {

const std::string kSample = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";

/// Points on the outline of the piece in the editor, in the view's pixels:
/// the middles of its longest straight runs, longest first.
std::vector<QPoint> outlinePoints(SizeMarkView& view) {
    std::vector<std::pair<double, QPoint>> found;
    const SizeMarkTransform& t = view.transform();
    for (const LayerNode& layer : view.piece().layers)
        for (const ContourNode& c : layer.contours)
            for (const SegmentNode& s : c.segments) {
                const double length = std::hypot(s.x1() - s.x0(), s.y1() - s.y0());
                found.push_back({length, QPoint(t.toPixelX((s.x0() + s.x1()) / 2),
                                                t.toPixelY((s.y0() + s.y1()) / 2))});
            }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QPoint> points;
    for (size_t i = 0; i < found.size() && i < 8; ++i)
        points.push_back(found[i].second);
    return points;
}

// 32780 "编辑裁片图形" opens the size-mark editor for the piece clicked; its
// size-mark tool reaches the size tooth library ("..."), and a click on the
// outline puts a tooth pattern on the piece, which OK keeps.
TEST(OperatorLibraryMenu, EditShapeOpensTheSizeMarkEditorWithItsToothLibrary) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.importDrawing(kSample));
    screenshot("imported");

    bool libraryShown = false, marked = false;
    std::string refused;
    Answer editor = Answer::when<CSizeMarkDlg>([&](CSizeMarkDlg& dlg) {
        screenshot("editor");
        // The size-mark tool shows the tooth library's choice and its "...".
        click(dlg.findChild<QWidget*>("marksize"));
        auto* more = test::byControlId<QAbstractButton>(&dlg, 1050);
        ASSERT_TRUE(more && more->isVisible());
        Answer library = Answer::when<CMarkSizeLibDlg>([&](CMarkSizeLibDlg& lib) {
            screenshot("tooth-library");
            click(test::byTextId<QAbstractButton>(&lib, 1));
        });
        click(more);
        libraryShown = library.wait();
        ASSERT_NE(test::byControlId<QComboBox>(&dlg, 1069)->count(), 0);

        // A tooth pattern on the outline.
        SizeMarkView& view = dlg.view()->view();
        for (QPoint at : outlinePoints(view)) {
            click(dlg.view(), at);
            if (!view.anchors().empty())
                break;
        }
        marked = !view.anchors().empty();
        screenshot("tooth-pattern");
        click(test::byControlId<QAbstractButton>(&dlg, 1));
    });
    ASSERT_TRUE(program.libraryCommand(0, 0, CGraphicLibDlg::kEditShape))
        << "编辑裁片图形 cannot be chosen";
    ASSERT_TRUE(waitFor([&] { return editor.done() && windowsOf<CSizeMarkDlg>().isEmpty(); }))
        << "the size-mark editor did not open, or did not close with OK";
    EXPECT_TRUE(libraryShown) << "the size tooth library did not open from the editor";
    EXPECT_TRUE(marked) << "no tooth pattern was put on the outline";
    EXPECT_TRUE(program.window().session().changed()) << "OK kept no edited copy of the piece";
    screenshot("after-editor");
}

} // namespace
} // namespace plaquet::op

namespace plaquet::op {
namespace {

int visibleInRow(ProgramUnderTest& program, int drawing) {
    const auto counts = program.window().library()->visibility().visibleCounts();
    return drawing < int(counts.size()) ? counts[size_t(drawing)] : -1;
}

// 32784 "裁片显示设置": a family picked in the list, its first piece clicked
// in the preview (hidden), OK; the library no longer shows that piece.
TEST(OperatorLibraryMenu, DisplaySettingsHidesAPieceClickedInThePreview) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.importDrawing(kSample));
    const int shownBefore = visibleInRow(program, 0);
    std::string hiddenName;
    Answer display = Answer::when<CSelPartShowDlg>([&](CSelPartShowDlg& dlg) {
        screenshot("display-settings");
        QListWidget* families = dlg.families();
        ASSERT_GT(families->count(), 0);
        const QRect item = families->visualItemRect(families->item(0));
        click(families->viewport(), QPoint(item.right() - 10, item.center().y()));
        CSelPartShowViewDlg* preview = dlg.preview();
        ASSERT_TRUE(waitFor([&] { return preview->listedAt(preview->cellRect(0).center()) >= 0; }))
            << "the family chosen in the list shows no piece in the preview";
        // The whole page of 8 x 3 pieces shows.
        EXPECT_LT(preview->cellRect(23).right(), preview->width());
        EXPECT_LT(preview->cellRect(23).bottom(), preview->height());
        click(preview, preview->cellRect(0).center());
        screenshot("piece-hidden-in-preview");
        click(test::byControlId<QAbstractButton>(&dlg, 1));
    });
    ASSERT_TRUE(program.libraryCommand(0, 0, CGraphicLibDlg::kDisplaySettings));
    ASSERT_TRUE(waitFor([&] { return display.done() && windowsOf<CSelPartShowDlg>().isEmpty(); }));
    EXPECT_EQ(visibleInRow(program, 0), shownBefore - 1) << "the library shows every piece still";
    screenshot("library-after");
}

// The other entries: 32782 shows the piece in the properties panel, 32790
// merges the drawing's connected lines (and says so), 32786 deletes the
// piece, 32788 the whole drawing.
TEST(OperatorLibraryMenu, PropertiesMergeDeletePieceAndDeleteDrawing) {
    ProgramUnderTest program;
    CPlaquetDlg& main = program.window();
    ASSERT_TRUE(program.importDrawing(kSample));
    ASSERT_TRUE(program.importDrawing(kSample));
    auto nameField = [&] { return test::byControlId<QLineEdit>(main.properties(), 1002); };

    ASSERT_TRUE(program.libraryCommand(0, 1, CGraphicLibDlg::kProperties));
    EXPECT_EQ(nameField()->text(), fromNarrow(main.project().drawings[0].counts[1].name()));

    {
        MessageBoxes boxes;
        ASSERT_TRUE(program.libraryCommand(0, 0, CGraphicLibDlg::kMergeLines));
        EXPECT_TRUE(waitFor([&] { return !boxes.texts().isEmpty(); }));
        EXPECT_TRUE(main.session().changed());
    }

    const int shown = visibleInRow(program, 0);
    ASSERT_TRUE(program.libraryCommand(0, 0, CGraphicLibDlg::kDeletePiece));
    EXPECT_EQ(visibleInRow(program, 0), shown - 1);
    // The first row (one piece short now) goes whole; the second stays.
    const size_t other = main.project().drawings[1].counts.size();
    ASSERT_TRUE(program.libraryCommand(0, 0, CGraphicLibDlg::kDeleteDrawing));
    ASSERT_EQ(main.project().drawings.size(), 1u);
    EXPECT_EQ(main.project().drawings[0].counts.size(), other) << "the other drawing went";
    screenshot("after-deletes");
}

// Properties: a new name typed into the panel's name field (Enter) is the
// piece's name from then on, in the library too.
TEST(OperatorProperties, RenameInThePanel) {
    ProgramUnderTest program;
    CPlaquetDlg& main = program.window();
    ASSERT_TRUE(program.importDrawing(kSample));
    click(main.library()->viewport(), program.libraryCell(0, 0));
    auto* name = test::byControlId<QLineEdit>(main.properties(), 1002);
    ASSERT_FALSE(name->isReadOnly());
    typeInto(name, "Toecap");
    key(name, Qt::Key_Return);
    EXPECT_EQ(fromNarrow(main.project().drawings[0].counts[0].name()), "Toecap");
    EXPECT_TRUE(main.session().changed());
    screenshot("renamed");
}

} // namespace
} // namespace plaquet::op
