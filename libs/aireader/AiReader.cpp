// Chooses the PDF or PostScript interpretation of an AI file and turns
// failures into reasons a person can act on.
#include "libs/aireader/AiReader.h"

#include "libs/aireader/AiConversion.h"
#include "libs/aireader/AiPathBuilder.h"
#include "libs/curvemath/DrawingLimits.h"
#include "libs/aireader/PdfAiInterpreter.h"
#include "libs/aireader/PsAiInterpreter.h"
#include "platform/FileBytes.h"

#include <exception>

namespace plaquet::ai {

namespace {

// Reads an unsigned 32-bit little-endian value from four bytes starting at `at`. The caller has
// checked for at least 30 bytes, so offsets 4 and 8 are in range.
uint32_t le32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

// Entries come in the map's key order, joined by commas. For example, {"images":2, "text":1} gives
// "2 images, 1 text".
std::string describe(const std::map<std::string, int>& skipped) {
    std::string s;
    for (const auto& [what, n] : skipped)
        s += (s.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    return s;
}

// The program named by a DSC comment (%%Creator: ...) at the start of a
// line, or "".
std::string creatorOf(std::string_view head) {
    // A match counts only at the very start or right after a line break. A mid-line match is
    // passed over by searching again from one byte past it.
    for (size_t at = head.find("%%Creator:"); at != std::string_view::npos;
         at = head.find("%%Creator:", at + 1)) {
        if (at != 0 && head[at - 1] != '\n' && head[at - 1] != '\r')
            continue;
        // 10 is the length of "%%Creator:".
        size_t from = at + 10;
        size_t end = head.find_first_of("\r\n", from);
        // When the head holds no line break, the name runs to the head's end.
        std::string_view name = head.substr(from, end == std::string_view::npos ? end : end - from);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        std::string out;
        // At most 80 characters are kept, and any byte outside printable ASCII becomes '?', so the
        // name can be placed straight into a message.
        for (char c : name.substr(0, 80))
            out += (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) ? '?'
                                                                                               : c;
        return out;
    }
    return {};
}

// For example, count(1, "filled path", "filled paths") gives "1 filled path". Any other n, 0
// included, takes the plural.
std::string count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why a PostScript file drew nothing, and what the operator can do.
std::string psNothingDrawn(std::string_view bytes, const PsAiInterpreter& ps) {
    // The creator is searched for only in the first 4096 bytes, but the "%AI" marker is searched
    // for in the whole file.
    const std::string_view head = bytes.substr(0, 4096);
    const std::string creator = creatorOf(head);
    const bool illustrators = bytes.find("%AI") != std::string_view::npos ||
                              creator.find("Illustrator") != std::string::npos;
    const auto& skipped = ps.skipped();
    // True only when exactly one kind of thing was skipped and that kind is `what`.
    auto only = [&](const char* what) {
        return skipped.size() == 1 && skipped.begin()->first == what;
    };
    // The wording depends on the counts: fills only, strokes only, or both. For example, 3 fills
    // and 0 strokes reads "3 filled paths without strokes".
    if (!illustrators && (ps.fills() > 0 || ps.strokes() > 0)) {
        // Other programs' PostScript closes and paints its paths with
        // operators that mean something else in Illustrator's files (h
        // there ends a path unpainted).
        std::string painted =
            ps.fills() > 0 && ps.strokes() == 0
                ? count(ps.fills(), "filled path", "filled paths") + " without strokes"
            : ps.strokes() > 0 && ps.fills() == 0
                ? count(ps.strokes(), "stroked path", "stroked paths")
                : count(ps.fills(), "filled path", "filled paths") + " and " +
                      count(ps.strokes(), "stroked path", "stroked paths");
        return "the file is PostScript written by " +
               (creator.empty() ? std::string("another program") : creator) +
               ", not an Illustrator file: it holds " + painted +
               " in that program's own operators, which this reader does not take. Export the "
               "drawing from that program as DXF, or open it in Illustrator and save it as AI, "
               "then import that file";
    }
    // This check runs only for AI-marked files, or when nothing at all was painted.
    if (only("text"))
        return "the drawing holds only text (" +
               count(skipped.begin()->second, "text object", "text objects") +
               ") and no paths; texts are not cut outlines. Turn the text into outlines in the "
               "drawing program (Create Outlines) and save it again";
    std::string why = "the AI body draws no paths";
    if (!skipped.empty())
        why += " (only " + describe(skipped) + ")";
    return why;
}

// Why a PDF page drew nothing, and what the operator can do.
std::string pdfNothingDrawn(std::string_view bytes, const std::map<std::string, int>& skipped) {
    // This is the same text-only case as for PostScript, with no test of who made the file.
    if (skipped.size() == 1 && skipped.begin()->first == "text")
        return "the page holds only text (" +
               count(skipped.begin()->second, "text object", "text objects") +
               ") and no paths; texts are not cut outlines. Turn the text into outlines in the "
               "drawing program (Create Outlines) and save it again";
    std::string why = "the page draws no paths";
    if (!skipped.empty())
        why += " (only " + describe(skipped) + ")";
    // Illustrator keeps its own drawing beside the PDF page; a file saved
    // without "Create PDF Compatible File" has an empty page and that data.
    if (skipped.empty() && (bytes.find("AIPrivateData") != std::string_view::npos ||
                            bytes.find("%AI12_CompressedData") != std::string_view::npos))
        why += "; the file was saved without PDF content (Illustrator's option \"Create PDF "
               "Compatible File\" off) and holds its drawing only in Illustrator's private data: "
               "save it again with that option on";
    return why;
}

}  // namespace

// The steps run in order: reject empty input, strip an EPS preview header, pick PDF or PostScript,
// interpret, then reject truncated or oversized drawings. Each failure returns at once, with its
// paths empty and error set.
AiReadResult readAiData(std::string_view bytes, const std::string& description) {
    AiReadResult r;
    if (bytes.empty()) {
        r.error = "the file is empty";
        return r;
    }
    // Illustrator EPS may carry a binary preview header in front of the
    // PostScript: its offset and length are in the header.
    if (bytes.size() >= 30 && static_cast<unsigned char>(bytes[0]) == 0xC5 &&
        static_cast<unsigned char>(bytes[1]) == 0xD0 && static_cast<unsigned char>(bytes[2]) == 0xD3 &&
        static_cast<unsigned char>(bytes[3]) == 0xC6) {
        // The offset sits at byte 4 and the length at byte 8. Testing len against size − at, after
        // at < size is known, avoids forming the sum at + len.
        uint64_t at = le32(bytes, 4), len = le32(bytes, 8);
        if (at >= bytes.size() || len > bytes.size() - at) {
            r.error = "the EPS header points outside the file";
            return r;
        }
        // From here on, every search and both interpreters see only the PostScript section.
        bytes = bytes.substr(at, len);
    }
    // The format is decided by the first 1024 bytes. PDF is tested first, so a head holding both
    // "%PDF-" and "%AI" is read as PDF.
    std::string_view head = bytes.substr(0, 1024);
    bool truncated = false;
    if (head.find("%PDF-") != std::string_view::npos) {
        PdfAiInterpreter pdf;
        try {
            r.paths = pdf.run(bytes, description);
        } catch (const PdfAiInterpreter::BudgetExceeded& e) {
            r.error = std::string("the drawing is too large to read: ") + e.what();
            return r;
        } catch (const std::exception& e) {
            r.error = std::string("cannot read the PDF structure: ") + e.what();
            return r;
        }
        r.skipped = pdf.skipped();
        truncated = pdf.truncated();
        // The skip counts are kept in r, even on this failure path.
        if (r.paths.empty()) {
            r.error = pdfNothingDrawn(bytes, r.skipped);
            return r;
        }
    } else if (head.starts_with("%!PS") || head.find("%AI") != std::string_view::npos ||
               head.find("Adobe Illustrator") != std::string_view::npos) {
        PsAiInterpreter ps;
        r.paths = ps.run(bytes);
        r.skipped = ps.skipped();
        truncated = ps.truncated();
        if (r.paths.empty()) {
            r.error = psNothingDrawn(bytes, ps);
            return r;
        }
    } else {
        r.error = "neither a PDF-based nor a PostScript-based AI file (no %PDF- or %!PS header)";
        return r;
    }
    // Truncation discards every path read so far, so a partial drawing is never returned.
    if (truncated) {
        r.paths.clear();
        r.error = "the drawing is too large to read (more than " +
                  std::to_string(AiPathBuilder::kMaxPoints) + " points or too many operators)";
        return r;
    }
    // All paths form one piece: its box must fit a cutting table.
    curvemath::Box box;
    // The piece's box is the union of the paths' tight boxes. Paths without points add nothing.
    for (const AiPath& p : r.paths) {
        curvemath::Box b = aiPathBox(p);
        if (!b.empty()) {
            box.add({b.minX, b.minY});
            box.add({b.maxX, b.maxY});
        }
    }
    // A non-empty text from pieceExtentProblem is taken as a refusal, and the paths are dropped
    // with it.
    if (!box.empty()) {
        std::string problem =
            curvemath::pieceExtentProblem("the drawing", box.minX, box.minY, box.maxX, box.maxY);
        if (!problem.empty()) {
            r.paths.clear();
            r.error = problem;
        }
    }
    return r;
}

AiReadResult generateShapes(const std::filesystem::path& path) {
    AiReadResult r;
    std::string bytes;
    // A read failure is returned as readFileBytes words it, without the file-name prefix added
    // below.
    r.error = readFileBytes(path, bytes, kMaxAiFileBytes, "AI");
    if (!r.error.empty())
        return r;
    // r is replaced wholesale, so only the parse result's fields remain.
    r = readAiData(bytes, path.filename().string());
    if (!r.ok())
        r.error = path.filename().string() + ": " + r.error;
    return r;
}

}  // namespace plaquet::ai
