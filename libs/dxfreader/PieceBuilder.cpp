// Entities are converted with the full map from their own coordinates to
// drawing millimetres (object coordinate system, block inserts, units), so
// arcs are cut finely enough for their drawn size and mirrored or unevenly
// scaled inserts turn circles into the right ellipses.
#include "PieceBuilder.h"

#include "libs/dxfreader/AciColors.h"
#include "libs/dxfreader/Curves.h"
#include "libs/dxfreader/TextOutliner.h"
#include "libs/curvemath/CurveMath.h"
#include "libs/curvemath/DrawingLimits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace plaquet::dxf {

namespace {

// Turns a parsed DXF document into pieces, each a list of contours with one colour per contour
// plus text annotations, and hands them to a sink. build() first picks a unit scale and walks the
// block tree once (analyseBlock) to estimate how many entities the inserts expand to and how deep
// they nest, refusing a drawing that nests too deep. It then walks the model entities: each INSERT
// whose block draws geometry becomes one piece per array cell, and everything else collects in one
// loose piece that groupLoose can split by containment. emitEntity, emitText and emitBlock recurse
// through the inserts, turning each entity into an OutlinePath that addPath (or
// emitStraightPolyline directly) stores as contour records. The counters mPoints and mInstances,
// the flags mOverflow and mTooManyPoints, mSkipped, mWarnings, mStack and the reused mPath are
// shared across the whole walk, so one builder serves one build.
constexpr double kPi = std::numbers::pi;
// Degrees to radians: DXF gives ARC angles, INSERT and TEXT rotations in degrees, so 90 * kDeg is
// pi / 2.
constexpr double kDeg = kPi / 180;

// Object coordinate system of an extrusion direction ("arbitrary axis"
// rule): object coordinates to world coordinates, a rotation whose columns
// are the object x and y axes and the extrusion. An extrusion that is no
// direction (zero or not a number) is taken as the world z axis.
Affine3 ocsRotation(const Vec3& n0) {
    // Both early returns hand back this default Affine3, which stands for the world frame.
    Affine3 r;
    if (n0.x == 0 && n0.y == 0 && n0.z > 0)
        return r;
    double len = std::sqrt(n0.x * n0.x + n0.y * n0.y + n0.z * n0.z);
    // The negated comparison also catches a length that is not a number, since any comparison with
    // NaN is false.
    if (!(len > 1e-12) || !std::isfinite(len))
        return r;
    Vec3 n{n0.x / len, n0.y / len, n0.z / len};
    Vec3 ax;
    // Example: n = (0, 0, -1) takes this branch, giving ax = (-1, 0, 0) and ay = (0, 1, 0), so
    // object x runs along world -x and the drawing is mirrored.
    if (std::abs(n.x) < 1.0 / 64 && std::abs(n.y) < 1.0 / 64)
        ax = {n.z, 0, -n.x}; // world Y cross N
    else
        ax = {-n.y, n.x, 0}; // world Z cross N
    double al = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
    ax = {ax.x / al, ax.y / al, ax.z / al};
    // ay = n cross ax, so (ax, ay, n) is a right-handed frame of unit vectors.
    Vec3 ay{n.y * ax.z - n.z * ax.y, n.z * ax.x - n.x * ax.z, n.x * ax.y - n.y * ax.x};
    const Vec3 columns[3] = {ax, ay, n};
    // Each axis becomes a column, so multiplying an object point gives x*ax + y*ay + z*n in world
    // coordinates.
    for (int j = 0; j < 3; ++j) {
        r.m[0][j] = columns[j].x;
        r.m[1][j] = columns[j].y;
        r.m[2][j] = columns[j].z;
    }
    return r;
}

// The plane of an entity drawn in its object coordinates at `elevation`
// (its z there), as a map from its x and y to drawing millimetres.
Affine2 ocsPlane(const Projection& m, const Vec3& extrusion, double elevation) {
    return (m * ocsRotation(extrusion)).plane(elevation);
}

// False as soon as one value is NaN or infinite; an empty list gives true.
bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
// which is undefined behaviour.
std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Only spaces and tabs count as blank; a string of blanks alone gives an empty string.
std::string trimmed(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// A contour whose end lies closer than this to its start ends where it
// began. DXF writers round to six decimals, angles too: an ellipse ending at
// 6.283185 instead of 2 pi leaves 0.3 micrometres per metre of radius, which
// is rounding, not an opening.
constexpr double kCloseGapMm = 0.001;

// Strictly less than kCloseGapMm, in drawing millimetres, so it is only meaningful after the map
// to millimetres.
bool meetsStart(Vec2 end, Vec2 start) {
    return std::hypot(end.x - start.x, end.y - start.y) < kCloseGapMm;
}

} // namespace

// The per-block tables are indexed by block number and sized once here, as analyseBlock and build
// index them without checks. mLayerZero changes from its default only when a layer named "0"
// exists, and the skipped counts start from those the reader collected.
PieceBuilder::PieceBuilder(const DxfDocument& doc, BuildOptions options, TextOutliner* outliner)
    : mDoc(doc), mOptions(options), mOutliner(outliner) {
    mBlockState.assign(doc.blocks.size(), kUnvisited);
    mHasGeometry.assign(doc.blocks.size(), false);
    mWeight.assign(doc.blocks.size(), 0);
    mDepth.assign(doc.blocks.size(), 0);
    auto it = doc.layerIndex.find("0");
    if (it != doc.layerIndex.end())
        mLayerZero = it->second;
    mSkipped = doc.skipped;
}

// Millimetres per drawing unit for a $INSUNITS code; for example code 1 gives 25.4, so a line of
// length 2 becomes 50.8 mm under the root projection.
double PieceBuilder::insUnitsToMm(int code) {
    switch (code) {
    case 1:
        return 25.4;
    case 2:
        return 304.8;
    case 3:
        return 1609344.0;
    case 4:
        return 1.0;
    case 5:
        return 10.0;
    case 6:
        return 1000.0;
    case 7:
        return 1e6;
    case 8:
        return 25.4e-6;
    case 9:
        return 0.0254;
    case 10:
        return 914.4;
    case 11:
        return 1e-7;
    case 12:
        return 1e-6;
    case 13:
        return 1e-3;
    case 14:
        return 100.0;
    case 15:
        return 1e4;
    case 16:
        return 1e5;
    case 17:
        return 1e12;
    case 18:
        return 1.495978707e14;
    case 19:
        return 9.4607304725808e18;
    case 20:
        return 3.0856775814913673e19;
    case 21:
        return 1200.0 / 3937.0 * 1000.0;
    default:
        return 1.0; // unitless and unknown codes: millimetres
    }
}

// The text of an annotation with its label removed, such as "12" for "Size: 12".
std::string PieceBuilder::reduceAnnotation(const std::string& text) {
    return annotation(text, {}).text;
}

// Only the first 16 characters are lowercased and searched, so a label must start within them
// after leading spaces and tabs. Lowercasing keeps positions, so `at` indexes the original text
// too. Example: "  Piece Name:  Front " gives "Front" with kind PieceName; "Front" alone is kept
// whole with kind None.
PieceText PieceBuilder::annotation(const std::string& text, Vec2 position) {
    std::string low = lowerAscii(text.substr(0, 16));
    const std::pair<std::string_view, TextLabel> labels[] = {{"piece name:", TextLabel::PieceName},
                                                             {"size:", TextLabel::Size}};
    for (const auto& [label, kind] : labels) {
        size_t at = low.find_first_not_of(" \t");
        if (at != std::string::npos && low.compare(at, label.size(), label) == 0)
            return {trimmed(std::string_view(text).substr(at + label.size())), position, kind};
    }
    return {text, position, TextLabel::None};
}

// Returns false for an entity whose effective layer is hidden, counting it as skipped; otherwise
// fills color. Precedence: the entity's true colour, then ACI 0 (by block) taking the insert's
// colour from the context, then 256 (by layer) or any code outside 1 to 255 taking the layer's
// true colour or its ACI, and last the entity's own ACI.
bool PieceBuilder::resolve(const EntityRecord& e, const Context& ctx, uint32_t& color) {
    uint32_t layerIndex = e.layer;
    if (layerIndex == mLayerZero && ctx.blockLayer != UINT32_MAX)
        layerIndex = ctx.blockLayer; // layer 0 inside a block takes the insert's layer
    const LayerRecord& layer = mDoc.layers[layerIndex];
    if (!layer.visible) {
        skip("entity on a hidden layer");
        return false;
    }
    if (e.trueColor >= 0) {
        color = trueColorToWindowsRgb(static_cast<uint32_t>(e.trueColor));
    } else if (e.aci == 0) {
        color = ctx.byBlockColor;
    } else if (e.aci == 256 || e.aci < 0 || e.aci > 256) {
        color = layer.trueColor >= 0 ? trueColorToWindowsRgb(static_cast<uint32_t>(layer.trueColor))
                                     : aciToWindowsRgb(layer.aci);
    } else {
        color = aciToWindowsRgb(e.aci);
    }
    return true;
}

// A contour with only straight segments stores one line record per segment; once any segment is
// curved, every segment becomes a start/end record pair holding p0, p1 and p2, p3. fromContour
// reads both layouts back, and a mark of 1 tells it the contour came from text.
ContourNode PieceBuilder::toContour(const OutlinePath& path) {
    ContourNode c;
    c.setClosed(path.closed ? 1 : 0);
    const bool curves = path.hasCurves();
    c.setKind(curves ? ContourNode::kKindCurves : ContourNode::kKindLines);
    double x0, y0, x1, y1;
    path.bounds(x0, y0, x1, y1);
    c.setBox(x0, y0, x1, y1);
    if (path.fromText)
        c.setMark(1.0);
    // Two records per segment in curved contours, one in straight ones.
    c.segments.reserve(path.segments.size() * (curves ? 2 : 1));
    for (const PathSegment& s : path.segments) {
        if (s.curve) {
            c.segments.push_back(
                SegmentNode::make(SegmentNode::kCurveStart, s.p0.x, s.p0.y, s.p1.x, s.p1.y));
            c.segments.push_back(
                SegmentNode::make(SegmentNode::kCurveEnd, s.p2.x, s.p2.y, s.p3.x, s.p3.y));
        } else if (curves) {
            // A line inside a curved contour is a pair with coincident points.
            c.segments.push_back(
                SegmentNode::make(SegmentNode::kCurveStart, s.p0.x, s.p0.y, s.p0.x, s.p0.y));
            c.segments.push_back(
                SegmentNode::make(SegmentNode::kCurveEnd, s.p3.x, s.p3.y, s.p3.x, s.p3.y));
        } else {
            c.segments.push_back(SegmentNode::line(s.p0.x, s.p0.y, s.p3.x, s.p3.y));
        }
    }
    return c;
}

// A start record followed by an end record becomes one cubic; any other record, including a lone
// start record, becomes a line from its first to its second point. The stored box is not read
// back.
OutlinePath PieceBuilder::fromContour(const ContourNode& c) {
    OutlinePath p;
    p.closed = c.closed() != 0;
    p.fromText = c.mark() != 0;
    const auto& s = c.segments;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].kind() == SegmentNode::kCurveStart && i + 1 < s.size() &&
            s[i + 1].kind() == SegmentNode::kCurveEnd) {
            p.segments.push_back(PathSegment::cubic({s[i].x0(), s[i].y0()}, {s[i].x1(), s[i].y1()},
                                                    {s[i + 1].x0(), s[i + 1].y0()},
                                                    {s[i + 1].x1(), s[i + 1].y1()}));
            ++i;
        } else {
            p.segments.push_back(PathSegment::line({s[i].x0(), s[i].y0()}, {s[i].x1(), s[i].y1()}));
        }
    }
    return p;
}

