/*
 * Checks the report on the components that an installation adds or removes, and the search that
 * turns a package name into a file. The report compares two lists and needs no files; the search
 * runs on real files in two folders, between InitPlatforms and DonePlatforms.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/build/platforms/Platforms.h"
#include "pellam/personality/project/PackageFileSearch.h"
#include "pellam/personality/project/PackageState.h"

namespace pellam {
namespace {

TEST(PackageState, ReportsOnlyComponentsThatCameOrWent) {
    const std::string header = "Package %s has been installed.";
    const struct {
        TStrings Before, After;
        const char* Expected;
    } cases[] = {
        {{"TA", "TB"}, {"TB", "TA"}, ""},
        {{}, {}, ""},
        {{"TA"}, {"TA", "tc", "TB"}, "Package p.qpl has been installed.\r\n"
                                     "The following new component(s) have been registered: TB, tc."},
        {{"TZ", "TA", "TB"}, {"TB"}, "Package p.qpl has been installed.\r\n"
                                     "The following component(s) are no longer registered: TA, TZ."},
        {{"TA", "TA"}, {"TA", "TN"}, "Package p.qpl has been installed.\r\n"
                                     "The following new component(s) have been registered: TN.\r\n"
                                     "The following component(s) are no longer registered: TA."},
    };
    // Repeats count: TA twice before and once after is reported as one TA gone, though TA is still
    // registered. Names come out sorted, and lists that differ only in order give no text, not
    // even the header.
    for (const auto& [before, after, expected] : cases)
        EXPECT_EQ(TPackageState::PaletteChange(before, after, header, "p.qpl"), expected);
}

TEST(PackageState, FindsThePackageSourceBeforeItsPlatformFormAndTheLibraryLast) {
    InitPlatforms();
    // Runs last, after `dir` is gone, because locals are destroyed in reverse order.
    TFinally done(DonePlatforms);
    const TTempDirectory dir;
    const std::string first = dir / "a", second = dir / "b";
    ForceDirectories(first);
    ForceDirectories(second);
    WriteFile(JoinPath(second, "Tools.spk"), "package Tools;");
    WriteFile(JoinPath(first, "Tools.spkw"), "package Tools;");
    WriteFile(JoinPath(first, "Only.qpl"), "");
    const std::string path = first + ";" + second;

    // The extension outranks the folder: Tools.spk in the second folder beats Tools.spkw in the
    // first.
    EXPECT_EQ(FindPackageFile("Tools", path), JoinPath(second, "Tools.spk"));
    EXPECT_EQ(FindPackageFile("Tools.spkw", path), JoinPath(first, "Tools.spkw"));
    EXPECT_EQ(FindPackageFile(JoinPath(second, "Tools"), ""), JoinPath(second, "Tools.spk"));
    EXPECT_EQ(FindPackageFile(JoinPath(first, "Only"), ""), JoinPath(first, "Only.qpl"));
    EXPECT_EQ(FindPackageFile(JoinPath(first, "None"), ""), "");
    EXPECT_EQ(FindPackageFile("None", path), "");
    EXPECT_EQ(TPackageState::MakeResourceName("src/Unit1.pas"), "Unit1.scr");
}

}  // namespace
}  // namespace pellam
