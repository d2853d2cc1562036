// Interprets the body of PostScript-based AI files (versions 3 to 8, and the
// EPS of later versions with their mo/li/cv/cp path operators): the
// path, painting and colour operators of the AI format; the prolog and setup
// (procedure sets, patterns, gradients), text objects and raster data are
// stepped over.
#pragma once

#include "libs/aireader/AiPath.h"

#include <map>
#include <string>
#include <string_view>

namespace plaquet::ai {

class PsAiInterpreter {
public:
    AiPathList run(std::string_view data);
    /// What was read but not turned into paths ("text", "unpainted paths", ...).
    const std::map<std::string, int>& skipped() const { return skipped_; }
    bool truncated() const { return truncated_; }
    /// Painting operators met: fills (f, F, B, b, ef) and strokes (S, s, B, b).
    int fills() const { return fills_; }
    int strokes() const { return strokes_; }

private:
    std::map<std::string, int> skipped_;
    int fills_ = 0, strokes_ = 0;
    bool truncated_ = false;
};

/// The byte offset where the drawing begins: after the setup section, or
/// after the prolog when there is no setup.
size_t psAiBodyStart(std::string_view data);

}  // namespace plaquet::ai
