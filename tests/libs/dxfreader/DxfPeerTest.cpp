// Files written by ezdxf (every entity kind, each version, binary, GBK and
// UTF-8 texts, nested, mirrored and arrayed inserts) must give the pieces,
// texts and boxes that ezdxf itself finds in them.
#include "DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace plaquet::dxf::test {
namespace {

namespace fs = std::filesystem;

// The fixture runs a Python script once per suite to write the DXF cases and their expected
// results into a temporary directory, and removes that directory when the suite ends.
class DxfPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test runs that happen at the same time from sharing one
        // directory.
        sDir = fs::temp_directory_path() / ("plaquet_dxf_peer_" + std::to_string(::getpid()));
        fs::create_directories(sDir);
        std::string script = PLAQUET_SOURCE_DIR "/tests/libs/dxfreader/make_peer_cases.py";
        // A fixed interpreter path is tried first, then whatever python3 the PATH finds. A run
        // counts only if it exits with 0 and has written expected.json, and its error output is
        // discarded.
        for (const char* python : {"/usr/bin/python3", "python3"}) {
            std::string cmd =
                std::string(python) + " " + script + " " + sDir.string() + " 2>/dev/null";
            if (std::system(cmd.c_str()) == 0 && fs::exists(sDir / "expected.json")) {
                sReady = true;
                break;
            }
        }
    }
    static void TearDownTestSuite() { fs::remove_all(sDir); }

    static inline fs::path sDir;
    static inline bool sReady = false;
};

// The test is skipped, not failed, when no script run succeeded. The manifest must list at least
// 15 files, and for each one the piece count, names, joined texts and boxes, the boxes within
// 0.01, must all match.
TEST_F(DxfPeerTest, PiecesTextsAndBoxesMatchEzdxf) {
    if (!sReady)
        GTEST_SKIP() << "python3 with ezdxf (Debian package python3-ezdxf) is not installed";
    std::ifstream in(sDir / "expected.json");
    nlohmann::json manifest = nlohmann::json::parse(in);
    ASSERT_GE(manifest.size(), 15u);
    for (const auto& c : manifest) {
        const std::string file = c["file"];
        SCOPED_TRACE(file);
        DxfReader reader;
        int count = reader.parseFile(sDir / file);
        ASSERT_GT(count, 0) << reader.error();
        const auto& expected = c["pieces"];
        ASSERT_EQ(reader.pieces().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            const auto& e = expected[i];
            EXPECT_EQ(reader.pieceNames()[i], e["name"].get<std::string>());
            std::string texts;
            for (const auto& t : e["texts"])
                texts += (texts.empty() ? "" : "#") + t.get<std::string>();
            EXPECT_EQ(reader.pieceTexts()[i], texts);
            auto box = pieceBox(reader.pieces()[i]);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(box[k], e["bbox"][k].get<double>(), 0.01) << "box value " << k;
        }
    }
}

} // namespace
} // namespace plaquet::dxf::test
