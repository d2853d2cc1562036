// Turns a parsed DXF document into pieces: one per model-space INSERT of a
// block with geometry, one for the geometry drawn directly in model space
// (or one per outer contour when grouping by containment), with their texts.
#pragma once

#include "libs/dxfreader/DxfDocument.h"
#include "libs/curvemath/DrawingLimits.h"
#include "libs/dxfreader/Outline.h"
#include "model/OutlineRecords.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plaquet::dxf {

class TextOutliner;

/// Which label of pattern files a text carried.
enum class TextLabel : uint8_t { None, PieceName, Size };

struct PieceText {
    std::string text; // UTF-8, labels reduced to their values
    Vec2 position;    // insertion point in drawing millimetres
    TextLabel label = TextLabel::None;
};

struct RawPiece {
    std::string name; // UTF-8; empty for loose model-space geometry
    std::vector<PieceText> texts;
    /// Contours in drawing order, drawing millimetres, already in record form
    /// (closed flag, kind, tight box, text mark); `colors` holds each one's colour.
    std::vector<ContourNode> contours;
    std::vector<uint32_t> colors;
};

/// Deepest nesting of blocks drawn; real drawings nest a handful of levels.
constexpr uint32_t kMaxBlockNesting = 32;

struct BuildOptions {
    bool textOutlines = false;
    bool groupByContainment = false;
    /// Limit on entities drawn after expanding blocks and arrays.
    size_t maxEntityInstances = 10'000'000;
    /// Limit on the points drawn.
    size_t maxPoints = curvemath::kMaxDrawingPoints;
};

class PieceBuilder {
public:
    PieceBuilder(const DxfDocument& doc, BuildOptions options, TextOutliner* outliner);

    /// Builds the pieces and hands each to `sink` as soon as it is complete,
    /// in piece order. False with `error()` set when the drawing expands
    /// beyond the limit (pieces already handed over are then void).
    bool build(const std::function<void(RawPiece&&)>& sink);
    bool build(std::vector<RawPiece>& pieces);
    const std::string& error() const { return mError; }

    /// Millimetres per drawing unit, and where that came from.
    double unitScale() const { return mUnitScale; }
    const std::string& unitSource() const { return mUnitSource; }
    std::map<std::string, int>& skipped() { return mSkipped; }
    const std::vector<std::string>& warnings() const { return mWarnings; }

    /// Millimetres per unit of a $INSUNITS code (unitless counts as millimetres).
    static double insUnitsToMm(int code);
    /// An outline as a contour record: lines, or Bezier pairs (with straight
    /// parts as pairs of coincident points) when it holds curves.
    static ContourNode toContour(const OutlinePath& path);
    /// The inverse, for geometry work on finished contours.
    static OutlinePath fromContour(const ContourNode& contour);
    /// "Piece Name: X" and "Size: 42" reduced to their values; other texts as they are.
    static std::string reduceAnnotation(const std::string& text);
    /// The same, telling which label the text carried.
    static PieceText annotation(const std::string& text, Vec2 position);

private:
    struct Context {
        RawPiece* piece = nullptr;
        uint32_t byBlockColor = 0xFFFFFF;
        uint32_t blockLayer = UINT32_MAX;
        int depth = 0;
    };

    void emitEntity(const std::vector<EntityRecord>& list, size_t index, const Projection& m,
                    const Context& ctx);
    void emitBlock(uint32_t block, const Projection& m, const Context& ctx);
    void emitText(const EntityRecord& e, const Projection& m, uint32_t color, const Context& ctx);
    /// Weight, geometry and nesting depth of a block and of every block it
    /// reaches, without recursion.
    void analyseBlock(uint32_t block);
    bool resolve(const EntityRecord& e, const Context& ctx, uint32_t& color);
    void addPath(const Context& ctx, OutlinePath& path);
    /// A polyline without bulges as a record of lines; false (nothing done)
    /// when it has bulges.
    bool emitStraightPolyline(const Context& ctx, const double* d, size_t n, bool closed, bool is3d,
                              const Projection& m, const Affine2& full, uint32_t color);
    void groupLoose(RawPiece& loose, const std::function<void(RawPiece&&)>& sink);
    /// The cells of an INSERT (columns x rows), mapped lazily.
    struct InsertCells {
        uint32_t block = 0;
        long columns = 0, rows = 0;
        Projection outer; // outer * translate(cell offset) * local
        Affine3 local;
        double columnSpacing = 0, rowSpacing = 0, rotation = 0;
        size_t count() const { return static_cast<size_t>(columns) * static_cast<size_t>(rows); }
        Projection cell(size_t k) const;
    };
    bool insertCells(const EntityRecord& e, const Projection& m, InsertCells& cells);
    bool findBlock(const EntityRecord& e, uint32_t& block) const;
    const double* data(const EntityRecord& e) const { return mDoc.pool.data() + e.first; }
    void skip(const std::string& what) { ++mSkipped[what]; }

    const DxfDocument& mDoc;
    BuildOptions mOptions;
    TextOutliner* mOutliner;
    double mUnitScale = 1.0;
    std::string mUnitSource;
    std::map<std::string, int> mSkipped;
    std::vector<std::string> mWarnings;
    std::string mError;
    enum : uint8_t { kUnvisited, kActive, kDone };
    std::vector<uint8_t> mBlockState;  // per block, for analyseBlock
    std::vector<double> mWeight;       // per block: entities it expands to, nested arrays counted
    std::vector<bool> mHasGeometry;    // per block: draws something besides text
    std::vector<uint32_t> mDepth;      // per block: levels of blocks, itself included
    std::vector<uint32_t> mStack;     // blocks being expanded, against recursion
    size_t mInstances = 0;
    bool mOverflow = false;
    size_t mPoints = 0; // points drawn so far, against the drawing limit
    bool mTooManyPoints = false;
    uint32_t mLayerZero = UINT32_MAX;
    OutlinePath mPath; // reused for every entity, so drawing allocates only records
};

} // namespace plaquet::dxf
