// AI reading against a peer: the paths pdftocairo draws (as SVG) for the same
// PDF-based file must be covered exactly by our path records: same extent,
// same colour. Also the real-world AI files, which must all read into one
// plausible piece.
#include "AiTestPdf.h"
#include "libs/aireader/AiConversion.h"
#include "libs/aireader/AiReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace plaquet;
using namespace plaquet::ai;
namespace fs = std::filesystem;

namespace {

// Beside the repository; a worktree one level further down looks one level up.
fs::path realWorldDir() {
    // Looks for the shared test data beside the source directory. If it is not there but
    // shared/testdata exists two levels up, that path is used instead. The result may still not
    // exist, which the tests check before skipping.
    fs::path base = fs::path(PLAQUET_SOURCE_DIR) / "../shared/testdata/realworld/ai";
    if (!fs::exists(base) && fs::exists(fs::path(PLAQUET_SOURCE_DIR) / "../../shared/testdata"))
        base = fs::path(PLAQUET_SOURCE_DIR) / "../../shared/testdata/realworld/ai";
    return base;
}
const fs::path kRealWorld = realWorldDir();
// Millimetres per PDF point: 25.4 mm per inch over 72 points per inch, about 0.3528; dividing
// millimetres by it gives points.
constexpr double kMm = 25.4 / 72;

// Starts inverted (min at +infinity, max at -infinity), so the first add sets every edge. A box
// that never received a point keeps a non-finite minX, which peer uses to drop paths without
// coordinates.
struct Box {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void add(double x, double y) {
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    void add(const Box& b) { add(b.minX, b.minY), add(b.maxX, b.maxY); }
    // within means this box lies inside o grown by tol on every side; same needs containment both
    // ways, so each of the four edges differs by at most tol.
    bool within(const Box& o, double tol) const {
        return minX >= o.minX - tol && minY >= o.minY - tol && maxX <= o.maxX + tol && maxY <= o.maxY + tol;
    }
    bool same(const Box& o, double tol) const { return within(o, tol) && o.within(*this, tol); }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.minX << ", " << b.minY << ", " << b.maxX << ", " << b.maxY << "]";
}

struct Drawn {
    Box box;  // points, PDF orientation
    uint32_t color;
};

// Curve extents by sampling, so control points do not widen the box.
void addCubic(Box& b, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    // Samples 33 points, t = 0, 1/32 … 1, endpoints included. For x0 = 0, x1 = x2 = 100, x3 = 0
    // the control points reach 100, but the curve peaks at t = 0.5 with 0.375 * 100 + 0.375 * 100
    // = 75, which is what the box records.
    for (int k = 0; k <= 32; ++k) {
        double t = k / 32.0, u = 1 - t;
        b.add(u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
              u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
    }
}

std::vector<Drawn> ours(const AiPathList& paths) {
    std::vector<Drawn> out;
    for (const auto& p : paths) {
        Box b;
        for (int i = 0; i < p.count(); ++i) {
            // An anchor followed by a control point begins a cubic from that anchor, through two
            // controls, to the anchor at i + 3. Adding 2 here plus the loop's ++i lands on the end
            // anchor, which then begins the next segment.
            if (p.types[i] == AiPath::kAnchor && i + 3 < p.count() && p.types[i + 1] == AiPath::kControl) {
                addCubic(b, p.x[i], p.y[i], p.x[i + 1], p.y[i + 1], p.x[i + 2], p.y[i + 2], p.x[i + 3], p.y[i + 3]);
                i += 2;
            } else {
                b.add(p.x[i], p.y[i]);
            }
        }
        // Dividing by kMm turns the reader's coordinates into points, the unit of the SVG boxes
        // they are compared with.
        out.push_back({{b.minX / kMm, b.minY / kMm, b.maxX / kMm, b.maxY / kMm}, p.color});
    }
    return out;
}

uint32_t svgColor(const std::string& style) {
    // The SVG writes colours as percentages. The stroke colour wins over the fill, and each
    // percentage times 2.55 is rounded to 0–255 and packed with red in the low byte and blue in
    // bits 16–23 (100%,0%,0% gives 255). Without either colour the result is 0, the same as black.
    static const std::regex stroke("stroke:rgb\\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\\)");
    static const std::regex fill("fill:rgb\\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\\)");
    std::smatch m;
    if (!std::regex_search(style, m, stroke) && !std::regex_search(style, m, fill))
        return 0;
    auto ch = [&](int i) { return static_cast<uint32_t>(std::lround(std::stod(m[i]) * 2.55)); };
    return ch(1) | (ch(2) << 8) | (ch(3) << 16);
}

// The painted <path> elements of pdftocairo's SVG (not those in <defs> or
// clip paths), with their transforms applied and y turned back up.
std::vector<Drawn> peer(const fs::path& pdf) {
    // SVG goes to standard output and errors are discarded; if popen fails, svg stays empty and no
    // paths come back.
    std::string cmd = "pdftocairo -svg '" + pdf.string() + "' - 2>/dev/null";
    std::string svg;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            svg.append(buf, n);
        pclose(pipe);
    }
    std::vector<Drawn> out;
    double pageHeight = 0;
    std::smatch m;
    // The viewBox's fourth number is the page height. Every y below is taken from it because SVG y
    // grows downward and PDF y upward.
    if (std::regex_search(svg, m, std::regex("viewBox=\"[-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+)\"")))
        pageHeight = std::stod(m[1]);
    // Depth of open defs and clipPath elements. A path met while it is above zero is a definition,
    // not painted, and is skipped; self-closing ones leave the depth unchanged.
    int hidden = 0;
    static const std::regex tag("<(/?)(defs|clipPath|path)\\b([^>]*)>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator(); ++it) {
        const auto& t = *it;
        std::string name = t[2], attrs = t[3];
        bool selfClosing = !attrs.empty() && attrs.back() == '/';
        if (name != "path") {
            hidden += t[1] == "/" ? -1 : (selfClosing ? 0 : 1);
            continue;
        }
        if (hidden > 0)
            continue;
        std::smatch d, s, tr;
        if (!std::regex_search(attrs, d, std::regex("\\bd=\"([^\"]*)\"")))
            continue;
        std::regex_search(attrs, s, std::regex("style=\"([^\"]*)\""));
        // Identity unless transform="matrix(a b c d e f)" is present. Commas become spaces so
        // either separator parses, and a point (x, y) maps to (a x + c y + e, b x + d y + f)
        // before y is flipped.
        double a = 1, b = 0, c = 0, dd = 1, e = 0, f = 0;
        if (std::regex_search(attrs, tr, std::regex("transform=\"matrix\\(([^)]*)\\)\""))) {
            std::string v = tr[1];
            std::replace(v.begin(), v.end(), ',', ' ');
            std::istringstream(v) >> a >> b >> c >> dd >> e >> f;
        }
        std::istringstream in(d[1].str());
        std::string word;
        std::vector<double> xy;
        Box box;
        char cmdChar = 0;
        double cx = 0, cy = 0;
        // Turns the numbers gathered for the current command into transformed points. A C with
        // three points is sampled as a cubic from the current point; any other command adds its
        // points as they are. The last point becomes the current point for the next segment.
        auto flush = [&] {
            std::vector<std::pair<double, double>> pts;
            for (size_t i = 0; i + 1 < xy.size(); i += 2)
                pts.push_back({a * xy[i] + c * xy[i + 1] + e, pageHeight - (b * xy[i] + dd * xy[i + 1] + f)});
            if (cmdChar == 'C' && pts.size() == 3) {
                addCubic(box, cx, cy, pts[0].first, pts[0].second, pts[1].first, pts[1].second, pts[2].first,
                         pts[2].second);
            } else {
                for (auto [x, y] : pts)
                    box.add(x, y);
            }
            if (!pts.empty())
                cx = pts.back().first, cy = pts.back().second;
            xy.clear();
        };
        // Tokens are split on whitespace, and a token starting with a letter is a command. A
        // command with no numbers, such as Z, flushes nothing and leaves the current point.
        while (in >> word) {
            if (std::isalpha(static_cast<unsigned char>(word[0]))) {
                flush();
                cmdChar = word[0];
            } else {
                xy.push_back(std::stod(word));
                // A C with several segments is flushed every six numbers, so each segment starts
                // where the previous one ended.
                if (cmdChar == 'C' && xy.size() == 6)
                    flush();
            }
        }
        flush();
        // A path that yielded no coordinates leaves minX infinite and is not recorded.
        if (std::isfinite(box.minX))
            out.push_back({box, svgColor(s.size() > 1 ? s[1].str() : "")});
    }
    return out;
}

// Each of the three channels may differ by at most 1, which absorbs rounding from the percentage
// scaling on both sides.
bool sameColor(uint32_t p, uint32_t q) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// `command -v` exits with 0 only when the program is on PATH.
bool havePdftocairo() { return std::system("command -v pdftocairo >/dev/null 2>&1") == 0; }

// Every peer path is exactly covered by our records of its colour that lie
// inside it, and every record of ours lies inside a peer path of its colour.
void expectSameDrawing(const fs::path& file, double tol, bool compareColours) {
    AiReadResult r = generateShapes(file);
    ASSERT_TRUE(r.ok()) << r.error;
    auto mine = ours(r.paths);
    auto theirs = peer(file);
    ASSERT_FALSE(theirs.empty()) << "pdftocairo drew nothing";
    int failures = 0;
    // For each peer path, the union of our same-coloured boxes lying inside it must reproduce its
    // box within tol. The shared failure counter caps messages at 5 from this loop and 10 in all.
    for (const auto& p : theirs) {
        Box covered;
        for (const auto& q : mine)
            if ((!compareColours || sameColor(p.color, q.color)) && q.box.within(p.box, tol))
                covered.add(q.box);
        if (!covered.same(p.box, tol) && failures++ < 5)
            ADD_FAILURE() << "peer path " << p.box << " colour " << std::hex << p.color << std::dec
                          << " covered by ours only as " << covered;
    }
    // The reverse direction: no record of ours may lie outside every peer path of its colour.
    for (const auto& q : mine) {
        bool inside = false;
        for (const auto& p : theirs)
            inside = inside || ((!compareColours || sameColor(p.color, q.color)) && q.box.within(p.box, tol));
        if (!inside && failures++ < 10)
            ADD_FAILURE() << "our path " << q.box << " colour " << std::hex << q.color << std::dec
                          << " is not drawn by the peer";
    }
}

TEST(AiPeer, GeneratedPdfMatchesPdftocairo) {
    if (!havePdftocairo())
        GTEST_SKIP() << "pdftocairo is not installed (scripts/install-deps.sh installs poppler-utils)";
    // A form XObject drawn under its own matrix (half scale, then translated). Its content uses an
    // RGB fill, a CMYK stroke and the v and y curve shorthands.
    std::string form = test::pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 500 500] "
                                       "/Matrix [0.5 0 0 0.5 300 100]",
                                       "0 0 1 rg 0 0 m 100 0 l 100 100 50 150 0 100 c h f "
                                       "0.2 0.4 0.6 0.1 K 0 0 m 200 50 v 250 250 y S");
    // The page strokes a line under a translation, fills an re rectangle, fills a curved path
    // under a rotation (cosine 0.8, sine 0.6) with a grey fill, and draws the form with Do.
    std::string content =
        "q 1 0 0 1 20 30 cm 1 0 0 RG 2 w 0 0 m 200 0 l 200 100 l S Q\n"
        "0 1 0 rg 50 400 120 80 re f\n"
        "q 0.8 0.6 -0.6 0.8 300 500 cm 0.5 g 0 0 m 80 -40 120 40 160 0 c 160 60 l h f Q\n"
        "/Fm1 Do\n";
    // The process id keeps concurrent runs from writing the same temporary file.
    fs::path file = fs::temp_directory_path() / ("plaquet-ai-peer-" + std::to_string(getpid()) + ".ai");
    std::ofstream(file, std::ios::binary) << test::makePdf(content, "<< /XObject << /Fm1 4 0 R >> >>", {form});
    expectSameDrawing(file, 0.05, true);
    fs::remove(file);
}

