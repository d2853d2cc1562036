// Reads the whole file into memory and runs the parser and the piece builder.
#include "DxfReader.h"

#include "libs/dxfreader/DxfParser.h"
#include "libs/dxfreader/TextOutliner.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace plaquet::dxf {

DxfReader::DxfReader() = default;
DxfReader::~DxfReader() = default;

void DxfReader::setParameter(int id, int /*sub*/, int value) {
    if (id == kParamGroup)
        mGroup = value != 0;
}

void DxfReader::free() {
    mPieces.clear();
    mPieces.shrink_to_fit();
}

int DxfReader::parseFile(std::u16string_view utf16Path) {
    std::string bytes(reinterpret_cast<const char*>(utf16Path.data()), utf16Path.size() * 2);
    return parseFile(std::filesystem::path(utf16leToUtf8(bytes)));
}

int DxfReader::parseFile(const std::filesystem::path& path) {
    free();
    mSkipped.clear();
    mWarnings.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        mError = "cannot open " + path.string() + ": " + std::strerror(errno);
        return -1;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        mError = "cannot read " + path.string();
        return -1;
    }
    std::string data(static_cast<size_t>(size), '\0');
    if (!in.read(data.data(), size)) {
        mError = "cannot read " + path.string();
        return -1;
    }
    return parseData(data);
}

int DxfReader::parseData(std::string_view bytes) {
    free();
    mError.clear();
    mSkipped.clear();
    mWarnings.clear();
    DxfDocument doc;
    DxfParser parser(mFallback);
    bool ok = parser.parse(bytes, doc);
    mEncoding = parser.decoder().encoding();
    mVersion = doc.version;
    if (!ok) {
        mError = "not a readable DXF file: " + parser.error();
        return -1;
    }
    if (mTextOutput && !mOutliner)
        mOutliner = std::make_unique<TextOutliner>();
    BuildOptions options;
    options.textOutlines = mTextOutput;
    options.groupByContainment = mGroup;
    PieceBuilder builder(doc, options, mOutliner.get());
    bool built = builder.build(mPieces);
    mSkipped = builder.skipped();
    mWarnings = doc.warnings;
    mWarnings.insert(mWarnings.end(), builder.warnings().begin(), builder.warnings().end());
    mUnitScale = builder.unitScale();
    mUnitSource = builder.unitSource();
    if (!built) {
        mError = builder.error();
        return -1;
    }
    if (mTextOutput && mOutliner && !mOutliner->available())
        mWarnings.push_back("no font found for text outlines");
    if (mPieces.empty()) {
        mError = "no drawable content";
        if (!mSkipped.empty()) {
            mError += " (not drawn:";
            bool first = true;
            for (const auto& [what, count] : mSkipped) {
                mError += (first ? " " : ", ") + std::to_string(count) + " " + what;
                first = false;
            }
            mError += ")";
        } else if (doc.modelEntities.empty()) {
            mError += " (no entities in model space)";
        }
        return 0;
    }
    return static_cast<int>(mPieces.size());
}

}  // namespace plaquet::dxf
