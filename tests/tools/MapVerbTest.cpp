// plaquet-tool map: points through a real para.dat, answers equal to the
// library's mapping, and a missing or broken file refused with one line.
#include "projection/core/ProjectorMap.h"
#include "tests/projection/GridFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace plaquet {
namespace {

struct ToolRun {
    int status = 0;
    std::string out;
};

// The fixture uses a folder named by process id, created in SetUp and removed in TearDown. Both
// run and write put their files there.
struct MapVerb : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("plaquet-map-test-" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The input is written to in.txt and fed to the tool's stdin through shell redirection. The
    // para.dat path is passed as the argument, and stderr is merged so error lines appear in out.
    ToolRun run(const std::string& para, const std::string& input) {
        const std::string in = (dir / "in.txt").string();
        std::ofstream(in) << input;
        const std::string cmd =
            std::string(PLAQUET_BIN_DIR) + "/plaquet-tool map " + para + " < " + in + " 2>&1";
        ToolRun r;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        r.status = WEXITSTATUS(pclose(p));
        return r;
    }
    // The file is written in binary mode so the encoded calibration bytes reach the file
    // unchanged. The path is returned so it can be passed straight to run.
    std::string write(const char* name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// The same calibration is encoded to para.dat for the tool and also loaded into a ProjectorMap
// in-process. Then 200 random points must come back from the tool byte for byte as the library
// maps and prints them.
TEST_F(MapVerb, MapsLinesLikeTheLibrary) {
    ProjectorCalibrationData data = testgrid::makeGrid({.tileColumns = 2, .tileWidth = 1920,
                                                        .tileHeight = 1080, .columns = 40,
                                                        .rows = 30, .keystone = 0.06});
    data.block.offsetXMm = 2.5;
    data.block.offsetYPx = -3;
    const std::string para = write("para.dat", encodeProjectorCalibration(data));
    const ProjectorMap map(data);

    std::mt19937 rng(5);
    // The ranges reach 50 beyond 0..1200 and 0..900, so some points fall outside that area.
    std::uniform_real_distribution<double> xs(-50, 1250), ys(-50, 950);
    std::ostringstream input, expected;
    for (int i = 0; i < 200; ++i) {
        const double x = xs(rng), y = ys(rng);
        // Seventeen significant digits let the tool read back exactly the double the library
        // mapped. With the default six digits, the inputs would differ. The expected text uses
        // default precision, so the tool must print in the same format.
        input.precision(17);
        input << x << " " << y << "\n";
        const auto p = map.mapWithOffsets(x, y);
        // Every sampled point must map in the library. Otherwise there would be no expected line
        // to compare against.
        ASSERT_TRUE(p);
        expected << p->x << " " << p->y << "\n";
    }
    const ToolRun r = run(para, input.str());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, expected.str());

    // A line that is not two numbers is answered "fail" with a reason.
    const ToolRun bad = run(para, "10 10\nten 10\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("line 2: expected two numbers"), std::string::npos) << bad.out;
}

TEST_F(MapVerb, NoGridMapsNothing) {
    // A default-constructed calibration has no grid. The file still loads and the tool exits 0,
    // but each input line is answered "fail".
    const std::string para = write("para.dat", encodeProjectorCalibration(ProjectorCalibrationData{}));
    const ToolRun r = run(para, "10 10\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "fail\n");
}

TEST_F(MapVerb, MissingOrBrokenFileIsOneErrorLine) {
    testgrid::GridSpec spec;
    const std::string whole = encodeProjectorCalibration(testgrid::makeGrid(spec));
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", (dir / "none.dat").string()},
        {"short block", write("short.dat", whole.substr(0, 50))},
        {"grid cut short", write("cut.dat", whole.substr(0, whole.size() - 10))},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.path, "10 10\n");
        EXPECT_EQ(r.status, 1) << c.what;
        // Exactly one newline means a single error line and no partial mapped output before it.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
    }
}

} // namespace
} // namespace plaquet