// Drops an empty path, skips the whole path if any control point is not a number, counts its
// points against maxPoints, closes it when its end meets its start, and stores it as one contour
// with its colour. contours and colors stay index-aligned.
void PieceBuilder::addPath(const Context& ctx, OutlinePath& path) {
    if (path.segments.empty())
        return;
    for (const auto& s : path.segments)
        if (!finite({s.p0.x, s.p0.y, s.p1.x, s.p1.y, s.p2.x, s.p2.y, s.p3.x, s.p3.y})) {
            skip("entity with coordinates that are not numbers");
            return;
        }
    // The points are counted before the check, so the count that overflowed includes this rejected
    // path.
    mPoints += path.segments.size() + 1;
    if (mPoints > mOptions.maxPoints) {
        // Stops drawing before the records of this path are made.
        mTooManyPoints = true;
        mOverflow = true;
        return;
    }
    // Example: an ellipse ending 0.0003 mm from its start is flagged closed and its end is moved
    // exactly onto the start. A curved last segment keeps its second control point, so only its
    // end moves, not its end tangent.
    if (path.segments.size() > 1 && meetsStart(path.segments.back().p3, path.segments.front().p0)) {
        path.closed = true;
        PathSegment& last = path.segments.back();
        if (!last.curve)
            last.p2 = path.segments.front().p0;
        last.p3 = path.segments.front().p0;
    }
    ctx.piece->contours.push_back(toContour(path));
    ctx.piece->colors.push_back(path.color);
}

