// PLT reading against a peer: every point we produce must lie on the lines
// hp2xx draws for the same file, and every point hp2xx draws on ours. Also
// the real-world plot files, which must all read into plausible pieces.
#include "libs/vecreader/VecReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace plaquet;
using namespace plaquet::vec;
namespace fs = std::filesystem;

namespace {

// A point in millimetres; hp2xx points are shifted into the reader's frame before they become Pts,
// so both sides compare directly.
struct Pt {
    double x, y;
};
using Polyline = std::vector<Pt>;

// Beside the repository; a worktree one level further down looks one level up.
fs::path realWorldDir() {
    // Tried first relative to PLAQUET_SOURCE_DIR. If neither candidate exists, the first path is
    // still returned, and the tests that use it skip.
    fs::path base = fs::path(PLAQUET_SOURCE_DIR) / "../shared/testdata/realworld/plt";
    if (!fs::exists(base) && fs::exists(fs::path(PLAQUET_SOURCE_DIR) / "../../shared/testdata"))
        base = fs::path(PLAQUET_SOURCE_DIR) / "../../shared/testdata/realworld/plt";
    return base;
}
// Computed once at static initialisation and shared by both test suites below.
const fs::path kRealWorld = realWorldDir();

// Zero only when the shell's `command -v` finds hp2xx; its output is discarded.
bool haveHp2xx() { return std::system("command -v hp2xx >/dev/null 2>&1") == 0; }

// hp2xx in true size (1/40 mm units) with a fixed coordinate window, so its
// millimetres are ours shifted by 2500 mm; fills are left out (-n) because
// hatching is not outline.
std::vector<Polyline> hp2xxPolylines(const fs::path& file) {
    // `-f -` sends the gpt text to stdout, and stderr is dropped, so the pipe carries only drawing
    // data.
    std::string cmd = "hp2xx -q -t -n -m gpt -x -100000 -X 100000 -y -100000 -Y 100000 -f - '" +
                      file.string() + "' 2>/dev/null";
    std::vector<Polyline> lines;
    FILE* pipe = popen(cmd.c_str(), "r");
    // A failed popen yields no polylines, which the test reports as "hp2xx drew nothing".
    if (!pipe)
        return lines;
    char buf[256];
    bool newLine = true;
    while (std::fgets(buf, sizeof buf, pipe)) {
        std::string s(buf);
        // A "#PU" line is a pen lift: the next coordinate pair starts a new polyline.
        if (s.rfind("#PU", 0) == 0) {
            newLine = true;
            continue;
        }
        double x, y;
        // Other comment lines and lines without two numbers are skipped. So are pairs where x + y
        // is NaN or infinite, which happens whenever either value is.
        if (s[0] == '#' || std::sscanf(buf, "%lf %lf", &x, &y) != 2 || !std::isfinite(x + y))
            continue;
        if (newLine || lines.empty())
            lines.emplace_back();
        newLine = false;
        // For example, an hp2xx value of 2525.4 becomes 25.4 mm.
        lines.back().push_back({x - 2500, y - 2500});
    }
    pclose(pipe);
    return lines;
}

// Cubic Bezier in Bernstein form: t = 0 gives a and t = 1 gives d.
Pt bezier(Pt a, Pt b, Pt c, Pt d, double t) {
    double u = 1 - t;
    return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

// Our contours as fine polylines, and their anchor points (segment ends that
// are not Bezier controls).
void ours(const PieceRing& ring, std::vector<Polyline>& lines, std::vector<Pt>& anchors) {
    for (const auto& piece : ring)
        for (const auto& layer : piece.layers)
            for (const auto& c : layer.contours) {
                Polyline line;
                const auto& s = c.segments;
                for (size_t i = 0; i < s.size(); ++i) {
                    // The first segment's start opens the polyline and is an anchor.
                    Pt a{s[i].x0(), s[i].y0()};
                    if (line.empty()) {
                        line.push_back(a);
                        anchors.push_back(a);
                    }
                    // A kCurveStart segment and the one after it form one cubic. The first
                    // segment's end is the first control point, the second segment's start is the
                    // second control point, and the second segment's end is the curve's end. The
                    // curve is sampled at 64 steps from k = 1, so its start is not repeated. Only
                    // the end is an anchor, and ++i consumes the partner segment. A kCurveStart
                    // with no successor falls through to the line case.
                    if (s[i].kind() == SegmentNode::kCurveStart && i + 1 < s.size()) {
                        Pt d{s[i + 1].x1(), s[i + 1].y1()};
                        for (int k = 1; k <= 64; ++k)
                            line.push_back(bezier(a, {s[i].x1(), s[i].y1()},
                                                  {s[i + 1].x0(), s[i + 1].y0()}, d, k / 64.0));
                        anchors.push_back(d);
                        ++i;
                    } else {
                        // A straight segment's end is both a vertex and an anchor.
                        line.push_back({s[i].x1(), s[i].y1()});
                        anchors.push_back(line.back());
                    }
                }
                lines.push_back(std::move(line));
            }
}

// Distance from points to a set of polylines, through a coarse grid.
class SegmentIndex {
public:
    // Each segment is filed in every cell of the box spanned by its endpoints' cells. For example,
    // cells (0,0) to (2,1) puts it in 6 cells, so every cell it passes through holds it.
    explicit SegmentIndex(const std::vector<Polyline>& lines) {
        for (const auto& l : lines)
            for (size_t i = 0; i + 1 < l.size(); ++i) {
                auto [ax, ay] = cell(l[i]);
                auto [bx, by] = cell(l[i + 1]);
                for (long x = std::min(ax, bx); x <= std::max(ax, bx); ++x)
                    for (long y = std::min(ay, by); y <= std::max(ay, by); ++y)
                        grid_[{x, y}].push_back({l[i], l[i + 1]});
            }
        // One-point polylines, such as punch marks, are filed as zero-length segments so they can
        // still be found.
        for (const auto& l : lines)
            if (l.size() == 1)
                grid_[cell(l[0])].push_back({l[0], l[0]});
    }
    // Searches only the 3x3 cells around p. The result is exact when the nearest segment lies
    // within kCell of p; otherwise it is some value above kCell, possibly INFINITY.
    double distance(Pt p) const {
        double best = INFINITY;
        auto [cx, cy] = cell(p);
        for (long x = cx - 1; x <= cx + 1; ++x)
            for (long y = cy - 1; y <= cy + 1; ++y) {
                auto it = grid_.find({x, y});
                if (it == grid_.end())
                    continue;
                for (const auto& [a, b] : it->second)
                    best = std::min(best, toSegment(p, a, b));
            }
        return best;
    }

private:
    static constexpr double kCell = 5.0;
    // floor, not truncation, so x = -0.1 falls in cell -1 rather than sharing cell 0 with x = 0.1.
    static std::pair<long, long> cell(Pt p) {
        return {static_cast<long>(std::floor(p.x / kCell)), static_cast<long>(std::floor(p.y / kCell))};
    }
    static double toSegment(Pt p, Pt a, Pt b) {
        double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
        // The projection parameter is clamped to [0,1] so the nearest point stays on the segment;
        // a zero-length segment uses t = 0, the distance to a. For example, p = (3,4), a = (0,0),
        // b = (10,0) gives t = 0.3 and distance 4.
        double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
        return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
    }
    std::map<std::pair<long, long>, std::vector<std::pair<Pt, Pt>>> grid_;
};

struct PeerCase {
    const char* name;
    std::string plot;  // inline plot, or empty when `file` names a real-world file
    const char* file;
    double toleranceMm;     // peer points (on the true curve) to our lines
    double ourToleranceMm;  // our points to the peer's chords: at least the chord sagitta
    bool peerPointsOnOurs;  // false where the peer also strokes label text
    Pt clipMin{-1e9, -1e9}, clipMax{1e9, 1e9};  // the file's input window (IW), which we keep whole
};
// Lets gtest print a failing case by its name instead of raw bytes.
void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }

class Hp2xxPeer : public testing::TestWithParam<PeerCase> {};

TEST_P(Hp2xxPeer, SameLinesAsPeer) {
    const PeerCase& c = GetParam();
    if (!haveHp2xx())
        GTEST_SKIP() << "hp2xx is not installed (scripts/install-deps.sh installs it)";
    fs::path file;
    fs::path temp;
    if (c.plot.empty()) {
        file = kRealWorld / c.file;
        if (!fs::exists(file))
            GTEST_SKIP() << "real-world test data not present: " << file;
    } else {
        // The process id keeps concurrent test processes from writing the same file; binary mode
        // keeps the plot's bytes unchanged.
        temp = fs::temp_directory_path() / ("plaquet-peer-" + std::to_string(getpid()) + ".plt");
        std::ofstream(temp, std::ios::binary) << c.plot;
        file = temp;
    }
    VecReadResult r = readVectorFile(file, 0, 1016);
    auto peer = hp2xxPolylines(file);
    // Removed before the assertions, which return on failure and would otherwise leave the file
    // behind.
    if (!temp.empty())
        fs::remove(temp);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_FALSE(peer.empty()) << "hp2xx drew nothing";

    std::vector<Polyline> lines;
    std::vector<Pt> anchors;
    ours(r.pieces, lines, anchors);
    SegmentIndex peerIndex(peer), ourIndex(lines);
    // far counts every miss in both directions, but messages are capped. The `far++ < 5` and
    // `far++ < 10` tests run only after the distance check fails, so only misses increment far.
    // The final EXPECT_EQ still fails on any miss.
    int far = 0;
    // Only our anchors inside the clip window are checked against the peer's lines. The peer draws
    // arcs as chords, so ourToleranceMm must cover the chord sagitta.
    for (Pt p : anchors)
        if (p.x >= c.clipMin.x && p.y >= c.clipMin.y && p.x <= c.clipMax.x && p.y <= c.clipMax.y &&
            peerIndex.distance(p) > c.ourToleranceMm && far++ < 5)
            ADD_FAILURE() << "our point (" << p.x << ", " << p.y << ") is not on the peer's lines";
    // Every peer point is checked against our densely sampled curves.
    if (c.peerPointsOnOurs)
        for (const auto& line : peer)
            for (Pt p : line)
                if (ourIndex.distance(p) > c.toleranceMm && far++ < 10)
                    ADD_FAILURE() << "peer point (" << p.x << ", " << p.y << ") is not on our lines";
    EXPECT_EQ(far, 0);
}

// Inline cases pass an empty file name. Fill keeps only anchors inside its input window and skips
// the peer-to-ours direction.
INSTANTIATE_TEST_SUITE_P(
    Plots, Hp2xxPeer,
    testing::Values(
        PeerCase{"Polylines",
                 "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU2000,2000;PR;PD500,0,0,300;PA;"
                 "PU3000,3000;PD3000,3000;PU;",
                 "", 0.02, 0.02, true},
        PeerCase{"ArcsAndCircles",
                 "IN;SP1;PU4000,4000;PD5000,4000;AA5000,5000,90;AR-1000,0,135;PU8000,8000;CI2000;"
                 "CI-800,10;",
                 "", 0.05, 0.1, true},
        PeerCase{"ScaledAndRectangles",
                 "IN;IP0,0,4000,8000;SC0,100,0,100;PU10,10;PD90,10,90,90;PU50,50;EA70,60;", "",
                 0.02, 0.02, true},
        PeerCase{"Chiplotle", "", "chiplotle_import_test.plt", 0.02, 0.02, true},
        // 20-degree chords on a 475 mm radius: 7.3 mm from the true arc.
        PeerCase{"Arcs", "", "hp2xx_arcs.plt", 0.1, 7.5, true},
        PeerCase{"AutoCad", "", "hp2xx_autocad.plt", 0.02, 0.02, true},
        PeerCase{"Circles", "", "hp2xx_circles.plt", 0.05, 0.05, true},
        PeerCase{"Fill", "", "hp2xx_fill.plt", 0.02, 0.02, false, {50, 50}, {425, 400}},
        PeerCase{"Pages", "", "hp2xx_pages.plt", 0.02, 0.02, true},
        PeerCase{"EncodedPolylines", "", "hpgl2_pe_encoded_plotfile.plt", 0.02, 0.02, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each file must read into exactly one piece with the listed layer and contour counts, or be
// refused with the listed reason.
TEST(HpglRealWorld, EveryFileReadsIntoOnePlausiblePiece) {
    if (!fs::exists(kRealWorld))
        GTEST_SKIP() << "real-world test data not present: " << kRealWorld;
    struct Expect {
        const char* file;
        size_t layers;
        size_t contours;
        const char* error;  // non-empty: refused, with this in the reason
    };
    const Expect table[] = {
        {"chiplotle_import_test.plt", 1, 1, ""},
        {"hp2xx_arcs.plt", 1, 4, ""},
        {"hp2xx_autocad.plt", 1, 333, ""},
        {"hp2xx_circles.plt", 1, 4, ""},
        {"hp2xx_fill.plt", 1, 33, ""},
        {"hp2xx_label_dt.plt", 0, 0, "draws nothing"},
        {"hp2xx_pages.plt", 1, 7, ""},
        {"hpgl2_pe_encoded_plotfile.plt", 6, 966, ""},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.file);
        VecReadResult r = readVectorFile(kRealWorld / e.file, 0, 1016);
        // A non-empty error string marks a file expected to be refused; its piece checks are
        // skipped.
        if (*e.error) {
            EXPECT_NE(r.error.find(e.error), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error;
        // An ASSERT here ends the whole test at the first bad file.
        ASSERT_EQ(r.pieces.size(), 1u);
        size_t contours = 0;
        for (const auto& l : r.pieces[0].layers)
            contours += l.contours.size();
        EXPECT_EQ(r.pieces[0].layers.size(), e.layers);
        EXPECT_EQ(contours, e.contours);
    }
}

}  // namespace
