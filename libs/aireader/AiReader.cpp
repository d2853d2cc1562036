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

uint32_t le32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

std::string describe(const std::map<std::string, int>& skipped) {
    std::string s;
    for (const auto& [what, n] : skipped)
        s += (s.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    return s;
}

}  // namespace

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
        uint64_t at = le32(bytes, 4), len = le32(bytes, 8);
        if (at >= bytes.size() || len > bytes.size() - at) {
            r.error = "the EPS header points outside the file";
            return r;
        }
        bytes = bytes.substr(at, len);
    }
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
        if (r.paths.empty()) {
            r.error = "the page draws no paths";
            if (!r.skipped.empty())
                r.error += " (only " + describe(r.skipped) + ")";
            r.error += "; an AI file saved without PDF content holds its drawing only in private data";
            return r;
        }
    } else if (head.starts_with("%!PS") || head.find("%AI") != std::string_view::npos ||
               head.find("Adobe Illustrator") != std::string_view::npos) {
        PsAiInterpreter ps;
        r.paths = ps.run(bytes);
        r.skipped = ps.skipped();
        truncated = ps.truncated();
        if (r.paths.empty()) {
            r.error = "the AI body draws no paths";
            if (!r.skipped.empty())
                r.error += " (only " + describe(r.skipped) + ")";
            return r;
        }
    } else {
        r.error = "neither a PDF-based nor a PostScript-based AI file (no %PDF- or %!PS header)";
        return r;
    }
    if (truncated) {
        r.paths.clear();
        r.error = "the drawing is too large to read (more than " +
                  std::to_string(AiPathBuilder::kMaxPoints) + " points or too many operators)";
        return r;
    }
    // All paths form one piece: its box must fit a cutting table.
    curvemath::Box box;
    for (const AiPath& p : r.paths) {
        curvemath::Box b = aiPathBox(p);
        if (!b.empty()) {
            box.add({b.minX, b.minY});
            box.add({b.maxX, b.maxY});
        }
    }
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
    r.error = readFileBytes(path, bytes, kMaxAiFileBytes, "AI");
    if (!r.error.empty())
        return r;
    r = readAiData(bytes, path.filename().string());
    if (!r.ok())
        r.error = path.filename().string() + ": " + r.error;
    return r;
}

}  // namespace plaquet::ai