// Most polylines of large drawings are straight: their records are made
// directly from the vertices, without the outline in between (which takes
// more memory per segment than the record itself).
bool PieceBuilder::emitStraightPolyline(const Context& ctx, const double* d, size_t n, bool closed,
                                        bool is3d, const Projection& m, const Affine2& full,
                                        uint32_t color) {
    // For a 2D polyline the third value of each vertex is its bulge; one finite bulge of 1e-10 or
    // more sends it back to the general way (return false). A 3D polyline always takes this way.
    if (!is3d)
        for (size_t i = 0; i < n; ++i)
            if (std::isfinite(d[3 * i + 2]) && std::abs(d[3 * i + 2]) >= 1e-10)
                return false;
    // A closed polyline has n chords, the last back to vertex 0; an open one has n - 1. The points
    // are counted before any chord is dropped.
    const size_t last = closed ? n : n - 1;
    mPoints += last + 1;
    if (mPoints > mOptions.maxPoints) {
        mTooManyPoints = true;
        mOverflow = true;
        // True here means the polyline is dealt with, so the caller does not draw it again the
        // general way.
        return true;
    }
    ContourNode c;
    c.segments.reserve(last);
    curvemath::Box box;
    Vec2 first, end;
    for (size_t i = 0; i < last; ++i) {
        const double* a = d + 3 * i;
        // The modulo gives the closing chord: i = n - 1 ends at vertex 0.
        const double* b = d + 3 * ((i + 1) % n);
        const Vec2 chord{b[0] - a[0], b[1] - a[1]};
        const double chordZ = is3d ? b[2] - a[2] : 0;
        // A repeated vertex draws nothing; a chord that is not a number
        // neither (as on the general way).
        if ((chord.x == 0 && chord.y == 0 && chordZ == 0) || !std::isfinite(chord.x) ||
            !std::isfinite(chord.y) || !std::isfinite(chordZ))
            continue;
        // The vertices of a 3D polyline are points in space (z in the third
        // value); a 2D polyline lies in its plane.
        const Vec2 p = is3d ? m.apply(a[0], a[1], a[2]) : full.apply({a[0], a[1]});
        const Vec2 q = is3d ? m.apply(b[0], b[1], b[2]) : full.apply({b[0], b[1]});
        if (!finite({p.x, p.y, q.x, q.y})) {
            skip("entity with coordinates that are not numbers");
            // The polyline is dropped entirely, not just this chord.
            return true;
        }
        if (c.segments.empty())
            first = p;
        end = q;
        c.segments.push_back(SegmentNode::line(p.x, p.y, q.x, q.y));
        box.add({p.x, p.y});
        box.add({q.x, q.y});
    }
    if (c.segments.empty()) {
        skip("polyline of zero length");
        return true;
    }
    // Same closing rule as addPath: the last line is rebuilt to end exactly at the first point.
    if (!closed && c.segments.size() > 1 && meetsStart(end, first)) {
        closed = true;
        SegmentNode& last = c.segments.back();
        last = SegmentNode::line(last.x0(), last.y0(), first.x, first.y);
    }
    c.setClosed(closed ? 1 : 0);
    c.setKind(ContourNode::kKindLines);
    c.setBox(box.minX, box.minY, box.maxX, box.maxY);
    ctx.piece->contours.push_back(std::move(c));
    ctx.piece->colors.push_back(color);
    return true;
}

// Trailing spaces and tabs are removed and the name ASCII-uppercased before the lookup, so "Front
// " and "FRONT" find the same entry; leading blanks are kept.
bool PieceBuilder::findBlock(const EntityRecord& e, uint32_t& block) const {
    std::string key = mDoc.strings[e.text];
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = mDoc.blockIndex.find(key);
    if (it == mDoc.blockIndex.end())
        return false;
    block = it->second;
    return true;
}

// Cells run row by row: with 3 columns, k = 4 is row 1, column 1. The offset (column *
// columnSpacing, row * rowSpacing) is turned by the insert rotation and applied after the block's
// own placement and before the insert's object frame.
Projection PieceBuilder::InsertCells::cell(size_t k) const {
    long r = static_cast<long>(k / static_cast<size_t>(columns));
    long c = static_cast<long>(k % static_cast<size_t>(columns));
    Vec2 offset = Affine2::rotate(rotation).applyLinear({c * columnSpacing, r * rowSpacing});
    return outer * (Affine3::translate(offset.x, offset.y, 0) * local);
}

// Fills the block and the transforms of an INSERT, or counts it as skipped and returns false for
// an undefined or external block, a value that is not a number, or a zero x or y scale. A zero z
// scale is allowed.
bool PieceBuilder::insertCells(const EntityRecord& e, const Projection& m, InsertCells& cells) {
    const double* d = data(e);
    if (!findBlock(e, cells.block)) {
        skip("INSERT of an undefined block");
        mWarnings.push_back("INSERT at line " + std::to_string(e.line) +
                            " names the undefined block \"" + mDoc.strings[e.text] + "\"");
        return false;
    }
    const BlockRecord& b = mDoc.blocks[cells.block];
    if (b.external) {
        skip("INSERT of an external reference");
        return false;
    }
    // Record layout: insertion x, y, scales x, y, rotation in degrees, columns, rows, column and
    // row spacing, insertion z and scale z.
    double x = d[0], y = d[1], sx = d[2], sy = d[3], rot = d[4] * kDeg, z = d[9], sz = d[10];
    if (!finite({x, y, sx, sy, rot, d[5], d[6], d[7], d[8], z, sz, b.baseZ})) {
        skip("INSERT with coordinates that are not numbers");
        return false;
    }
    if (sx == 0 || sy == 0) {
        skip("INSERT with zero scale");
        return false;
    }
    // Counts are clamped to 1 to 1e9 and truncated: 2.7 columns give 2, 0 gives 1.
    cells.columns = static_cast<long>(std::clamp(d[5], 1.0, 1e9));
    cells.rows = static_cast<long>(std::clamp(d[6], 1.0, 1e9));
    cells.columnSpacing = d[7];
    cells.rowSpacing = d[8];
    cells.rotation = rot;
    // In the insert's object coordinates: the block's base point to the
    // insertion point (its z included), scaled and turned about z.
    cells.outer = m * (ocsRotation(e.extrusion) * Affine3::translate(x, y, z));
    // Rightmost first: the base point is moved to the origin, then scaled, then turned.
    cells.local = Affine3::rotateZ(rot) * Affine3::scale(sx, sy, sz) *
                  Affine3::translate(-b.base.x, -b.base.y, -b.baseZ);
    return true;
}

