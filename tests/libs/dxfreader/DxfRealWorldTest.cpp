// Real drawings that nobody here wrote must read into plausible pieces.
#include "DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace plaquet::dxf::test {
namespace {

// PLAQUET_TESTDATA points elsewhere when the checkout has no sibling shared/.
std::filesystem::path realWorldDir() {
    // The environment variable takes precedence over the source-tree default. Its value is joined
    // with realworld/dxf, so it must name the testdata root and not the dxf folder itself.
    if (const char* env = std::getenv("PLAQUET_TESTDATA"))
        return std::filesystem::path(env) / "realworld/dxf";
    // PLAQUET_SOURCE_DIR has to be a string literal, because adjacent-literal concatenation builds
    // this path at compile time.
    return PLAQUET_SOURCE_DIR "/../shared/testdata/realworld/dxf";
}

// Each listed file must parse and yield the expected piece count, first piece name and first piece
// text. Every piece's box must also be finite, with a width plus height above 0.1 and below 1e6.
TEST(DxfRealWorldTest, EveryFileReadsIntoPlausiblePieces) {
    const std::filesystem::path dir = realWorldDir();
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << dir << " is absent (third-party test files are not in every checkout)";
    // A null firstText skips the text check, while an empty string requires the first piece's text
    // to be empty.
    struct Case {
        const char* file;
        size_t pieces;
        const char* firstName;
        const char* firstText;
    } cases[] = {
        {"ac1003_lines_arcs.dxf", 1, "", ""},
        {"acad2017_donuts_lwpolyline_bulges.dxf", 1, "", "REVDATE#USER#FNAME"},
        {"broken_no_header_recover01.dxf", 1, "", nullptr},
        {"clo_aama_box.dxf", 1, "Pattern2D_4937_M", "Pattern2D_4937#M"},
        {"clo_aama_pattern.dxf", 9, "11_M", nullptr},
        {"gerber_aama_GMH1006F18.dxf", 90, "GMH1006FBK_42", "GMH1006FBK#42"},
        {"gerber_aama_drill_holes.dxf", 120, "SS17_M POLO REG FR_42", "SS17_M POLO REG FR#42"},
        {"r12_binary.dxf", 1, "", ""},
        {"r12_nonascii_layer.dxf", 1, "", "ABCÄÜÖαβγ"},
        {"r12_polylines_bulges.dxf", 1, "", ""},
        {"r13_dos932_footprint.dxf", 1, "", ""},
        {"r2007_splines.dxf", 1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DxfReader reader;
        // An ASSERT failure returns from the whole test, so the files after a failing one go
        // unchecked; the reader's error text is printed with the failure.
        ASSERT_GT(reader.parseFile(dir / c.file), 0) << reader.error();
        EXPECT_EQ(reader.pieces().size(), c.pieces);
        EXPECT_EQ(reader.pieceNames()[0], c.firstName);
        if (c.firstText) {
            EXPECT_EQ(reader.pieceTexts()[0], c.firstText);
        }
        for (const auto& p : reader.pieces()) {
            auto box = pieceBox(p);
            for (double v : box)
                EXPECT_TRUE(std::isfinite(v));
            // This sum is width plus height. A piece whose contours all carry a mark keeps
            // pieceBox's 1e300 sentinels, giving -2e300 + -2e300 here, so it fails this check even
            // though the isfinite checks pass.
            EXPECT_GT(box[2] - box[0] + box[3] - box[1], 0.1);
            EXPECT_LT(box[2] - box[0] + box[3] - box[1], 1e6); // millimetres, not metres
        }
    }
}

// The two pattern files must end with different unit scales: 25.4 for the first and 1.0 for the
// second.
TEST(DxfRealWorldTest, PatternFilesTakeTheirUnitsFromTheNote) {
    const std::filesystem::path dir = realWorldDir();
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << dir << " is absent (third-party test files are not in every checkout)";
    DxfReader english, metric;
    ASSERT_GT(english.parseFile(dir / "clo_aama_box.dxf"), 0);
    EXPECT_DOUBLE_EQ(english.unitScale(), 25.4);
    ASSERT_GT(metric.parseFile(dir / "gerber_aama_GMH1006F18.dxf"), 0);
    EXPECT_DOUBLE_EQ(metric.unitScale(), 1.0);
}

} // namespace
} // namespace plaquet::dxf::test
