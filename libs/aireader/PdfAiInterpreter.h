// Interprets the page content of PDF-based AI files (what has been saved since
// version 9): qpdf gives the PDF structure and decoded streams; the content
// operators are our own: the transformation matrix, q/Q, path construction
// and painting, Form XObjects, and stroke and fill colours in gray, RGB and
// CMYK (other colour spaces by their component count).
#pragma once

#include "libs/aireader/AiPath.h"

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plaquet::ai {

class PdfAiInterpreter {
public:
    /// Decoded bytes the content streams and forms of one file may take
    /// together.
    static constexpr size_t kDecodeBudget = size_t{256} << 20;
    /// Thrown by run() once the decoded data would exceed the budget.
    struct BudgetExceeded : std::length_error {
        BudgetExceeded()
            : std::length_error("its content streams decode to more than 256 MB together") {}
    };

    /// Reads the first page of a PDF held in memory. Throws std::exception
    /// (qpdf's, or std::runtime_error) with a reason when the PDF cannot be
    /// opened or has no page.
    AiPathList run(std::string_view pdfBytes, const std::string& description);

    const std::map<std::string, int>& skipped() const { return skipped_; }
    bool truncated() const { return truncated_; }

private:
    std::map<std::string, int> skipped_;
    bool truncated_ = false;
};

}  // namespace plaquet::ai