// One walk over the blocks a block inserts, with an explicit stack: the
// depth of nesting is the file's to choose, so it must not be the depth of
// our call stack. A block met again while it is being walked (it inserts
// itself) adds nothing, as it is not expanded when drawn either.
void PieceBuilder::analyseBlock(uint32_t root) {
    // Only the first call for a block walks it; later calls and blocks already done return at
    // once.
    if (mBlockState[root] != kUnvisited)
        return;
    struct Frame {
        uint32_t block;
        uint32_t next;      // next entity of the block to look at
        double weight = 0;  // entities it expands to
        // Cell count of the insert being descended, multiplied into weight when that child
        // finishes.
        double childCells = 0;
        bool geometry = false;
        uint32_t depth = 0; // deepest nesting below it
    };
    std::vector<Frame> stack;
    stack.push_back({root, mDoc.blocks[root].begin});
    mBlockState[root] = kActive;
    while (!stack.empty()) {
        // f refers into the stack; a push_back can move the frames, so each branch ends with
        // continue before f is read again.
        Frame& f = stack.back();
        if (f.next < mDoc.blocks[f.block].end) {
            const EntityRecord& e = mDoc.blockEntities[f.next++];
            // Every entity counts once, the INSERT itself included.
            f.weight += 1;
            switch (e.type) {
            // Texts add weight but no geometry, so a block of only texts is treated as loose
            // drawing by build().
            case EntityType::Text:
            case EntityType::MText:
            case EntityType::Attrib:
            case EntityType::AttDef:
                break;
            case EntityType::Insert: {
                uint32_t inner;
                // An undefined block, or one already on the stack (a cycle), adds only the
                // INSERT's own weight.
                if (!findBlock(e, inner) || mBlockState[inner] == kActive)
                    break;
                const double* d = data(e);
                // Array counts that are not numbers count as one; the product is at most 1e18.
                double cells = std::clamp(std::isfinite(d[5]) ? d[5] : 1.0, 1.0, 1e9) *
                               std::clamp(std::isfinite(d[6]) ? d[6] : 1.0, 1.0, 1e9);
                if (mBlockState[inner] == kDone) {
                    // Example: a 3 by 2 array of a finished block of weight 10 adds 60 to the
                    // INSERT's 1.
                    f.weight += cells * mWeight[inner];
                    f.geometry = f.geometry || mHasGeometry[inner];
                    f.depth = std::max(f.depth, mDepth[inner]);
                    break;
                }
                f.childCells = cells;
                mBlockState[inner] = kActive;
                stack.push_back({inner, mDoc.blocks[inner].begin});
                break;
            }
            default:
                f.geometry = true;
            }
            continue;
        }
        // Copied before pop_back, which ends the frame f refers to.
        const Frame done = f;
        // Capped so that sums of very large arrays stay finite.
        mWeight[done.block] = std::min(done.weight, 1e300);
        mHasGeometry[done.block] = done.geometry;
        // A block inserting nothing has depth 1; each level of nesting adds one.
        mDepth[done.block] = done.depth + 1;
        mBlockState[done.block] = kDone;
        stack.pop_back();
        if (!stack.empty()) {
            Frame& parent = stack.back();
            // childCells still holds this child's cell count, since the parent reads no further
            // entity while its child is on the stack.
            parent.weight += parent.childCells * mWeight[done.block];
            parent.geometry = parent.geometry || done.geometry;
            parent.depth = std::max(parent.depth, done.depth + 1);
        }
    }
}

// mStack holds the blocks being drawn, outermost first; a block already on it is a cycle and is
// skipped. The block's own skipped counts are added each time it is drawn, once per array cell.
void PieceBuilder::emitBlock(uint32_t block, const Projection& m, const Context& ctx) {
    if (std::find(mStack.begin(), mStack.end(), block) != mStack.end()) {
        skip("INSERT of a block that contains itself");
        return;
    }
    if (mStack.size() >= kMaxBlockNesting) {
        // build() refuses such drawings first; this only keeps the stack bounded.
        skip("INSERT nested too deep");
        return;
    }
    mStack.push_back(block);
    const BlockRecord& b = mDoc.blocks[block];
    for (const auto& [what, count] : b.skipped)
        mSkipped[what] += count;
    for (uint32_t i = b.begin; i < b.end && !mOverflow; ++i) {
        emitEntity(mDoc.blockEntities, i, m, ctx);
        // The attribute records after an INSERT are drawn by that INSERT's call, so the loop steps
        // over them.
        if (mDoc.blockEntities[i].type == EntityType::Insert)
            i += mDoc.blockEntities[i].attribs;
    }
    mStack.pop_back();
}

