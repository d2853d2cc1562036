// Vector names for the import: text outlines in an installed CJK-capable
// font, as contours in text units with y up.
#pragma once

#include "io/core/ImportPipeline.h"

namespace plaquet {

/// An outliner for ImportPipeline::finish backed by FreeType and fontconfig;
/// it gives no contours when no font is installed.
TextOutliner fontTextOutliner();

}  // namespace plaquet