TEST(AiPeer, RealPdfBasedFileMatchesPdftocairo) {
    if (!havePdftocairo())
        GTEST_SKIP() << "pdftocairo is not installed (scripts/install-deps.sh installs poppler-utils)";
    fs::path file = kRealWorld / "aicc2017_pdf_sticker.ai";
    if (!fs::exists(file))
        GTEST_SKIP() << "real-world test data not present: " << file;
    // The peer renders this 1700 pt page 0.012 % smaller (0.2 pt at the far
    // edge), and converts its ICC-profiled CMYK through the profile: extents
    // within 0.3 pt, colours not compared.
    expectSameDrawing(file, 0.3, false);
}

// Each real file must convert into exactly one piece ring, with its path count and that piece's
// layer count pinned per file.
TEST(AiRealWorld, EveryFileReadsIntoOnePiece) {
    if (!fs::exists(kRealWorld))
        GTEST_SKIP() << "real-world test data not present: " << kRealWorld;
    struct Expect {
        const char* file;
        size_t paths;
        size_t layers;
    };
    const Expect table[] = {
        {"ai55_tk_pwrdLogo.ai", 28, 4},
        {"aicc2017_pdf_sticker.ai", 39, 9},
        {"sk1_written_ai3_sample.ai", 26, 1},
    };
    for (const auto& e : table) {
        // Names the file in any failure raised during this iteration.
        SCOPED_TRACE(e.file);
        AiReadResult r = generateShapes(kRealWorld / e.file);
        ASSERT_TRUE(r.ok()) << r.error;
        PieceRing ring = aiPathsToPieceRing(r.paths);
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_EQ(r.paths.size(), e.paths);
        EXPECT_EQ(ring[0].layers.size(), e.layers);
    }
}

}  // namespace
