// Whole-file writes either replace the file or leave it as it was.
#include "platform/AtomicFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace plaquet;

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFiles) {
    test::TempDir dir;
    std::string path = dir.write("f.bin", "old");
    EXPECT_EQ(writeFileAtomically(path, "new content"), "");
    EXPECT_EQ(dir.read("f.bin"), "new content");
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST(AtomicFile, FailureGivesAReasonAndLeavesNoTrace) {
    test::TempDir dir;
    EXPECT_NE(writeFileAtomically(dir.file("missing/f.bin"), "x"), "");
    // A folder in the way of the rename: the write fails and the folder and
    // its content stay as they were.
    std::filesystem::create_directory(dir.file("target"));
    dir.write("target/inner", "keep");
    EXPECT_NE(writeFileAtomically(dir.file("target"), "new"), "");
    EXPECT_EQ(dir.read("target/inner"), "keep");
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        entries += 1 + 0 * e.is_regular_file();
    EXPECT_EQ(entries, 1u);
}
