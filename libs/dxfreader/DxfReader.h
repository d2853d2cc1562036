// The DXF reader: parses a file into pieces. Call order as the import uses
// it: enableTextOutput, setParameter, parseFile, then read the pieces, then
// free (or destroy the reader).
#pragma once

#include "libs/dxfreader/PieceBuilder.h"
#include "model/OutlineRecords.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plaquet::dxf {

class TextOutliner;

class DxfReader {
public:
    /// Parameter ids of setParameter.
    static constexpr int kParamGroup = 1;       // 1: split loose geometry by containment
    static constexpr int kParamCombineLine = 2; // accepted; the import merges lines itself

    DxfReader();
    ~DxfReader();

    /// Texts also become outline contours marked as text.
    void enableTextOutput(bool on) { mTextOutput = on; }
    void setParameter(int id, int sub, int value);
    /// Encoding of strings in files that name no code page and are not UTF-8.
    void setFallbackEncoding(std::string iconvName) { mFallback = std::move(iconvName); }
    /// Most entities drawn after expanding blocks and arrays; beyond it the
    /// file is refused.
    void setExpansionLimit(size_t entities) { mExpansionLimit = entities; }
    /// Most points a drawing may hold, as read and once drawn; beyond it the
    /// file is refused before its records are made.
    void setPointLimit(size_t points) { mPointLimit = points; }

    /// Reads a file. Returns the number of pieces; 0 or less on failure, with
    /// error() saying why (which line, which entity, which encoding).
    int parseFile(const std::filesystem::path& path);
    int parseFile(std::u16string_view utf16Path);
    /// The same for a file already in memory.
    int parseData(std::string_view bytes);

    /// Pieces in drawing millimetres. Within a piece one layer per colour in
    /// order of first appearance (ordinals from 1), one contour per entity or
    /// polyline; the first layer holds the piece's texts joined with "#".
    const PieceRing& pieces() const { return mPieces; }
    /// Hands the pieces over without copying them; pieces() is empty after.
    PieceRing takePieces() { return std::exchange(mPieces, {}); }
    /// The same names and texts in UTF-8, not cut to the record fields.
    const std::vector<std::string>& pieceNames() const { return mNames; }
    const std::vector<std::string>& pieceTexts() const { return mTexts; }
    /// The separator between the texts of one piece.
    static constexpr char kTextSeparator = '#';

    /// Pieces to outline records (exposed for tests).
    static PieceNode toPieceNode(RawPiece&& piece, std::string& utf8Text);
    const std::string& error() const { return mError; }
    /// Entities not drawn, by type or reason.
    const std::map<std::string, int>& skipped() const { return mSkipped; }
    const std::vector<std::string>& warnings() const { return mWarnings; }
    double unitScale() const { return mUnitScale; }
    const std::string& unitSource() const { return mUnitSource; }
    /// The encoding strings were decoded from.
    const std::string& encoding() const { return mEncoding; }
    const std::string& version() const { return mVersion; }

    /// Releases the pieces of the last parse.
    void free();

private:
    bool mTextOutput = false;
    bool mGroup = false;
    std::string mFallback = "CP1252";
    size_t mExpansionLimit = BuildOptions{}.maxEntityInstances;
    size_t mPointLimit = BuildOptions{}.maxPoints;
    std::unique_ptr<TextOutliner> mOutliner;
    PieceRing mPieces;
    std::vector<std::string> mNames;
    std::vector<std::string> mTexts;
    std::string mError;
    std::map<std::string, int> mSkipped;
    std::vector<std::string> mWarnings;
    double mUnitScale = 1.0;
    std::string mUnitSource;
    std::string mEncoding;
    std::string mVersion;
};

} // namespace plaquet::dxf
