// Narrow record texts (the code page of project files) as Qt strings, for
// the windows that show piece names and sizes.
#pragma once

#include <QString>
#include <string>

namespace plaquet {

/// `narrow` decoded from the record code page (platform/TextCodec.h).
QString fromNarrow(const std::string& narrow);

} // namespace plaquet
