// The projector window on two projectors side by side under a keystoned
// calibration grid: pieces placed through the projection, filled by size,
// one in hand with its label, the library panel open.
#pragma once

#include <QString>

namespace plaquet {

/// Saves projector.png in `outDir`; 0 on success.
int runProjectorDemo(const QString& outDir);

} // namespace plaquet
