// The project as a nesting problem, and the engine's placements as placed
// pieces.
#include "workspace/core/ProjectFill.h"

#include "model/RingOperations.h"
#include "workspace/core/PieceGeometry.h"
#include "workspace/core/PieceShape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace plaquet {

namespace {

using nesting::Pt;
using nesting::Ring;

// Caps each foot's remaining count before it becomes the engine's int quantity; a remaining count
// of 250000 is asked for as 100000 copies.
constexpr int64_t kMostCopies = 100000;

// The closed, unmarked contours of a piece as point rings (curves cut into
// short lines), the way the placement decision sees the piece.
std::vector<Ring> closedRings(const PieceNode& piece) {
    std::vector<Ring> rings;
    // Each contour's lines give only their start points, since every line's end is the next line's
    // start.
    for (const std::vector<LineSegment>& lines : closedContourLines(piece)) {
        // Repeated points say nothing and upset the offsets.
        Ring clean;
        // A point is kept only when it lies more than 1e-9 (summed x and y distance) from the last
        // kept point, so zero-length lines add nothing.
        for (const LineSegment& l : lines)
            if (clean.empty() ||
                std::fabs(l.x0 - clean.back().x) + std::fabs(l.y0 - clean.back().y) > 1e-9)
                clean.push_back({l.x0, l.y0});
        // The ring closes itself, so trailing points that coincide with the first are dropped; a
        // contour that returns to its start would otherwise repeat it.
        while (clean.size() > 1 && std::fabs(clean.front().x - clean.back().x) +
                                           std::fabs(clean.front().y - clean.back().y) <=
                                       1e-9)
            clean.pop_back();
        // Fewer than three points or no area (a contour that only doubles back on itself) cannot
        // be nested and is dropped.
        if (clean.size() >= 3 && std::fabs(nesting::signedArea(clean)) > 1e-9)
            rings.push_back(std::move(clean));
    }
    return rings;
}

Ring fromRingMm(const RingMm& ring) {
    Ring out;
    out.reserve(ring.size());
    for (const PointMm& p : ring)
        out.push_back({p.x, p.y});
    return out;
}

// Turns about (0, 0) as the engine turns its outlines, quarter turns exact.
void turnPiece(PieceNode& piece, double degrees) {
    // Brings the angle into [0, 360): -90 becomes 270 and 450 becomes 90.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0)
        turn += 360.0;
    if (turn == 0)
        return;
    // Quarter turns swap and negate coordinates directly, so the corners keep exact values instead
    // of picking up sine and cosine rounding; at 90 the point (10, 0) goes to (0, 10).
    if (turn == 90 || turn == 180 || turn == 270) {
        for (auto& layer : piece.layers)
            for (auto& contour : layer.contours)
                for (auto& s : contour.segments) {
                    auto map = [turn](double x, double y) {
                        if (turn == 90)
                            return std::pair{-y, x};
                        if (turn == 180)
                            return std::pair{-x, -y};
                        // Only 270 reaches this line: (x, y) goes to (y, -x).
                        return std::pair{y, -x};
                    };
                    const auto [x0, y0] = map(s.x0(), s.y0());
                    const auto [x1, y1] = map(s.x1(), s.y1());
                    s.setStart(x0, y0);
                    s.setEnd(x1, y1);
                }
        pieceBounds(piece);
        return;
    }
    // Every other angle is handed to rotatePiece in radians about the origin.
    rotatePiece(piece, turn * M_PI / 180.0, 0, 0);
}

} // namespace

Ring ProjectFill::outerRing(const PieceNode& working) {
    std::vector<Ring> rings = closedRings(working);
    if (rings.empty())
        return {};
    // Sizes are compared by absolute area, so each ring's winding does not matter; on a tie the
    // earlier ring stays largest.
    size_t largest = 0;
    for (size_t i = 1; i < rings.size(); ++i)
        if (std::fabs(nesting::signedArea(rings[i])) >
            std::fabs(nesting::signedArea(rings[largest])))
            largest = i;
    // Every vertex of every other ring is tested; a vertex counts as inside when pointInRing says
    // so or when it lies within 1e-6 of the largest ring's boundary, so inner contours touching
    // the outline still count as inside.
    bool allInside = true;
    for (size_t i = 0; i < rings.size() && allInside; ++i)
        if (i != largest)
            for (const Pt& p : rings[i])
                if (!nesting::pointInRing(rings[largest], p) &&
                    nesting::distanceToBoundary(rings[largest], p) > 1e-6) {
                    allInside = false;
                    break;
                }
    Ring outer;
    // When all lie inside, inner contours are ignored and the piece is nested by its largest ring
    // alone.
    if (allInside) {
        outer = std::move(rings[largest]);
    } else {
        // Parts side by side: the hull keeps the whole piece clear.
        std::vector<Pt> all;
        for (const Ring& r : rings)
            all.insert(all.end(), r.begin(), r.end());
        outer = nesting::convexHull(std::move(all));
    }
    // Whichever branch built it, the outline leaves with a positive signed area.
    if (nesting::signedArea(outer) < 0)
        std::reverse(outer.begin(), outer.end());
    return outer;
}

