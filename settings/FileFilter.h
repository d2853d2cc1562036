// File dialog filters: the program keeps them as "text|pattern|...|" lists;
// Qt's dialogs take "text (pattern pattern);;...".
#pragma once

#include <string>
#include <string_view>

namespace plaquet {

/// Converts a "text|pattern|text|pattern||" filter list for Qt's file
/// dialogs: pairs are joined by ";;" and the ';' between patterns in a
/// pair's text becomes a space, so every pattern is matched.
std::string qtFileFilter(std::string_view barFilter);

} // namespace plaquet