// Records each text as an annotation at its anchor in millimetres and, when text outlines are
// wanted and an outliner is available, adds the glyph outlines as contours marked as text.
void PieceBuilder::emitText(const EntityRecord& e, const Projection& m, uint32_t color,
                            const Context& ctx) {
    const std::string& text = mDoc.strings[e.text];
    const double* d = data(e);
    // Single-line texts stand in their object coordinates at their z.
    // Multi-line text is placed in world coordinates and written in the
    // plane of its extrusion, turned by its angle there or along its
    // direction: it is drawn in that plane's object coordinates too.
    Vec2 anchor{d[0], d[1]};
    Affine2 ocs;
    double mtextAngle = 0;
    if (e.type == EntityType::MText) {
        const Affine3 rot = ocsRotation(e.extrusion);
        // Object coordinates of a world point: the transposed rotation.
        auto toObject = [&](double x, double y, double z) {
            return Vec3{rot.m[0][0] * x + rot.m[1][0] * y + rot.m[2][0] * z,
                        rot.m[0][1] * x + rot.m[1][1] * y + rot.m[2][1] * z,
                        rot.m[0][2] * x + rot.m[1][2] * y + rot.m[2][2] * z};
        };
        const Vec3 at = toObject(d[0], d[1], d[10]);
        anchor = {at.x, at.y};
        ocs = (m * rot).plane(at.z);
        mtextAngle = d[3]; // radians for multi-line text
        // The direction is used only when its flag is set and the vector is not zero; a direction
        // along the extrusion (no x or y in object coordinates) keeps the stored angle.
        if (d[6] != 0 && (d[4] != 0 || d[5] != 0 || d[11] != 0)) {
            const Vec3 dir = toObject(d[4], d[5], d[11]);
            if (dir.x != 0 || dir.y != 0)
                mtextAngle = std::atan2(dir.y, dir.x);
        }
    } else {
        ocs = ocsPlane(m, e.extrusion, d[12]);
    }
    Vec2 where = ocs.apply(anchor);
    if (e.type == EntityType::MText) {
        size_t start = 0;
        // The <= also handles the part after the last newline; empty lines give no annotation.
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string::npos)
                nl = text.size();
            if (nl > start)
                ctx.piece->texts.push_back(annotation(text.substr(start, nl - start), where));
            start = nl + 1;
        }
    } else if (!text.empty()) {
        ctx.piece->texts.push_back(annotation(text, where));
    }
    // Annotations are recorded above even when no outlines are drawn.
    if (!mOptions.textOutlines || !mOutliner || !mOutliner->available() || text.empty())
        return;
    // Flag bit 1 hides an attribute's outline; its annotation is still kept.
    if ((e.type == EntityType::Attrib || e.type == EntityType::AttDef) && (e.flags & 1))
        return; // invisible attribute
    if (e.type == EntityType::MText) {
        // A height that is not positive is drawn as 2.5.
        double h = d[2] > 0 ? d[2] : 2.5;
        const double angle = mtextAngle;
        // Attachment 1 to 9 reads as three rows (top, middle, bottom) of three columns (left,
        // centre, right); other values are taken as 1, top left.
        int attach = static_cast<int>(d[7]);
        if (attach < 1 || attach > 9)
            attach = 1;
        std::vector<std::string> lines;
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string::npos)
                nl = text.size();
            lines.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        // Example: height 3 and line spacing factor 1 give a spacing of 5, so three lines make a
        // block 3 + 2 * 5 = 13 high.
        const double spacing = 5.0 / 3.0 * h * (d[9] > 0 ? d[9] : 1.0);
        const double blockHeight = h + spacing * static_cast<double>(lines.size() - 1);
        int row = (attach - 1) / 3, col = (attach - 1) % 3;
        // Example: attachment 5 is row 1, column 1, so top = blockHeight / 2 and each line is
        // shifted left by half its width.
        double top = row == 0 ? 0 : row == 1 ? blockHeight / 2 : blockHeight;
        Affine2 frame = ocs * Affine2::translate(anchor.x, anchor.y) * Affine2::rotate(angle);
        for (size_t i = 0; i < lines.size(); ++i) {
            double adv = 0;
            // The outliner's glyphs and advance are in units of the text height, hence adv * h and
            // the scale by h below.
            std::vector<OutlinePath> probe = mOutliner->line(lines[i], adv);
            double w = adv * h;
            double x = col == 0 ? 0 : col == 1 ? -w / 2 : -w;
            // Baseline of line i: with a top attachment the first baseline lies one height below
            // the anchor.
            double y = top - h - spacing * static_cast<double>(i);
            Affine2 place = frame * Affine2::translate(x, y) * Affine2::scale(h, h);
            for (auto& g : probe) {
                g.transform(place);
                g.color = color;
                g.fromText = true;
                addPath(ctx, g);
            }
        }
        return;
    }
    // Record layout: height, rotation in degrees, width factor, oblique angle in degrees,
    // horizontal and vertical alignment, generation flags and a flag for the second point in
    // d[11]. The oblique angle is clamped to 85 degrees so its tangent stays finite.
    double h = d[4] > 0 ? d[4] : 2.5, rot = d[5] * kDeg, wf = d[6] > 0 ? d[6] : 1.0;
    double oblique = std::tan(std::clamp(d[7], -85.0, 85.0) * kDeg);
    int halign = static_cast<int>(d[8]), valign = static_cast<int>(d[9]);
    int gen = static_cast<int>(d[10]);
    bool hasSecond = d[11] != 0;
    double adv = 0;
    std::vector<OutlinePath> glyphs = mOutliner->line(text, adv);
    double w = adv * h * wf;
    Vec2 p1{d[0], d[1]}, p2 = hasSecond ? Vec2{d[2], d[3]} : p1;
    Vec2 origin = p1;
    double sxText = h * wf, syText = h;
    double dx = 0, dy = 0;
    // Example: a span of 20 and a text width of 10 give k = 2; aligned (3) doubles both width and
    // height, fit (5) only the width.
    if (halign == 3 || halign == 5) {
        // Aligned and fit: the text spans from the first to the second point.
        Vec2 span = p2 - p1;
        double len = length(span);
        if (len > 0 && w > 0) {
            rot = std::atan2(span.y, span.x);
            double k = len / w;
            sxText *= k;
            if (halign == 3)
                syText *= k;
        }
    } else if (halign != 0 || valign != 0) {
        origin = p2;
        dx = halign == 1 || halign == 4 ? -w / 2 : halign == 2 ? -w : 0;
        dy = halign == 4   ? -h / 2
             : valign == 1 ? h * 0.3
             : valign == 2 ? -h / 2
             : valign == 3 ? -h
                           : 0;
    }
    // Columns are (sxText, 0) and (oblique * syText, syText): a glyph point at height y moves
    // right by oblique * y, slanting the text.
    Affine2 shape{sxText, 0, oblique * syText, syText, 0, 0};
    // Generation bit 2 mirrors along x and bit 4 along y, about the text origin after the
    // alignment shift.
    Affine2 mirror = Affine2::scale((gen & 2) ? -1 : 1, (gen & 4) ? -1 : 1);
    // Applied right to left: shape, alignment shift, mirror, rotation, move to the origin, then
    // the object plane into millimetres.
    Affine2 place = ocs * Affine2::translate(origin.x, origin.y) * Affine2::rotate(rot) * mirror *
                    Affine2::translate(dx, dy) * shape;
    for (auto& g : glyphs) {
        g.transform(place);
        g.color = color;
        g.fromText = true;
        addPath(ctx, g);
    }
}