ProjectFill::ProjectFill(const Project& project, const ProjectFillSettings& settings) {
    const LeatherHide& leather = project.leather;
    mProblem.gap = settings.gapMm;
    // With an accepted hide the region is its outline and each hole of three or more points is an
    // obstacle; without one it is the w by h work rectangle with a corner at the origin.
    if (!leather.hide.empty()) {
        mProblem.region = fromRingMm(leather.hide.outline);
        for (const RingMm& hole : leather.hide.holes)
            if (hole.size() >= 3)
                mProblem.obstacles.push_back(fromRingMm(hole));
    } else {
        const double w = settings.workWidthMm, h = settings.workHeightMm;
        mProblem.region = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    }
    // The region is given a positive signed area, as outerRing gives the piece outlines.
    if (nesting::signedArea(mProblem.region) < 0)
        std::reverse(mProblem.region.begin(), mProblem.region.end());
    // Zones of fewer than three points are skipped; defects become obstacles and grades become
    // quality zones A = 3, B = 2, C = 1, the scale the pieces' minQuality is set on below.
    for (const Zone& z : leather.zones) {
        if (z.outline.size() < 3)
            continue;
        switch (z.kind) {
        case ZoneKind::Defect:
            mProblem.obstacles.push_back(fromRingMm(z.outline));
            break;
        case ZoneKind::GradeA:
            mProblem.zones.push_back({3, fromRingMm(z.outline)});
            break;
        case ZoneKind::GradeB:
            mProblem.zones.push_back({2, fromRingMm(z.outline)});
            break;
        case ZoneKind::GradeC:
            mProblem.zones.push_back({1, fromRingMm(z.outline)});
            break;
        }
    }
    // The pieces already placed, by their true outlines where they lie. One
    // wholly off the region cannot come near a filled piece, and counting
    // it would take its area off the free area the counter shows.
    const nesting::Box region = nesting::boxOf(mProblem.region);
    for (const PlacedPiece& p : project.placed) {
        Ring r = outerRing(p.working);
        if (r.empty())
            continue;
        const nesting::Box b = nesting::boxOf(r);
        // The box test comes first; ringDistance is only reached when the boxes meet.
        const bool apart = b.minX > region.maxX || b.maxX < region.minX || b.minY > region.maxY ||
                           b.maxY < region.minY || nesting::ringDistance(mProblem.region, r) > 0;
        if (!apart)
            mProblem.obstacles.push_back(std::move(r));
    }

    for (size_t d = 0; d < project.drawings.size(); ++d) {
        const DrawingRecord& drawing = project.drawings[d];
        // A drawing's own turn list is used only when it exists and is not empty.
        const std::vector<double>& turns =
            d < settings.drawingTurns.size() && !settings.drawingTurns[d].empty()
                ? settings.drawingTurns[d]
                : settings.turns;
        // Only indexes present in all three vectors are read, so a shorter one is never indexed
        // past its end.
        const size_t n =
            std::min({drawing.pieces.size(), drawing.workingPieces.size(), drawing.counts.size()});
        for (size_t p = 0; p < n; ++p) {
            const PieceCount& count = drawing.counts[p];
            if (count.hidden() != 0)
                continue;
            // With foot mode off only left copies are asked for; the right quantity stays 0.
            const bool twoFeet = count.footMode() != PieceCount::kFootModeOff;
            const int64_t left = std::min(count.leftRemaining(), kMostCopies);
            const int64_t right = twoFeet ? std::min(count.rightRemaining(), kMostCopies) : 0;
            // A piece with nothing left on either foot gets neither a Source nor a type.
            if (left <= 0 && right <= 0)
                continue;
            // As the piece in hand is built: the merged copy stands in for
            // the piece, and the box of the copy decided on is at (0, 0).
            Source src;
            src.drawing = int(d);
            src.piece = int(p);
            src.original = drawing.pieces[p];
            const MergedCopy* merged = drawing.mergedCopyOf(p);
            PieceNode full = merged ? merged->copy : drawing.pieces[p];
            // The shift comes from the box of the merged copy, else of the working piece; a box
            // starting at (40, 25) moves the piece by (-40, -25).
            const Bounds b = boundsOf(merged ? merged->copy : drawing.workingPieces[p]);
            translatePiece(full, -b.minX, -b.minY);
            src.full[0] = full;
            src.full[1] = std::move(full);
            // The right foot's copy is mirrored about half the box width, the centre line of the
            // box now starting at x = 0.
            mirrorPieceX(src.full[1], (b.maxX - b.minX) / 2);
            // The right foot's record value keeps the default from Source.
            src.recordFoot[0] = twoFeet ? PieceCount::kFootModeLeft : PieceCount::kFootModeOff;

            nesting::PieceType type;
            char name[64];
            // The type is named after its drawing and piece index, such as "d2-p5".
            std::snprintf(name, sizeof name, "d%zu-p%zu", d, p);
            type.name = name;
            // Each foot is nested by the outline of the working copy of its normalised piece.
            for (int f = 0; f < 2; ++f)
                type.outline[f] = outerRing(workingCopy(src.full[f]));
            // A piece without a closed outline on either foot is skipped whole; types and mSources
            // are only pushed together, so placement.type indexes both alike.
            if (type.outline[0].empty() || type.outline[1].empty())
                continue;
            type.rotations = turns;
            type.quantity[nesting::kLeft] = int(std::max<int64_t>(left, 0));
            type.quantity[nesting::kRight] = int(std::max<int64_t>(right, 0));
            // minQuality is compared against the zone qualities: AOrB needs a B or A zone, AOnly
            // an A zone, Any none.
            switch (leather.grade(int(d), int(p))) {
            case AcceptedGrade::Any:
                type.minQuality = 0;
                break;
            case AcceptedGrade::AOrB:
                type.minQuality = 2;
                break;
            case AcceptedGrade::AOnly:
                type.minQuality = 3;
                break;
            }
            mProblem.types.push_back(std::move(type));
            mSources.push_back(std::move(src));
        }
    }
    // An empty list of types is reported before a region with no area.
    if (mProblem.types.empty())
        mNothing = "no piece has a quantity left to place";
    else if (std::fabs(nesting::signedArea(mProblem.region)) <= 0)
        mNothing = "no free area";
}

