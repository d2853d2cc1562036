// Reads the whole file into memory and runs the parser and the piece builder.
#include "DxfReader.h"

#include "libs/curvemath/CurveMath.h"
#include "libs/curvemath/DrawingLimits.h"
#include "libs/dxfreader/DxfParser.h"
#include "libs/dxfreader/TextOutliner.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace plaquet::dxf {

DxfReader::DxfReader() = default;
DxfReader::~DxfReader() = default;

// Only kParamGroup has an effect: any nonzero value turns grouping by containment on and zero
// turns it off; every other id, kParamCombineLine included, and the sub value are ignored.
void DxfReader::setParameter(int id, int /*sub*/, int value) {
    if (id == kParamGroup)
        mGroup = value != 0;
}

// Drops the pieces with their capacity, and the names and texts that run index for index with
// them; the error, skipped counts and warnings are left for the caller to read.
void DxfReader::free() {
    mPieces.clear();
    mPieces.shrink_to_fit();
    mNames.clear();
    mTexts.clear();
}

PieceNode DxfReader::toPieceNode(RawPiece&& piece, std::string& utf8Text) {
    PieceNode node;
    node.setName(utf8ToNarrow(piece.name));
    utf8Text.clear();
    // A piece of a pattern file that names itself ("Piece Name:" and "Size:")
    // is named by those two alone: its other texts (quantities, categories,
    // grade-rule numbers) would only confuse the naming rules.
    const PieceText* labelled[2] = {nullptr, nullptr};
    // The first non-empty text of each label wins: PieceName goes to slot 0 and any other label to
    // slot 1, so a second "Piece Name:" text is ignored.
    for (const auto& t : piece.texts)
        if (t.label != TextLabel::None && !t.text.empty()) {
            const PieceText*& slot = labelled[t.label == TextLabel::PieceName ? 0 : 1];
            if (!slot)
                slot = &t;
        }
    if (labelled[0] && labelled[1]) {
        // With both labels found, texts "A12" and "M" give "A12#M"; otherwise every non-empty text
        // is joined in order with one separator between each pair.
        utf8Text = labelled[0]->text + kTextSeparator + labelled[1]->text;
    } else {
        for (const auto& t : piece.texts) {
            if (t.text.empty())
                continue;
            if (!utf8Text.empty())
                utf8Text += kTextSeparator;
            utf8Text += t.text;
        }
    }
    // Layers in order of first appearance, each sized before it is filled.
    std::vector<uint32_t> colors;
    std::vector<size_t> layerOf(piece.contours.size());
    std::vector<size_t> counts;
    // Each contour's colour picks its layer, so piece.colors needs an entry per contour; the last
    // colour is checked before searching. For example, colours red, blue, red give layer 1 (red)
    // with contours 0 and 2 and layer 2 (blue) with contour 1.
    for (size_t i = 0; i < piece.contours.size(); ++i) {
        uint32_t color = piece.colors[i];
        size_t layer = !colors.empty() && colors.back() == color
                           ? colors.size() - 1
                           : static_cast<size_t>(std::find(colors.begin(), colors.end(), color) -
                                                 colors.begin());
        if (layer == colors.size()) {
            colors.push_back(color);
            counts.push_back(0);
            LayerNode l;
            // Ordinals start at 1 and stop at 65535 to fit the 16-bit field, so any further new
            // colours share that ordinal.
            l.setOrdinal(static_cast<uint16_t>(std::min<size_t>(layer + 1, 65535)));
            l.setColor(color);
            node.layers.push_back(std::move(l));
        }
        layerOf[i] = layer;
        ++counts[layer];
    }
    // Counting first lets each layer reserve exactly, so the moves below never reallocate.
    for (size_t k = 0; k < node.layers.size(); ++k)
        node.layers[k].contours.reserve(counts[k]);
    for (size_t i = 0; i < piece.contours.size(); ++i)
        node.layers[layerOf[i]].contours.push_back(std::move(piece.contours[i]));
    if (!node.layers.empty())
        node.layers.front().text = utf8ToNarrow(utf8Text);
    return node;
}

