// What an import tells the operator once it is done, besides its pieces:
// names, texts and paths the narrow record fields cannot hold as they are,
// and what the reader left out of a file it could still read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plaquet {

/// Characters of `utf8` the narrow code page of the records cannot hold,
/// each once, in order of first appearance.
std::vector<std::string> unwritableCharacters(std::string_view utf8);

/// One note naming the pieces (by number and name or text) whose names or
/// texts hold characters the narrow code page cannot hold, with those
/// characters; "" when all of them fit. `names` and `texts` are UTF-8, one
/// per piece in ring order (a missing text counts as empty).
std::string unwritableTextsNote(const std::vector<std::string>& names,
                                const std::vector<std::string>& texts);

/// A note on a file path the narrow record field cannot hold, telling what
/// the project file will record instead; "" when it fits.
std::string unwritablePathNote(const std::string& utf8Path);

} // namespace plaquet
