// Notes of the import: the narrow code page checked character by character
// only where the text as a whole does not come back unchanged.
#include "io/core/ImportNotes.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace plaquet {

namespace {

// Length of the UTF-8 sequence starting with `lead` (1 for stray bytes).
size_t sequenceLength(unsigned char lead) {
    // F0–F7 start 4-byte sequences. E0 and above (F8–FF included) count as 3, and C0–DF as 2.
    // ASCII and continuation bytes count as 1.
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool fits(std::string_view utf8) {
    // A text fits when converting it to the narrow code page and back gives exactly the same
    // bytes.
    return narrowToUtf8(utf8ToNarrow(utf8)) == utf8;
}

std::string joined(const std::vector<std::string>& chars) {
    std::string out;
    for (const auto& c : chars)
        out += (out.empty() ? "" : " ") + c;
    return out;
}

} // namespace

std::vector<std::string> unwritableCharacters(std::string_view utf8) {
    std::vector<std::string> out;
    // One round trip of the whole text avoids the per-character pass in the common case.
    if (fits(utf8))
        return out;
    for (size_t i = 0; i < utf8.size();) {
        // The length is clamped so a sequence cut off at the end of the text is taken as it
        // stands.
        size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        std::string_view ch = utf8.substr(i, n);
        i += n;
        // ASCII bytes are never reported. Every other character is tested on its own round trip.
        if (static_cast<unsigned char>(ch[0]) < 0x80 || fits(ch))
            continue;
        // Each character is kept once, at its first appearance, so the order matches the header's
        // promise.
        if (std::find(out.begin(), out.end(), ch) == out.end())
            out.emplace_back(ch);
    }
    return out;
}

std::string unwritableTextsNote(const std::vector<std::string>& names,
                                const std::vector<std::string>& texts) {
    constexpr size_t kListed = 10;
    std::vector<std::string> items;
    size_t pieces = 0;
    // One entry per name. Texts beyond the number of names are ignored, and a missing text is
    // empty.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& text = i < texts.size() ? texts[i] : std::string();
        std::vector<std::string> chars = unwritableCharacters(names[i]);
        // The name's characters come first, then those only found in the text.
        for (auto& c : unwritableCharacters(text))
            if (std::find(chars.begin(), chars.end(), c) == chars.end())
                chars.push_back(std::move(c));
        if (chars.empty())
            continue;
        ++pieces;
        // All flagged pieces are counted, but only the first 10 are described. With 12 flagged
        // pieces the note lists 10 and ends ", and 2 more".
        if (items.size() < kListed) {
            // The piece is shown by its name when the name itself has unwritable characters, else
            // by its text.
            const std::string& shown = unwritableCharacters(names[i]).empty() ? text : names[i];
            items.push_back("piece " + std::to_string(i + 1) + " \"" + shown + "\" (" +
                            joined(chars) + ")");
        }
    }
    if (pieces == 0)
        return {};
    std::string note = std::to_string(pieces) + (pieces == 1 ? " piece has" : " pieces have") +
                       " a name or text with characters the code page " + narrowCodePage() +
                       " cannot hold; the piece records keep '?' in their place: ";
    for (size_t i = 0; i < items.size(); ++i)
        note += (i ? ", " : "") + items[i];
    if (pieces > items.size())
        note += ", and " + std::to_string(pieces - items.size()) + " more";
    return note;
}

std::string unwritablePathNote(const std::string& utf8Path) {
    std::vector<std::string> chars = unwritableCharacters(utf8Path);
    if (chars.empty())
        return {};
    // The quoted path is the UTF-8 path after a round trip through the narrow code page, the same
    // conversion finish uses for the record's path.
    return "the file's path holds characters the code page " + narrowCodePage() + " cannot hold (" +
           joined(chars) +
           "); the program shows the real path, a project file "
           "records it as \"" +
           narrowToUtf8(utf8ToNarrow(utf8Path)) + "\"";
}

} // namespace plaquet