int DxfReader::parseFile(std::u16string_view utf16Path) {
    // The code units' bytes are taken as they lie in memory and read as UTF-16LE, then turned into
    // a UTF-8 path.
    std::string bytes(reinterpret_cast<const char*>(utf16Path.data()), utf16Path.size() * 2);
    return parseFile(std::filesystem::path(utf16leToUtf8(bytes)));
}

int DxfReader::parseFile(const std::filesystem::path& path) {
    free();
    mSkipped.clear();
    mWarnings.clear();
    std::string data;
    mError = readFileBytes(path, data);
    if (!mError.empty())
        return -1;
    int count = parseData(data);
    // A failed parse and an empty result (count 0) both get the file name in front, as in
    // "plan.dxf: no drawable content"; a file read error returns earlier without it.
    if (count <= 0)
        mError = path.filename().string() + ": " + mError;
    return count;
}

int DxfReader::parseData(std::string_view bytes) {
    free();
    mError.clear();
    mSkipped.clear();
    mWarnings.clear();
    DxfDocument doc;
    DxfParser parser(mFallback);
    parser.setPointLimit(mPointLimit);
    bool ok = parser.parse(bytes, doc);
    // Encoding and version are stored before the success check, so they can be reported even for a
    // file that fails to parse.
    mEncoding = parser.decoder().encoding();
    mVersion = doc.version;
    if (!ok) {
        mError = "not a readable DXF file: " + parser.error();
        return -1;
    }
    // The outliner is made once, on the first parse that asks for text outlines, and later parses
    // reuse it.
    if (mTextOutput && !mOutliner)
        mOutliner = std::make_unique<TextOutliner>();
    BuildOptions options;
    options.textOutlines = mTextOutput;
    options.groupByContainment = mGroup;
    options.maxEntityInstances = mExpansionLimit;
    options.maxPoints = mPointLimit;
    PieceBuilder builder(doc, options, mOutliner.get());
    // The text slot is added first so toPieceNode writes straight into mTexts.back(). toPieceNode
    // moves only the contours out, so piece.name is still whole for mNames. The three vectors stay
    // index-aligned.
    bool built = builder.build([&](RawPiece&& piece) {
        mTexts.emplace_back();
        mPieces.push_back(toPieceNode(std::move(piece), mTexts.back()));
        mNames.push_back(std::move(piece.name));
    });
    // Skipped counts, warnings and unit data are copied before the build result is checked, so
    // they are there after a failed build too.
    mSkipped = builder.skipped();
    mWarnings = doc.warnings;
    mWarnings.insert(mWarnings.end(), builder.warnings().begin(), builder.warnings().end());
    mUnitScale = builder.unitScale();
    mUnitSource = builder.unitSource();
    if (!built) {
        free();
        mError = builder.error();
        return -1;
    }
    // Each piece's box spans its contours' min and max corners. A piece with an empty box is
    // passed over, while one extent problem fails the whole file and frees every piece.
    for (size_t i = 0; i < mPieces.size(); ++i) {
        curvemath::Box box;
        for (const LayerNode& l : mPieces[i].layers)
            for (const ContourNode& c : l.contours) {
                box.add({c.minX(), c.minY()});
                box.add({c.maxX(), c.maxY()});
            }
        if (box.empty())
            continue;
        const std::string what = mNames[i].empty()
                                      ? "the drawing outside blocks"
                                      : "piece \"" + mNames[i] + "\"";
        std::string problem =
            curvemath::pieceExtentProblem(what, box.minX, box.minY, box.maxX, box.maxY);
        if (!problem.empty()) {
            free();
            mError = problem;
            return -1;
        }
    }
    if (mTextOutput && mOutliner && !mOutliner->available())
        mWarnings.push_back("no font found for text outlines");
    // With nothing drawn the result is 0, not -1. The reason lists the skipped counts in the map's
    // key order, as in "no drawable content (not drawn: 2 A, 1 B)", or says that model space held
    // no entities.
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

} // namespace plaquet::dxf
