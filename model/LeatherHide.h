// The hide under the layout and the zones marked on it, in machine
// millimetres: the hide's outline and holes as found on the photograph, the
// operator's zones (defects, where nothing may lie, and quality grades A best
// to C), and the lowest grade each piece accepts. Kept beside the project's
// drawings and placed pieces; empty for sheet material.
#pragma once

#include "model/PointMm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plaquet {

/// A closed outline: the last point joins the first (it is not repeated).
using RingMm = std::vector<PointMm>;

enum class ZoneKind : uint8_t { Defect = 0, GradeA = 1, GradeB = 2, GradeC = 3 };
constexpr int kZoneKindCount = 4;

/// The lowest quality a piece may lie on. Hide that no grade zone covers
/// counts as grade A, so every piece accepts it.
enum class AcceptedGrade : uint8_t { Any = 0, AOnly = 1, AOrB = 2 };

struct Zone {
    ZoneKind kind = ZoneKind::Defect;
    RingMm outline;
    bool operator==(const Zone&) const = default;
};

struct Hide {
    RingMm outline; ///< empty: no hide (sheet material, nothing outside)
    std::vector<RingMm> holes;
    bool empty() const { return outline.size() < 3; }
    bool operator==(const Hide&) const = default;
};

struct LeatherHide {
    Hide hide;
    std::vector<Zone> zones;
    /// Per drawing, per piece: the lowest grade accepted. A missing entry is
    /// AcceptedGrade::Any.
    std::vector<std::vector<AcceptedGrade>> pieceGrades;

    /// Nothing to keep: no hide, no zone and every piece at Any.
    bool empty() const;
    AcceptedGrade grade(int drawing, int piece) const;
    void setGrade(int drawing, int piece, AcceptedGrade grade);
    /// A drawing was removed from the list: its grades go, later ones move up.
    void drawingRemoved(int drawing);

    bool operator==(const LeatherHide&) const = default;
};

/// True when a piece accepting `accepted` may lie on a zone of `kind`
/// (never on a defect).
bool zoneAccepts(ZoneKind kind, AcceptedGrade accepted);

/// Enclosed area of a closed outline (shoelace, absolute value), mm².
double ringArea(const RingMm& ring);
/// Even-odd point-in-outline test.
bool ringContains(const RingMm& ring, PointMm p);

/// The area a layout can use: the hide less its holes and its defect zones
/// (the defects clipped to the hide; overlapping defects counted once). Found
/// on rows `cellMm` apart (at most 4000 rows), exact enough for a
/// utilisation figure.
double usableHideArea(const LeatherHide& leather, double cellMm = 1.0);

const char* zoneKindName(ZoneKind kind);
/// "defect", "A", "B", "C"; false for anything else.
bool zoneKindFromName(const std::string& name, ZoneKind& kind);

} // namespace plaquet
