// Loading the tooth-code module: only from the folder given, by absolute
// path; a failure is reported, changes nothing when marking, and the next
// attempt may succeed.
#include "sizemarks/core/ToothCodeLibrary.h"

#include "../platform/TempDir.h"
#include "SizeMarkFixtures.h"
#include "sizemarks/core/SizeMarkEditor.h"
#include "sizemarks/core/SizeMarkView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace plaquet {
namespace {

TEST(ToothCodeLibraryLoad, OnlyTheGivenFolderCountsAndAFailureIsTriedAgain) {
    test::TempDir empty;
    // The test binary's own folder holds the module and is on its RPATH: a
    // load by bare name would find it there. The loader must not.
    ToothCodeLibrary lib;
    EXPECT_FALSE(lib.load(empty.path()));
    EXPECT_NE(lib.error().find("libtoothcode.so"), std::string::npos) << lib.error();
    EXPECT_FALSE(lib.load("relative/folder"));
    EXPECT_FALSE(lib.loaded());

    // Marks through a library that did not load: nothing changes.
    SizeMarkView view(test::rectPiece(100, 50), 100, 50);
    view.setClientSize(1000, 500);
    view.fitIfPending();
    view.setMarkSource(&lib, toothParams(SizeLibrary::defaultEntry(), "V"));
    view.setMode(SizeMarkView::Mode::SizeMark);
    view.press(200, 1);
    EXPECT_FALSE(view.release(200, 1, false, false).added);
    EXPECT_EQ(view.undoDepth(), 0u);
    EXPECT_EQ(view.piece(), test::rectPiece(100, 50));

    ASSERT_TRUE(lib.load(PLAQUET_BIN_DIR)) << lib.error();
    view.press(200, 1);
    EXPECT_TRUE(view.release(200, 1, false, false).added);
    lib.unload();
    EXPECT_FALSE(lib.loaded());
}

} // namespace
} // namespace plaquet
