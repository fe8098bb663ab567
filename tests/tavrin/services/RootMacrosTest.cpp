#include "tavrin/services/files/RootMacros.h"

#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

TEST(RootMacros, ExpandsFromTableAndEnvironment) {
    SetEnvironmentVariable("Inner", "in");
    SetEnvironmentVariable("OUTER", "<$(INNER)>");
    const TNameValueHash table{{"Config", "$(Inner)"}};
    const std::pair<const char*, const char*> cases[] = {
        {"$(outer)/$(Inner)", "<in>/in"}, {"$(CONFIG)", "$(Inner)"}, {"$(Nope)x", "%Nope%x"}, {"a)$(open", "a)$(open"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExpandRootMacro(text, &table), expected);
    EXPECT_EQ(ExpandEnvironment("a%Inner%b%%c%Nope%d%open"), "ainbcd");
}

TEST(RootMacros, AValueThatNamesItselfStaysSmall) {
    for (const char* value : {"$(LOOP)", "x$(LOOP)", "$(LOOP);$(LOOP)"}) {
        SetEnvironmentVariable("LOOP", value);
        EXPECT_LT(ExpandRootMacro("$(LOOP)").size(), 100'000u);
    }
}

TEST(RootMacros, FoldsOnlyPathsThatStartAtTheRoot) {
    const std::string root = fnRootDir(), bin = fnBaseExePath();
    EXPECT_EQ(CollapseRootMacro(root + "/a;-I" + root + "/b;/copy" + root + "/c"),
              "$(ORVO)/a;-I$(ORVO)/b;/copy" + root + "/c");
    EXPECT_EQ(CollapseRootMacro(bin + "a;" + bin + "b", true), "$(RIDADOR)/a;" + bin + "b");
    EXPECT_EQ(MakeRelativeDir("/p/a.spr", root + "/lib", {.UseRootMacro = true}), "$(ORVO)/lib");
    EXPECT_EQ(MakeRelativeDir("/p/a.spr", root + "2/lib", {.UseRootMacro = true}), root + "2/lib");
}

TEST(RootMacros, PathsAreRelativeOnlyWithinATopFolder) {
    EXPECT_EQ(MakeRelativeFileNames("/p/q/a.spr", "/p/lib/b.pas;;/usr/c.pas"), "../lib/b.pas;/usr/c.pas");
    EXPECT_EQ(MakeRelativeDir("/p/a.spr", "/usr/lib", {.RequireCommonBase = false}), "../usr/lib");
    EXPECT_EQ(MakeRelativeFileNamesText("/p/a.spr", "/p/s/b; /usr/c"), "\r\n    s\\b;\r\n    /usr/c\r\n  ");
    SetEnvironmentVariable("BASE", "/p/q");
    EXPECT_EQ(MakeAbsolutePath("$(BASE)", "..\\x"), "/p/x");
    EXPECT_EQ(MakeAbsolutePath("/other", "$(BASE)\\x"), "/p/q/x");
}

TEST(RootMacros, SearchKeepsMacrosAndForgivesCase) {
    const TTempDirectory dir;
    WriteFile(dir / "a.pas", "");
    SetEnvironmentVariable("LIB", dir.Path());
    EXPECT_EQ(PathSearch("a.pas", "/nowhere;;$(LIB)"), "$(LIB)/a.pas");
    EXPECT_EQ(PathSearch("A.PAS", "$(LIB)"), dir / "a.pas");
    EXPECT_EQ(PathSearch("b.pas", "$(LIB)"), "");
}

TEST(RootMacros, CleansUpPathLists) {
    using enum TCleanupOption;
    const TTempDirectory dir;
    ForceDirectories(dir / "lib");
    SetEnvironmentVariable(RootMacEnv, fnRootDir());
    const struct {
        std::string path;
        TCleanupOptions options;
        std::string expected;
    } cases[] = {
        {"lib\\;;" + dir / "lib;Lib;\"a;b\"", {}, "lib\\;Lib;\"a;b\""},
        {"lib;lib", KeepDups, "lib;lib"},
        {"gone;lib", DelNotFound, "lib"},
        {dir / "lib/", ExpandDir, "lib"},
        {dir / "lib/", {ExpandDir, NoRelative}, dir / "lib"},
        {fnRootDir() + "/lib;$(ORVO)\\lib", {}, "$(ORVO)/lib"},
    };
    for (const auto& [path, options, expected] : cases)
        EXPECT_EQ(CleanUpPath(path, dir.Path(), options), expected);
    EXPECT_TRUE(DirInPath("x;lib/", dir / "lib", dir.Path()));
    EXPECT_FALSE(DirInPath("x;Lib", "lib"));
}

}  // namespace
}  // namespace tavrin
