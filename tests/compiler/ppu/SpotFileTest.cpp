/*
 * Checks that source spots share one stored copy of a file's name, compare by its text, and take
 * an empty name for no file.
 */
#include <thread>

#include <gtest/gtest.h>

#include "compiler/insight/CodeSymbols.h"

namespace ormic::insight {
namespace {

TEST(SpotFile, SpotsOfOneFileHoldItsNameOnceAndCompareByText) {
    const std::string name = "/projects/shapes/shapes.pas";
    const TSourceSpot first{name, 1, 1}, second{name, 2, 5};
    // Equal data pointers, not just equal text, show that both spots use the same stored
    // characters.
    EXPECT_EQ(first.File.str().data(), second.File.str().data());

    const TSourceSpot other{"/projects/shapes/other.pas", 3, 1}, again{name, 4, 1};
    EXPECT_NE(other.File, first.File);
    EXPECT_EQ(again.File, first.File);
    EXPECT_EQ(again.File, name);

    TSpotFile elsewhere;
    // The join ends the other thread's write before elsewhere is read.
    std::thread([&] { elsewhere = TSpotFile(name); }).join();
    EXPECT_EQ(elsewhere, first.File);
    EXPECT_EQ("@" + elsewhere, "@" + name);
}

TEST(SpotFile, NoFileIsEmpty) {
    const TSourceSpot unknown;
    EXPECT_TRUE(unknown.File.empty());
    EXPECT_EQ(unknown.File.str(), "");
    EXPECT_EQ(unknown.File, TSpotFile(""));
    EXPECT_NE(unknown.File, TSpotFile("a.pas"));
}

}  // namespace
}  // namespace ormic::insight
