// From a project to the nesting engine and back: the free region (the
// accepted hide, else the working area), the obstacles (pieces already
// placed, the hide's holes, defect zones), the grade zones, and per piece the
// copies still to cut per foot with both feet's outlines as the program
// places them; then the engine's placements as ordinary placed pieces.
#pragma once

#include "model/Project.h"
#include "nesting/core/NestProblem.h"

#include <string>
#include <vector>

namespace plaquet {

struct ProjectFillSettings {
    /// Least distance between pieces, to obstacles and to the region's edge.
    double gapMm = 2;
    /// Allowed turns in degrees for a drawing without turns of its own.
    std::vector<double> turns{0, 180};
    /// Per drawing (by index); an empty or missing entry takes `turns`.
    std::vector<std::vector<double>> drawingTurns;
    /// The working area, the region when no hide is accepted.
    double workWidthMm = 1200, workHeightMm = 900;
};

class ProjectFill {
public:
    /// Reads the project as it stands; the project is not kept.
    ProjectFill(const Project& project, const ProjectFillSettings& settings);

    const nesting::NestProblem& problem() const { return mProblem; }
    /// Copies the engine is asked to place (both feet of every piece).
    int piecesToPlace() const;
    /// Why nothing can be filled ("" when there is something to do).
    const std::string& nothingToDo() const { return mNothing; }

    /// The placement as the program would hold it after a hand placement
    /// of that piece, foot and turn at that spot: the full piece (or its
    /// merged copy) moved there, its working copy and its record.
    PlacedPiece placed(const nesting::Placement& placement) const;
    std::vector<PlacedPiece> placed(const std::vector<nesting::Placement>& placements) const;

    /// Whether every piece it fills still stands where it stood in the
    /// project's drawings (pieces or drawings deleted since shift them).
    bool matches(const Project& project) const;

    /// The outline a piece is nested by: its largest closed contour, or the
    /// convex hull of all its closed contours when one lies outside that.
    /// Empty when the piece has no closed contour.
    static nesting::Ring outerRing(const PieceNode& working);

private:
    struct Source {
        int drawing = 0, piece = 0;
        PieceNode original; ///< the drawing's piece as it was read
        /// The piece normalised to its box at (0, 0), per foot (the right
        /// foot mirrored as the program mirrors the piece in hand).
        PieceNode full[2];
        /// The record's foot value per foot.
        int32_t recordFoot[2] = {1, PlacementRecord::kFootRight};
    };
    nesting::NestProblem mProblem;
    std::vector<Source> mSources;
    std::string mNothing;
};

/// "0,180" to {0, 180}; values outside [0, 360) or not numbers are dropped,
/// repeats too; empty when nothing is left.
std::vector<double> parseTurns(const std::string& text);
std::string formatTurns(const std::vector<double>& turns);

} // namespace plaquet
