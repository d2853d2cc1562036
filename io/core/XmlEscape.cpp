// Escaping text for XML.
#include "io/core/XmlEscape.h"

namespace plaquet {

// A single quote is kept as it is, so the result suits content and double-quoted attributes: "a<b"
// becomes "a&lt;b". Reserving the input size is enough for text with no entities.
std::string xmlEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace plaquet
