/*
 * Checks the functions behind package installation that work on plain strings and lists: splitting
 * and extending search paths, matching units by bare name, finding a package's description and
 * wording the final message. They share no state, so each test stands alone, and only the folder
 * search touches the disk, in a temporary directory. File names and folders are compared with
 * case.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "pellam/packages/install/CompInstallTools.h"

namespace pellam {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// Blanks belong to a folder's name. An empty path gives no folders at all, but a leading semicolon
// gives an empty first one.
TEST(CompInstallTools, SearchPathsSplitAtSemicolonsOnly) {
    EXPECT_THAT(DecodePath(""), ElementsAre());
    EXPECT_THAT(DecodePath("/a b;/c"), ElementsAre("/a b", "/c"));
    EXPECT_THAT(DecodePath(";/c"), ElementsAre("", "/c"));
}

TEST(CompInstallTools, TheFirstFolderOfThePathThatHoldsTheBareNameIsTaken) {
    TTempDirectory folder;
    ForceDirectories(folder / "two");
    ForceDirectories(folder / "three");
    WriteFile(folder / "two/Unit1.pas", "");
    WriteFile(folder / "three/Unit1.pas", "");
    std::string found;
    // Folder "one" is not created, so the search has to pass over a missing folder, and "two" wins
    // over "three" by its place in the path.
    const std::string path = Concat({folder / "one", ";", folder / "two", ";", folder / "three"});
    // The folder in the name asked for is dropped; just "Unit1.pas" is looked up.
    ASSERT_TRUE(FindFirstFileNameInPath("/elsewhere/Unit1.pas", path, found));
    EXPECT_EQ(found, folder / "two/Unit1.pas");
    EXPECT_FALSE(FindFirstFileNameInPath("Unit2.pas", path, found));

    TStrings reported;
    // The callback runs for names that are found: Unit1.pas is reported once although two folders
    // hold it, and Unit2.pas, which none holds, is passed over.
    CheckFileNamesInPath({"Unit1.pas", "Unit2.pas"}, path,
                         [&](const std::string& name, const std::string& searchPath) {
                             reported.push_back(name);
                             EXPECT_EQ(searchPath, path);
                         });
    EXPECT_THAT(reported, ElementsAre("Unit1.pas"));
}

TEST(CompInstallTools, AUnitIsListedByItsBareNameWhereverEitherLies) {
    // Folders are cut off on both sides before comparing, so an entry with a path matches a bare
    // name and the other way round.
    const TStrings files = {"/home/user/pkg/Gauges.pas", "rtl.scp"};
    EXPECT_TRUE(ListsFileName(files, "/other/Gauges.pas"));
    EXPECT_TRUE(ListsFileName(files, "Gauges.pas"));
    EXPECT_TRUE(ListsFileName({"Gauges.pas"}, "/home/user/pkg/Gauges.pas"));
    EXPECT_FALSE(ListsFileName(files, "/home/user/pkg/gauges.pas"));
    EXPECT_FALSE(ListsFileName(files, "/home/user/pkg/Meters.pas"));
}

// No value means the folder is already in the path and nothing needs writing. A slash at the end,
// on either side, makes no difference to that.
TEST(CompInstallTools, AFolderJoinsTheSearchPathAfterASemicolonOnce) {
    EXPECT_THAT(WithSearchFolder("/lib/a", "/src/gauges"), Optional(std::string("/lib/a;/src/gauges")));
    EXPECT_THAT(WithSearchFolder("/lib/a;/src/gauges/", "/src/gauges"), std::nullopt);
    EXPECT_THAT(WithSearchFolder("/src/gauges", "/src/gauges/"), std::nullopt);
    // Paths compare exactly on this system.
    EXPECT_THAT(WithSearchFolder("/src/Gauges", "/src/gauges"), Optional(std::string("/src/Gauges;/src/gauges")));
}

TEST(CompInstallTools, TheDescriptionIsTheTextUpToTheLastQuoteBeforeTheBrace) {
    // The text runs from the first quote to the last one that stands before a brace, so 'a'} {$R
    // 'b'} gives everything between the outer quotes. The first line with the directive decides:
    // when it is unclosed, a good second line is not used. A single quote cannot both open and
    // close.
    const struct {
        TStrings lines;
        std::optional<std::string> expected;
    } cases[] = {
        {{"package P;", "{$description 'Gauges and meters'}"}, "Gauges and meters"},
        {{"{$DESCRIPTION 'It''s here'} // 1"}, "It''s here"},
        {{"{$DESCRIPTION 'a'} {$R 'b'}"}, "a'} {$R 'b"},
        {{"{$DESCRIPTION 'unclosed", "{$DESCRIPTION 'second'}"}, std::nullopt},
        {{"{$DESCRIPTION '}"}, std::nullopt},
        {{"package P;"}, std::nullopt},
    };
    for (const auto& [lines, expected] : cases)
        EXPECT_EQ(FindDescription(lines), expected) << lines.front();
}

TEST(CompInstallTools, TheEditShowsTheDescriptionWithSingleQuotes) {
    // Shown as written, it would be doubled once more each time the package is written again.
    EXPECT_EQ(ShownDescription({"{$DESCRIPTION 'It''s ''here'''}"}), "It's 'here'");
    // A missing description stays missing and does not turn into an empty text, so a caller can
    // tell the two apart.
    EXPECT_EQ(ShownDescription({"package P;"}), std::nullopt);
}

TEST(CompInstallTools, UnitsWhoseModuleThePackageHoldsAreDroppedWhereverTheyLie) {
    // Units are matched by module name without folder, so a held /pkg/Dials.pas drops
    // /b/Dials.pas; those left keep their order.
    const struct {
        TStrings files, held, expected;
    } cases[] = {
        {{"/a/Gauges.pas", "/b/Dials.pas", "/c/Knobs.pas"}, {"/pkg/Dials.pas"}, {"/a/Gauges.pas", "/c/Knobs.pas"}},
        {{"/a/Gauges.pas", "/b/Gauges.pas"}, {"Gauges.pas"}, {}},  // neighbours dropped together
        {{"/a/Gauges.pas", "/a/Dials.pas"}, {"/a/Gauges.pas", "/a/Dials.pas"}, {}},
        {{"/a/gauges.pas"}, {"/pkg/Gauges.pas"}, {"/a/gauges.pas"}},  // module names compare exactly
        {{"/a/Gauges.pas"}, {}, {"/a/Gauges.pas"}},
    };
    for (const auto& [files, held, expected] : cases)
        EXPECT_EQ(WithoutHeldUnits(files, held), expected) << Join(files, " ");
}

// With no components registered the message ends after its first sentence; otherwise the names
// follow on a new line, joined by commas and closed with a period.
TEST(CompInstallTools, AFirstInstallListsWhatThePackageRegistered) {
    EXPECT_EQ(InstalledMessage("/p/A.qpl", {}), "Package /p/A.qpl has been installed.");
    EXPECT_EQ(InstalledMessage("/p/A.qpl", {"TGauge", "TMeter"}),
              "Package /p/A.qpl has been installed.\nThe following new component(s) have been registered:\n"
              "TGauge, TMeter.");
}

}  // namespace
}  // namespace pellam
