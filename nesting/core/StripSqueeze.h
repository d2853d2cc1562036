// Shortens a strip layout by overlap minimisation: the strip is cut shorter,
// pieces may overlap for a while, and a guided local search moves one piece at
// a time to where its weighted overlap with the others is least, raising the
// weights of the pairs that keep overlapping, until no two overlap; then the
// strip is cut again.
#pragma once

#include "nesting/core/FreeSpace.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace plaquet::nesting {

class StripSqueeze {
public:
    struct Piece {
        int variant = 0;
        double x = 0, y = 0;
    };

    /// `variantsOf[key]` lists the variants (turns) one piece of the key may
    /// take; the strip spans [0, height] in y (the grown outlines stay inside).
    StripSqueeze(const std::vector<Variant>& variants,
                 const std::vector<std::vector<int>>& variantsOf, double height);

    struct Outcome {
        /// The shortest layout without overlaps found (the start when none).
        std::vector<Piece> pieces;
        double end = 0;
        bool shorter = false;
        /// The share of the length to cut by next time.
        double cut = 0;
    };

    /// From `start`, a layout without overlaps: cuts the strip by `cut` of its
    /// length, moves pieces until no two overlap (or it gives up), and again
    /// while fewer than `moveBudget` piece moves were made (a fixed amount of
    /// work for a seed) or until `stopped`.
    Outcome run(const std::vector<Piece>& start, double cut, uint64_t seed, int moveBudget,
                const std::function<bool()>& stopped) const;

    /// The right end of the pieces' grown outlines.
    double endOf(const std::vector<Piece>& pieces) const;
    /// True when no two pieces overlap (exact test) and all lie in the strip
    /// up to `limit`.
    bool clear(const std::vector<Piece>& pieces, double limit) const;

    /// The least cut the search still tries.
    static constexpr double kLeastCut = 0.001;

private:
    struct Pole {
        double x, y, r;
    };
    struct Shape {
        int key = 0;
        std::vector<Pole> poles;
        double unit = 1;   // radius of the largest pole
        double size = 1;   // the box's longer side
        double weight = 1; // square root of the area
    };
    struct Search;

    /// The depth-weighted sum over the pieces' circles (or the least amount
    /// when only the exact test sees the overlap); 0 when they do not overlap.
    double rawOverlap(int va, double xa, double ya, int vb, double xb, double yb) const;
    double pairOverlap(int va, double xa, double ya, int vb, double xb, double yb) const;

    const std::vector<Variant>* mVariants;
    const std::vector<std::vector<int>>* mVariantsOf;
    std::vector<Shape> mShapes; // per variant
    double mHeight = 0;
    double mLeastLength = 0; // the widest piece at its narrowest turn
};

} // namespace plaquet::nesting