// Every call counts one instance before anything else, skipped entities included. mPath is one
// buffer shared with nested calls; the INSERT and text cases return without using it after their
// nested calls, so an inner call clearing it leaves nothing of an outer one to lose.
void PieceBuilder::emitEntity(const std::vector<EntityRecord>& list, size_t index,
                              const Projection& m, const Context& ctx) {
    const EntityRecord& e = list[index];
    if (++mInstances > mOptions.maxEntityInstances) {
        mOverflow = true;
        return;
    }
    uint32_t color = 0;
    if (!resolve(e, ctx, color))
        return;
    const double* d = data(e);
    // The largest scale of the map, so curves are cut to their drawn size in millimetres.
    const double scaleMm = m.maxScale();
    OutlinePath& path = mPath;
    path.segments.clear();
    path.closed = false;
    path.fromText = false;
    path.color = color;
    switch (e.type) {
    case EntityType::Line: {
        Vec2 a = m.apply(d[0], d[1], d[2]), b = m.apply(d[3], d[4], d[5]);
        // Compared after projection, so a line seen end-on through a tilted insert is skipped too.
        if (a.x == b.x && a.y == b.y) {
            skip("LINE of zero length");
            return;
        }
        path.segments.push_back(PathSegment::line(a, b));
        break;
    }
    case EntityType::Circle:
    case EntityType::Arc: {
        double r = d[3];
        // The negated test also rejects a radius that is not a number.
        if (!(r > 0) || !finite({d[0], d[1], r})) {
            skip(e.type == EntityType::Arc ? "ARC without radius" : "CIRCLE without radius");
            return;
        }
        // Maps the unit circle to the drawn circle: scaled by r, moved to the centre, then put in
        // the object plane at elevation d[2].
        Affine2 frame = ocsPlane(m, e.extrusion, d[2]) * Affine2{r, 0, 0, r, d[0], d[1]};
        if (e.type == EntityType::Circle) {
            appendArc(path.segments, frame, 0, 2 * kPi, r * scaleMm);
            path.closed = true;
        } else {
            double a0 = d[4], sweep = d[5] - d[4];
            if (!finite({a0, sweep}))
                return;
            // Example: start 350, end 10 gives -340, then 20 degrees; start 0, end 360 gives 0,
            // then 360, a full turn. An ARC is left open even when it sweeps a full turn.
            sweep = std::fmod(sweep, 360.0);
            if (sweep <= 1e-9)
                sweep += 360.0;
            appendArc(path.segments, frame, a0 * kDeg, sweep * kDeg, r * scaleMm);
        }
        break;
    }
    case EntityType::Ellipse: {
        // Centre and major axis are world points; the minor axis is the
        // extrusion cross the major axis, scaled by the ratio.
        Vec3 major{d[3], d[4], d[5]};
        const Vec3& n = e.extrusion;
        double ratio = d[6];
        // Neither vector is normalised here; dividing by |n| below leaves the minor axis ratio
        // times |major| long when the major axis is perpendicular to the extrusion.
        Vec3 minor{n.y * major.z - n.z * major.y, n.z * major.x - n.x * major.z,
                   n.x * major.y - n.y * major.x};
        double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (!(nl > 0) ||
            !finite({d[0], d[1], d[2], major.x, major.y, major.z, ratio, d[7], d[8]}) ||
            (major.x == 0 && major.y == 0 && major.z == 0)) {
            skip("ELLIPSE without axes");
            return;
        }
        minor = {minor.x / nl * ratio, minor.y / nl * ratio, minor.z / nl * ratio};
        const Vec2 c = m.apply(d[0], d[1], d[2]);
        const Vec2 ma = m.applyLinear(major.x, major.y, major.z);
        const Vec2 mi = m.applyLinear(minor.x, minor.y, minor.z);
        Affine2 frame{ma.x, ma.y, mi.x, mi.y, c.x, c.y};
        double t0 = d[7], t1 = d[8];
        double sweep = t1 - t0;
        // Example: parameters 6.0 to 1.0 give -5.0, then 1.283 radians; equal parameters give a
        // full 2 pi.
        while (sweep <= 1e-12)
            sweep += 2 * kPi;
        if (sweep > 2 * kPi + 1e-9)
            sweep = std::fmod(sweep, 2 * kPi);
        // Parameters written to six decimals: 6.283185 spans the whole ellipse.
        bool full = std::abs(sweep - 2 * kPi) <= 1e-6;
        double size = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
        appendArc(path.segments, frame, t0, full ? 2 * kPi : sweep, size * scaleMm);
        path.closed = full;
        break;
    }
    case EntityType::LwPolyline:
    case EntityType::Polyline: {
        // Three values per vertex: x, y and a bulge for 2D polylines, or z for 3D ones.
        size_t n = e.count / 3;
        if (n < 2) {
            skip(e.type == EntityType::Polyline ? "POLYLINE with fewer than two vertices"
                                                : "LWPOLYLINE with fewer than two vertices");
            return;
        }
        bool closed = (e.flags & 1) != 0;
        bool is3d = e.type == EntityType::Polyline && (e.flags & 8) != 0;
        // The general way below is reached only by 2D polylines with a bulge, which are drawn in
        // their object plane.
        Affine2 full = is3d ? m.plane(0) : ocsPlane(m, e.extrusion, e.elevation);
        if (emitStraightPolyline(ctx, d, n, closed, is3d, m, full, color))
            return;
        double s = full.maxScale();
        std::vector<PathSegment>& segs = path.segments;
        size_t last = closed ? n : n - 1;
        for (size_t i = 0; i < last; ++i) {
            const double* a = d + 3 * i;
            const double* b = d + 3 * ((i + 1) % n);
            // Bulge arcs are made in object coordinates and mapped afterwards, with s setting how
            // finely they are cut.
            appendBulge(segs, {a[0], a[1]}, {b[0], b[1]}, is3d ? 0 : a[2], s);
        }
        for (auto& seg : segs) {
            seg.p0 = full.apply(seg.p0);
            seg.p1 = full.apply(seg.p1);
            seg.p2 = full.apply(seg.p2);
            seg.p3 = full.apply(seg.p3);
        }
        if (segs.empty()) {
            skip("polyline of zero length");
            return;
        }
        path.closed = closed;
        break;
    }
    case EntityType::Spline: {
        SplineData sp;
        // Record layout: degree (clamped 0 to 1000), knot, control and fit counts, start and end
        // tangent flags and vectors, then the knots, four values per control point (x, y, z,
        // weight) and three per fit point.
        sp.degree = static_cast<int>(std::clamp(d[0], 0.0, 1000.0));
        size_t nk = static_cast<size_t>(d[1]), nc = static_cast<size_t>(d[2]),
               nf = static_cast<size_t>(d[3]);
        sp.hasStartTangent = d[4] != 0;
        sp.startTangent = {d[5], d[6]};
        sp.hasEndTangent = d[7] != 0;
        sp.endTangent = {d[8], d[9]};
        const double* p = d + 10;
        sp.knots.assign(p, p + nk);
        p += nk;
        // Control and fit points are world points. Where the map reads z
        // (a tilted insert) and the points leave the plane, they are mapped
        // before the curve is made, which is exact for the control points
        // (a spline is the spline of its mapped control points).
        const bool mapFirst = !m.flat();
        for (size_t i = 0; i < nc; ++i, p += 4) {
            sp.control.push_back(mapFirst ? m.apply(p[0], p[1], p[2]) : Vec2{p[0], p[1]});
            sp.weights.push_back(p[3]);
        }
        for (size_t i = 0; i < nf; ++i, p += 3)
            sp.fit.push_back(mapFirst ? m.apply(p[0], p[1], p[2]) : Vec2{p[0], p[1]});
        if (mapFirst) {
            // Tangents are directions, so only the linear part of the map is applied, with z taken
            // as 0.
            sp.startTangent = m.applyLinear(sp.startTangent.x, sp.startTangent.y, 0);
            sp.endTangent = m.applyLinear(sp.endTangent.x, sp.endTangent.y, 0);
        }
        sp.closed = (e.flags & 1) != 0;
        std::string why;
        // 0.005 mm either way: in millimetres when the points are already mapped, else in drawing
        // units, e.g. 0.005 / 25.4 for an inch drawing.
        double tol = mapFirst ? 0.005 : 0.005 / std::max(scaleMm, 1e-12);
        if (!splineToBeziers(sp, tol, path.segments, why)) {
            skip("SPLINE that cannot be drawn");
            mWarnings.push_back("SPLINE at line " + std::to_string(e.line) + ": " + why);
            return;
        }
        if (!mapFirst)
            path.transform(m.plane(0));
        path.closed = sp.closed;
        break;
    }
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Attrib:
        emitText(e, m, color, ctx);
        return;
    case EntityType::AttDef:
        // Definitions show only where they are drawn loose; an insert shows
        // its attributes instead.
        if (ctx.depth > 0)
            return;
        emitText(e, m, color, ctx);
        return;
    case EntityType::Insert: {
        InsertCells cells;
        if (!insertCells(e, m, cells))
            return;
        Context inner = ctx;
        // Inside the block, by-block colour means this INSERT's resolved colour, and layer 0 means
        // its layer, itself inherited when the INSERT lies on layer 0 of an outer block.
        inner.byBlockColor = color;
        inner.blockLayer =
            e.layer == mLayerZero && ctx.blockLayer != UINT32_MAX ? ctx.blockLayer : e.layer;
        inner.depth = ctx.depth + 1;
        for (size_t k = 0; k < cells.count() && !mOverflow; ++k)
            emitBlock(cells.block, cells.cell(k), inner);
        // Attributes follow the INSERT in the list and are drawn with the outer map and context,
        // once, not per array cell.
        for (uint32_t k = 1; k <= e.attribs && index + k < list.size(); ++k)
            emitEntity(list, index + k, m, ctx);
        return;
    }
    }
    addPath(ctx, path);
}

