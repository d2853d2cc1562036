// Text for XML content and attribute values, as the SVG writers need it.
#pragma once

#include <string>

namespace plaquet {

/// `s` with &, <, > and " written as entities; every other byte as it is.
std::string xmlEscape(const std::string& s);

} // namespace plaquet
