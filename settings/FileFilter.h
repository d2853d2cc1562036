// File dialog filters: the program keeps them as "text|pattern|...|" lists;
// Qt's dialogs take "text (pattern pattern);;...".
#pragma once

#include <string>
#include <string_view>

namespace plaquet {

class LanguageTable;

/// Converts a "text|pattern|text|pattern||" filter list for Qt's file
/// dialogs: pairs are joined by ";;" and the ';' between patterns in a
/// pair's text becomes a space, so every pattern is matched.
std::string qtFileFilter(std::string_view barFilter);

/// A Qt filter with its labels in the interface language: "Supported file"
/// becomes text 100344, "<KIND> file" and "<KIND> Files" become text 100345
/// with "%1" the kind; the patterns and any other label are kept as they are.
std::string localFileFilter(std::string_view qtFilter, const LanguageTable& texts);

} // namespace plaquet