// On failure the vector is emptied, so no partial result is handed back.
bool PieceBuilder::build(std::vector<RawPiece>& pieces) {
    pieces.clear();
    bool ok = build([&](RawPiece&& p) { pieces.push_back(std::move(p)); });
    if (!ok)
        pieces.clear();
    return ok;
}

bool PieceBuilder::build(const std::function<void(RawPiece&&)>& sink) {
    // Units: $INSUNITS, else the units note of pattern files, else millimetres.
    if (mDoc.insUnits >= 0) {
        mUnitScale = insUnitsToMm(mDoc.insUnits);
        mUnitSource = "$INSUNITS " + std::to_string(mDoc.insUnits);
    } else {
        mUnitScale = 1.0;
        mUnitSource = "none (millimetres)";
        // Only the first note starting with "units:" is read: "Units: English" gives inches
        // (25.4), "Units: Metric" millimetres, and any other value stops the search with
        // millimetres.
        for (uint32_t t : mDoc.annotationTexts) {
            std::string low = lowerAscii(trimmed(mDoc.strings[t]));
            if (low.rfind("units:", 0) != 0)
                continue;
            std::string value = trimmed(low.substr(6));
            if (value.rfind("english", 0) == 0) {
                mUnitScale = 25.4;
                mUnitSource = "note \"" + trimmed(mDoc.strings[t]) + "\"";
            } else if (value.rfind("metric", 0) == 0) {
                mUnitScale = 1.0;
                mUnitSource = "note \"" + trimmed(mDoc.strings[t]) + "\"";
            }
            break;
        }
    }
    const Projection root = Projection::scale(mUnitScale);
    // Refuse drawings whose blocks and arrays expand beyond the limit before
    // drawing any of it, so hostile files cannot exhaust memory.
    double expanded = 0;
    // Each model entity counts once, each INSERT also its cell count times its block's weight, the
    // same estimate analyseBlock makes inside blocks.
    for (const EntityRecord& e : mDoc.modelEntities) {
        expanded += 1;
        uint32_t block;
        if (e.type == EntityType::Insert && findBlock(e, block)) {
            const double* d = data(e);
            double cells = std::clamp(std::isfinite(d[5]) ? d[5] : 1.0, 1.0, 1e9) *
                           std::clamp(std::isfinite(d[6]) ? d[6] : 1.0, 1.0, 1e9);
            analyseBlock(block);
            expanded += cells * mWeight[block];
            if (mDepth[block] > kMaxBlockNesting) {
                mError = "blocks are nested more than " + std::to_string(kMaxBlockNesting) +
                         " levels deep (the INSERT of block \"" + mDoc.blocks[block].name +
                         "\" at line " + std::to_string(e.line) + " reaches " +
                         std::to_string(mDepth[block]) + " levels)";
                return false;
            }
        }
    }
    // Over the limit nothing is drawn: the loop below does not start and the entity limit error is
    // returned.
    if (expanded > static_cast<double>(mOptions.maxEntityInstances))
        mOverflow = true;
    RawPiece loose;
    Context looseCtx;
    looseCtx.piece = &loose;
    const auto& list = mDoc.modelEntities;
    for (size_t i = 0; i < list.size() && !mOverflow; ++i) {
        const EntityRecord& e = list[i];
        if (e.type != EntityType::Insert) {
            emitEntity(list, i, root, looseCtx);
            continue;
        }
        InsertCells cells;
        // A failed or hidden INSERT also skips its attribute records.
        if (!insertCells(e, root, cells)) {
            i += e.attribs;
            continue;
        }
        const uint32_t block = cells.block;
        uint32_t color = 0;
        if (!resolve(e, looseCtx, color)) {
            i += e.attribs;
            continue;
        }
        Context ctx;
        ctx.byBlockColor = color;
        ctx.blockLayer = e.layer;
        ctx.depth = 1;
        // ctx.piece is redirected to the loose piece, so text-only blocks and their attributes
        // join the loose drawing and its grouping.
        if (!mHasGeometry[block]) {
            // Texts only (a title or a label): they belong with the loose drawing.
            ctx.piece = &loose;
            for (size_t k = 0; k < cells.count() && !mOverflow; ++k)
                emitBlock(block, cells.cell(k), ctx);
            for (uint32_t k = 1; k <= e.attribs && i + k < list.size(); ++k)
                emitEntity(list, i + k, root, looseCtx);
            i += e.attribs;
            continue;
        }
        // Each array cell is its own piece, named after the block, and receives its own copy of
        // the INSERT's attributes.
        for (size_t k = 0; k < cells.count() && !mOverflow; ++k) {
            RawPiece piece;
            piece.name = mDoc.blocks[block].name;
            ctx.piece = &piece;
            emitBlock(block, cells.cell(k), ctx);
            Context attribCtx = looseCtx;
            attribCtx.piece = &piece;
            for (uint32_t k = 1; k <= e.attribs && i + k < list.size(); ++k)
                emitEntity(list, i + k, root, attribCtx);
            if (!piece.contours.empty())
                sink(std::move(piece));
            else
                skip("INSERT whose block draws nothing here");
        }
        i += e.attribs;
    }
    // The point limit is reported before the entity limit when both were passed.
    if (mTooManyPoints) {
        mError = "the drawing holds more than " + std::to_string(mOptions.maxPoints) +
                 " points once its blocks are drawn, more than a drawing may have";
        return false;
    }
    if (mOverflow) {
        mError = "the drawing expands to more than " + std::to_string(mOptions.maxEntityInstances) +
                 " entities (blocks inserted in large arrays or deeply nested)";
        return false;
    }
    // With no loose contours, loose texts belong to no piece and are only counted as skipped.
    if (!loose.contours.empty()) {
        if (mOptions.groupByContainment)
            groupLoose(loose, sink);
        else
            sink(std::move(loose));
    } else if (!loose.texts.empty()) {
        mSkipped["text outside any piece"] += static_cast<int>(loose.texts.size());
    }
    return true;
}

