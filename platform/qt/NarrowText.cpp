// Narrow record texts as Qt strings.
#include "platform/qt/NarrowText.h"

#include "platform/TextCodec.h"

namespace plaquet {

QString fromNarrow(const std::string& narrow) {
    return QString::fromStdString(narrowToUtf8(narrow));
}

} // namespace plaquet
