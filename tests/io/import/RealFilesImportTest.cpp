// Drawings nobody here wrote, through the program's readers and both import
// phases: each becomes a record of plausible, normalised pieces.
#include "io/core/DrawingReaders.h"
#include "io/core/FontTextOutliner.h"
#include "io/core/ImportPipeline.h"
#include "model/RingOperations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <set>

using namespace plaquet;
namespace fs = std::filesystem;

namespace {

// The shared test data is looked for first one directory above the source tree and then two above
// it. The second path is returned even if it does not exist, so every caller checks it and skips.
fs::path realWorldFolder() {
    fs::path base = fs::path(PLAQUET_SOURCE_DIR) / "../shared/testdata/realworld";
    if (!fs::exists(base))
        base = fs::path(PLAQUET_SOURCE_DIR) / "../../shared/testdata/realworld";
    return base;
}

// A drawing relative to the data folder, with the number of pieces its record must hold after both
// import phases.
struct RealFile {
    const char* path;
    size_t pieces;
};

}  // namespace

// Each drawing goes through its reader, prepare and finish, and must yield the expected piece
// count, a non-empty name for each piece, and working pieces shifted to the origin with positive
// extent.
TEST(RealFilesImport, EveryFileBecomesARecordOfNormalisedPieces) {
    const fs::path base = realWorldFolder();
    if (!fs::exists(base))
        GTEST_SKIP() << "third-party drawings not present (" << base << ")";
    // The two AAMA pattern files arrive as many pieces (9, 90 and 120), while every other drawing
    // here becomes a single piece.
    const RealFile files[] = {
        {"dxf/ac1003_lines_arcs.dxf", 1},
        {"dxf/acad2017_donuts_lwpolyline_bulges.dxf", 1},
        {"dxf/broken_no_header_recover01.dxf", 1},
        {"dxf/clo_aama_box.dxf", 1},
        {"dxf/clo_aama_pattern.dxf", 9},
        {"dxf/gerber_aama_GMH1006F18.dxf", 90},
        {"dxf/gerber_aama_drill_holes.dxf", 120},
        {"dxf/r12_binary.dxf", 1},
        {"dxf/r12_nonascii_layer.dxf", 1},
        {"dxf/r12_polylines_bulges.dxf", 1},
        {"dxf/r13_dos932_footprint.dxf", 1},
        {"dxf/r2007_splines.dxf", 1},
        {"plt/hp2xx_arcs.plt", 1},
        {"plt/hp2xx_circles.plt", 1},
        {"plt/hpgl2_pe_encoded_plotfile.plt", 1},
        {"ai/ai55_tk_pwrdLogo.ai", 1},
        {"ai/aicc2017_pdf_sticker.ai", 1},
        {"ai/sk1_written_ai3_sample.ai", 1},
    };
    const DrawingReaders readers = DrawingReaders::standard();
    for (const RealFile& f : files) {
        SCOPED_TRACE(f.path);
        const std::string path = (base / f.path).string();
        // Fresh settings for each file, because reading and prepare can change them, and those
        // changes must not carry over to the next drawing.
        Settings s;
        DrawingReadResult read = readers.read(path, s);
        ASSERT_TRUE(read.ok) << read.error;
        ImportPipeline pipeline;
        pipeline.prepare(std::move(read.ring), path, s);
        // A real font outliner is passed, so the vector-text step runs on actual glyphs, as it
        // would in the program.
        std::optional<DrawingRecord> record = pipeline.finish(s, fontTextOutliner());
        ASSERT_TRUE(record);
        ASSERT_EQ(record->pieces.size(), f.pieces);
        ASSERT_EQ(record->workingPieces.size(), f.pieces);
        for (size_t i = 0; i < record->pieces.size(); ++i) {
            EXPECT_FALSE(record->counts[i].name().empty());
            // Normalised means the working piece's bounds start at (0, 0) within 1e-6 and reach
            // some positive x and y.
            Bounds b = pieceBounds(record->workingPieces[i]);
            EXPECT_NEAR(b.minX, 0.0, 1e-6);
            EXPECT_NEAR(b.minY, 0.0, 1e-6);
            EXPECT_GT(b.maxX, 0.0);
            EXPECT_GT(b.maxY, 0.0);
        }
    }
}

// The AAMA pattern's pieces are graded: the size comes from each piece's own
// annotation, so several sizes of the same piece name reach the record.
TEST(RealFilesImport, GradedPatternKeepsItsSizes) {
    const fs::path base = realWorldFolder();
    if (!fs::exists(base))
        GTEST_SKIP() << "third-party drawings not present (" << base << ")";
    const std::string path = (base / "dxf/gerber_aama_GMH1006F18.dxf").string();
    Settings s;
    DrawingReadResult read = DrawingReaders::standard().read(path, s);
    ASSERT_TRUE(read.ok) << read.error;
    ImportPipeline pipeline;
    pipeline.prepare(std::move(read.ring), path, s);
    std::optional<DrawingRecord> record = pipeline.finish(s);
    ASSERT_TRUE(record);
    // The distinct size texts of all 90 pieces; the graded sizes must all be among them.
    std::set<std::string> sizes;
    for (const PieceCount& c : record->counts)
        sizes.insert(c.sizeText());
    for (const char* size : {"42", "44", "46", "48", "52"})
        EXPECT_TRUE(sizes.count(size)) << size;
}