bool ProjectFill::matches(const Project& project) const {
    // Each source's drawing and piece index must still be in range and its piece equal to the copy
    // taken then; with no sources this is true.
    for (const Source& s : mSources) {
        if (size_t(s.drawing) >= project.drawings.size())
            return false;
        const DrawingRecord& d = project.drawings[size_t(s.drawing)];
        if (size_t(s.piece) >= d.pieces.size() || !(d.pieces[size_t(s.piece)] == s.original))
            return false;
    }
    return true;
}

int ProjectFill::piecesToPlace() const {
    // Both feet of every type, counted after the kMostCopies cap.
    int n = 0;
    for (const nesting::PieceType& t : mProblem.types)
        n += t.quantity[0] + t.quantity[1];
    return n;
}

PlacedPiece ProjectFill::placed(const nesting::Placement& placement) const {
    const Source& src = mSources.at(size_t(placement.type));
    const int f = placement.foot == nesting::kRight ? 1 : 0;
    PieceNode full = src.full[f];
    // The turn comes before the move because it is about (0, 0), where the normalised box lies;
    // turned after the move, the piece would swing around the origin.
    turnPiece(full, placement.rotation);
    translatePiece(full, placement.dx, placement.dy);
    return PlacedPiece::make(std::move(full), src.drawing, src.piece, src.recordFoot[f]);
}

std::vector<PlacedPiece>
ProjectFill::placed(const std::vector<nesting::Placement>& placements) const {
    std::vector<PlacedPiece> out;
    out.reserve(placements.size());
    for (const nesting::Placement& p : placements)
        out.push_back(placed(p));
    return out;
}

std::vector<double> parseTurns(const std::string& text) {
    std::vector<double> turns;
    size_t i = 0;
    while (i < text.size()) {
        // Any run of commas, spaces, slashes or semicolons separates values.
        while (i < text.size() &&
               (text[i] == ',' || text[i] == ' ' || text[i] == '/' || text[i] == ';'))
            ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ',' && text[j] != ' ' && text[j] != '/' &&
               text[j] != ';')
            ++j;
        if (j > i) {
            double v = 0;
            const auto [end, ec] = std::from_chars(text.data() + i, text.data() + j, v);
            // The whole token must parse, so "90deg" is dropped; "0, 90;90 x 400" gives {0, 90},
            // as the second 90 repeats, "x" is no number and 400 is out of range.
            if (ec == std::errc() && end == text.data() + j && v >= 0 && v < 360 &&
                std::find(turns.begin(), turns.end(), v) == turns.end())
                turns.push_back(v);
        }
        i = j;
    }
    return turns;
}

std::string formatTurns(const std::vector<double>& turns) {
    std::string out;
    for (double t : turns) {
        if (!out.empty())
            out += ',';
        char buf[32];
        // %g keeps six significant digits and no trailing zeros: {0, 22.5} gives "0,22.5", which
        // parseTurns reads back.
        std::snprintf(buf, sizeof buf, "%g", t);
        out += buf;
    }
    return out;
}

} // namespace plaquet
