// What the nesting engine is asked to do and what it hands back.
#pragma once

#include "nesting/core/NestGeometry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plaquet::nesting {

enum Foot { kLeft = 0, kRight = 1 };

struct PieceType {
    std::string name;
    /// The left foot's outline and the right foot's (its mirror image, as a
    /// right-foot piece is placed).
    Ring outline[2];
    /// Allowed turns in degrees (0/180 by default: leather has a direction).
    std::vector<double> rotations{0, 180};
    /// Copies still to cut per foot (planned minus completed).
    int quantity[2] = {0, 0};
    /// Lowest grade of leather the piece may be cut from (0: any).
    int minQuality = 0;
};

/// An area of the hide of one grade; pieces needing a better grade keep off it.
struct QualityZone {
    int quality = 0;
    Ring outline;
};

struct NestProblem {
    /// The hide (or working area). In a strip problem the region is the strip
    /// [0, length] x [0, stripHeight] and the length is made as short as it
    /// can be.
    Ring region;
    bool strip = false;
    double stripHeight = 0;
    /// Holes, defects and the pieces placed by hand: nothing may come near.
    std::vector<Ring> obstacles;
    std::vector<QualityZone> zones;
    std::vector<PieceType> types;
    /// Least distance between two pieces, a piece and an obstacle or zone,
    /// and a piece and the region's edge.
    double gap = 0;
};

struct Placement {
    int type = 0;
    Foot foot = kLeft;
    double rotation = 0;
    /// The outline turned about (0, 0), then moved by (dx, dy).
    double dx = 0, dy = 0;
};

struct FillProgress {
    std::vector<Placement> placements;
    int placedPieces = 0, totalPieces = 0;
    double placedArea = 0;
    /// Free area of the hide (hide minus obstacles), or strip height x length.
    double freeArea = 0;
    double length = 0; // strip problems
    double seconds = 0;
    int rounds = 0;
    bool finished = false;
};

struct FillOptions {
    double seconds = 30;
    int threads = 2;
    uint64_t seed = 1;
    /// Improvement rounds after the first layout (0: until the time limit).
    /// A round is a fixed amount of work on every thread, so the same seed,
    /// thread count and rounds give the same layout.
    int maxRounds = 0;
    /// Set by another thread to stop; the best layout so far is returned.
    const std::atomic<bool>* stop = nullptr;
    /// Called on the calling thread with the first layout and after every
    /// round that improved it.
    std::function<void(const FillProgress&)> progress;
};

using FillResult = FillProgress;

/// Fills the free region; every layout handed out (progress or result) is
/// valid: inside the region, clear of obstacles, zones of a too-low grade and
/// other pieces by the gap, quantities and turns respected.
FillResult fill(const NestProblem& problem, const FillOptions& options);

/// Area of a placement's outline (for the counters).
double pieceArea(const NestProblem& problem, const Placement& p);
/// The outline of a placement where it lies.
Ring placedOutline(const NestProblem& problem, const Placement& p);
/// Hide area minus the obstacles (as the cutter counts it).
double freeAreaOf(const NestProblem& problem);

} // namespace plaquet::nesting