// Pattern pieces that carry "Piece Name:" and "Size:" are named by those two
// alone: the default naming (whole text) gives every piece the same name and
// size as its block name does.
TEST(RealFilesImport, PatternPiecesAreNamedByTheirLabels) {
    const fs::path base = realWorldFolder();
    if (!fs::exists(base))
        GTEST_SKIP() << "third-party drawings not present (" << base << ")";
    const std::string path = (base / "dxf/gerber_aama_GMH1006F18.dxf").string();
    // Reads the file afresh for each call. The naming type and chosen parts are set between
    // prepare and finish, so they take effect only in the finishing phase, which is where naming
    // happens.
    auto names = [&](int32_t txtType) {
        Settings s;
        DrawingReadResult read = DrawingReaders::standard().read(path, s);
        EXPECT_TRUE(read.ok) << read.error;
        ImportPipeline pipeline;
        pipeline.prepare(std::move(read.ring), path, s);
        s.txt_type = txtType;
        s.chosenParts = {-1};
        std::optional<DrawingRecord> record = pipeline.finish(s);
        std::vector<std::pair<std::string, std::string>> out;
        if (record)
            for (const PieceCount& c : record->counts)
                out.emplace_back(c.name(), c.sizeText());
        return out;
    };
    // Naming by text (0) and by block name (1) must give identical name and size pairs for all 90
    // pieces.
    const auto byText = names(0), byBlock = names(1);
    ASSERT_EQ(byText.size(), 90u);
    EXPECT_EQ(byText, byBlock);
    EXPECT_EQ(byText.front(), (std::pair<std::string, std::string>{"GMH1006FBK", "42"}));
}

// Whatever reader refuses a file, its message names the file first.
TEST(RealFilesImport, EveryReaderErrorNamesTheFile) {
    // A per-process directory keeps parallel runs apart. It is removed at the end, since only
    // non-fatal checks come before that.
    const fs::path dir = fs::temp_directory_path() / ("plaquet-named-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Three drawings each reader must refuse: a DXF whose coordinate has a comma, a plot of
    // repeated bytes, and an AI with headers only.
    const std::pair<const char*, std::string> files[] = {
        {"broken drawing.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n12,5\n"},
        {"noise.plt", std::string(4096, '\x9c')},
        {"nothing.ai", "%!PS-Adobe-3.0\n%%EndSetup\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        Settings s;
        DrawingReadResult read = DrawingReaders::standard().read(path.string(), s);
        EXPECT_FALSE(read.ok);
        // rfind with position 0 is true only when the error starts with the file's own name
        // followed by ": ".
        EXPECT_EQ(read.error.rfind(std::string(name) + ": ", 0), 0u) << read.error;
    }
    fs::remove_all(dir);
}

TEST(RealFilesImport, ReaderFailureCarriesTheReason) {
    const fs::path base = realWorldFolder();
    if (!fs::exists(base))
        GTEST_SKIP() << "third-party drawings not present (" << base << ")";
    // Labels only: nothing is drawn, which the reader says rather than
    // handing the import an empty piece.
    Settings s;
    // A plot with labels only must fail with "draws nothing" rather than yield an empty ring.
    DrawingReadResult read =
        DrawingReaders::standard().read((base / "plt/hp2xx_label_dt.plt").string(), s);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("draws nothing"), std::string::npos) << read.error;
    // A path that does not exist must fail with some non-empty reason.
    read = DrawingReaders::standard().read("/nonexistent/model.dxf", s);
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.error.empty());
}

// A text the narrow code page cannot hold whole is reported once, with its
// piece and characters, instead of reaching the name with '?' unnoticed.
TEST(RealFilesImport, TextsTheCodePageCannotHoldAreNoted) {
    const fs::path base = realWorldFolder();
    if (!fs::exists(base))
        GTEST_SKIP() << "third-party drawings not present (" << base << ")";
    std::string error;
    std::vector<std::string> notes;
    // importDrawing runs the reader and both phases in one call. It reports failure through the
    // error argument and collects notes through the pointer.
    auto record =
        importDrawing(DrawingReaders::standard(), (base / "dxf/r12_nonascii_layer.dxf").string(),
                      Settings{}, fontTextOutliner(), error, &notes);
    ASSERT_TRUE(record) << error;
    // Exactly one note, naming piece 1, its whole text and the three characters the narrow code
    // page drops.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("piece 1 \"ABCÄÜÖαβγ\" (Ä Ü Ö)"), std::string::npos) << notes[0];
}