namespace {

// A contour flattened to a closed ring of points, with its bounding box and unsigned area.
struct Polygon {
    std::vector<Vec2> pts;
    double minX, minY, maxX, maxY, area;
};

// Curved segments are sampled at eight even parameter steps, straight ones by their end. The area
// uses the shoelace sum over the ring, closing from the last point back to the first.
Polygon flatten(const OutlinePath& p) {
    Polygon poly;
    for (const auto& s : p.segments) {
        if (poly.pts.empty())
            poly.pts.push_back(s.p0);
        if (s.curve)
            for (int i = 1; i <= 8; ++i)
                poly.pts.push_back(s.at(i / 8.0));
        else
            poly.pts.push_back(s.p3);
    }
    p.bounds(poly.minX, poly.minY, poly.maxX, poly.maxY);
    double a = 0;
    for (size_t i = 0; i < poly.pts.size(); ++i) {
        Vec2 u = poly.pts[i], v = poly.pts[(i + 1) % poly.pts.size()];
        a += u.x * v.y - v.x * u.y;
    }
    poly.area = std::abs(a) / 2;
    return poly;
}

// Bounding box test first, then an even-odd count of edges crossed by a ray from q towards +x. The
// division only happens when the edge's ends lie on different sides of q.y, so its divisor is not
// zero.
bool inside(const Polygon& poly, Vec2 q) {
    if (q.x < poly.minX || q.x > poly.maxX || q.y < poly.minY || q.y > poly.maxY)
        return false;
    bool in = false;
    const auto& v = poly.pts;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if ((v[i].y > q.y) != (v[j].y > q.y) &&
            q.x < (v[j].x - v[i].x) * (q.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            in = !in;
    }
    return in;
}

} // namespace

// Each outermost closed contour (a root) and everything inside it becomes one piece, and contours
// and texts inside no root go to a final piece. Example: a large outline with a smaller closed
// hole and a notch line inside gives one piece of three contours.
void PieceBuilder::groupLoose(RawPiece& loose, const std::function<void(RawPiece&&)>& sink) {
    const size_t n = loose.contours.size();
    std::vector<OutlinePath> paths(n);
    for (size_t i = 0; i < n; ++i)
        paths[i] = fromContour(loose.contours[i]);
    std::vector<size_t> candidates;
    std::vector<Polygon> polys(n);
    for (size_t i = 0; i < n; ++i) {
        const OutlinePath& p = paths[i];
        // A contour counts as closed when flagged or when its ends meet; text outlines and
        // zero-area rings never become roots.
        bool closed = p.closed || meetsStart(p.segments.back().p3, p.segments.front().p0);
        if (closed && !p.fromText) {
            polys[i] = flatten(p);
            if (polys[i].area > 0)
                candidates.push_back(i);
        }
    }
    // Largest area first; the stable sort keeps drawing order among equal areas.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](size_t a, size_t b) { return polys[a].area > polys[b].area; });
    std::vector<size_t> roots;
    auto containedIn = [&](size_t root, const OutlinePath& p) {
        const Polygon& r = polys[root];
        double x0, y0, x1, y1;
        p.bounds(x0, y0, x1, y1);
        const double eps = 1e-6;
        if (x0 < r.minX - eps || y0 < r.minY - eps || x1 > r.maxX + eps || y1 > r.maxY + eps)
            return false;
        // Both a start point and a middle point, so a contour touching the root
        // at its start still counts when it lies inside.
        const PathSegment& s = p.segments[p.segments.size() / 2];
        return inside(r, p.segments.front().p0) || inside(r, s.at(0.5));
    };
    // A candidate inside an earlier, larger root joins it instead of starting a piece, so the
    // roots list stays ordered largest first.
    for (size_t c : candidates) {
        bool contained = false;
        for (size_t r : roots)
            if (containedIn(r, paths[c])) {
                contained = true;
                break;
            }
        if (!contained)
            roots.push_back(c);
    }
    // Smallest containing root wins; roots are ordered largest first.
    std::vector<long> owner(n, -1);
    for (size_t k = 0; k < roots.size(); ++k)
        owner[roots[k]] = static_cast<long>(k);
    for (size_t i = 0; i < n; ++i) {
        if (owner[i] >= 0)
            continue;
        // Walking from the back visits roots from smallest to largest.
        for (size_t k = roots.size(); k-- > 0;)
            if (containedIn(roots[k], paths[i])) {
                owner[i] = static_cast<long>(k);
                break;
            }
    }
    // Pieces in the order their outer contours were drawn.
    std::vector<size_t> order(roots.size());
    for (size_t k = 0; k < roots.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return roots[a] < roots[b]; });
    std::vector<long> pieceOf(roots.size());
    std::vector<RawPiece> grouped(roots.size());
    for (size_t k = 0; k < order.size(); ++k)
        pieceOf[order[k]] = static_cast<long>(k);
    RawPiece rest;
    // Each contour moves to its piece with its colour, keeping contours and colors index-aligned.
    for (size_t i = 0; i < n; ++i) {
        RawPiece& to = owner[i] >= 0
                           ? grouped[static_cast<size_t>(pieceOf[static_cast<size_t>(owner[i])])]
                           : rest;
        to.contours.push_back(std::move(loose.contours[i]));
        to.colors.push_back(loose.colors[i]);
    }
    // A text goes to the smallest root whose ring holds its anchor.
    for (auto& t : loose.texts) {
        long best = -1;
        for (size_t k = roots.size(); k-- > 0;)
            if (inside(polys[roots[k]], t.position)) {
                best = static_cast<long>(k);
                break;
            }
        if (best >= 0)
            grouped[static_cast<size_t>(pieceOf[static_cast<size_t>(best)])].texts.push_back(
                std::move(t));
        else
            rest.texts.push_back(std::move(t));
    }
    // Every grouped piece holds at least its root contour, so none is empty.
    for (auto& g : grouped)
        sink(std::move(g));
    // Like build(), texts left without any contour are only counted as skipped.
    if (!rest.contours.empty())
        sink(std::move(rest));
    else if (!rest.texts.empty())
        mSkipped["text outside any piece"] += static_cast<int>(rest.texts.size());
}

} // namespace plaquet::dxf
