// Builds small, valid PDF files for tests: numbered objects, a cross-reference
// table with exact offsets, one page whose content and resources are given.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace plaquet::test {

/// `extra` objects are numbered from 4 on (1 catalog, 2 pages, 3 page, then
/// the page content as the last object). `contents`, when given, is the
/// page's /Contents entry instead of a reference to that last object.
inline std::string makePdf(const std::string& content, const std::string& resources = "<<>>",
                           const std::vector<std::string>& extra = {},
                           const std::string& contents = "") {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    };
    const size_t contentId = 4 + extra.size();
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + resources +
                      " /Contents " +
                      (contents.empty() ? std::to_string(contentId) + " 0 R" : contents) + " >>");
    for (const auto& e : extra)
        objects.push_back(e);
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
    std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

/// A stream object (for Form XObjects and ICC profiles).
inline std::string pdfStream(const std::string& dictEntries, const std::string& data) {
    return "<< " + dictEntries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

}  // namespace plaquet::test
