// 导入 of each drawing kind the program reads, through the toolbar, the
// import file dialog (the path typed, Enter) and the naming dialog.
#include "OperatorDriver.h"
#include "ProgramUnderTest.h"

#include "app/CBlockInfo.h"
#include "io/ui/CFileDlgEx.h"
#include "libs/curvemath/DrawingLimits.h"
#include "workspace/ui/CGraphicLibDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdio>
#include <string>

namespace plaquet::op {
namespace {

/// Two closed squares of `sideMm` in HP-GL (40 units per mm).
std::string pltSquares(int sideMm) {
    const int s = sideMm * 40, gap = (sideMm + 20) * 40;
    char text[256];
    std::snprintf(text, sizeof text,
                  "IN;SP1;PU0,0;PD%d,0,%d,%d,0,%d,0,0;PU%d,0;PD%d,0,%d,%d,%d,%d,%d,0;PU;", s, s, s,
                  s, gap, gap + s, gap + s, s, gap, s, gap);
    return text;
}

/// A PDF-based AI file with two filled rectangles of `sideMm` (points of 1/72 in).
std::string aiSquares(int sideMm) {
    const double pt = sideMm * 72 / 25.4;
    char content[256];
    std::snprintf(content, sizeof content, "0 0 %.2f %.2f re f %.2f 0 %.2f %.2f re f\n", pt, pt,
                  pt * 1.3, pt, pt);
    const std::string stream = content;
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1200 1200] /Resources <<>> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream"};
    std::string file = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        file += line;
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
            " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return file;
}

TEST(OperatorImport, EachDrawingKindLandsInTheLibrary) {
    ProgramUnderTest program;
    const std::string plt = program.dir().write("squares.plt", pltSquares(120));
    const std::string ai = program.dir().write("squares.ai", aiSquares(120));
    const std::string dxf = PLAQUET_SOURCE_DIR "/resources/MorvanePlaquet/Samples/shoe_model.dxf";
    const std::pair<const char*, std::string> kinds[] = {{"DXF", dxf}, {"PLT", plt}, {"AI", ai}};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const auto& [kind, path] = kinds[i];
        ASSERT_TRUE(program.importDrawing(path)) << kind << " was not imported";
        const DrawingRecord& drawing = program.window().project().drawings.back();
        EXPECT_FALSE(drawing.counts.empty()) << kind;
        // The library shows the new row with its pieces.
        EXPECT_EQ(program.window().library()->visibility().visibleCounts().size(), i + 1) << kind;
        screenshot(QStringLiteral("imported-%1").arg(kind));
    }
    EXPECT_TRUE(program.window().session().changed());
}

// A small plot of circles 750 mm across: each is one instruction, but their
// outlines come to more line sections than the layout holds. The window says
// so, naming the file and the limit, and is ready for the next import.
TEST(OperatorImport, CurvesTooLongForTheLayoutAreRefusedWithTheLimit) {
    ProgramUnderTest program;
    std::string plot = "IN;SP1;";
    for (int i = 0; i < 10000; ++i)
        plot += "PU" + std::to_string((i % 100 + 2) * 30000) + "," +
                std::to_string((i / 100 + 2) * 30000) + ";CI15000;";
    const std::string path = program.dir().write("huge-circles.plt", plot + "PU;SP0;");
    MessageBoxes boxes;
    Answer file = Answer::when<CFileDlgEx>([&](CFileDlgEx& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        typeInto(name, QString::fromStdString(path));
        key(name, Qt::Key_Return);
    });
    click(program.toolbarButton(CBlockInfo::kImport));
    ASSERT_TRUE(file.wait()) << "no file dialog";
    ASSERT_TRUE(waitFor([&] { return boxes.said("too long to import"); }))
        << boxes.texts().join("\n").toStdString();
    const QString said = boxes.texts().filter("too long to import").front();
    EXPECT_TRUE(said.contains(QString::fromStdString(path))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::number(curvemath::kMaxCurveSections))) << said.toStdString();
    EXPECT_TRUE(waitFor([&] { return !program.window().importBusy(); }));
    EXPECT_TRUE(program.window().project().drawings.empty());
    // The next drawing imports as usual.
    EXPECT_TRUE(program.importDrawing(program.dir().write("squares.plt", pltSquares(120))));
}

} // namespace
} // namespace plaquet::op
