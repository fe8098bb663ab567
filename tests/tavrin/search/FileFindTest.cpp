#include "tavrin/editor/search/FileFind.h"

#include "base/Environment.h"
#include "tavrin/editor/search/DirectoryGroups.h"

#include "tests/support/Gui.h"
#include "tests/tavrin/project-manager/Projects.h"

namespace tavrin {
namespace {

using FileFind = TProjectManagerTest;

TEST_F(FileFind, SearchesTheActiveProjectOrItsWholeGroup) {
    NeedApplication();
    for (const char* name : {"a.pas", "b.pas", "shared.pas"})
        WriteFile(Folder / name, "needle");
    Project("One", {"../a.pas", "../shared.pas"});
    MainProjectGroup().ActivateProject(&Project("Two", {"../shared.pas", "../missing.pas", "../b.pas"}));
    const auto filesIn = [](TAdvancedSearch where) {
        DoFindInFiles({"needle", {}, where, asfGroupByFile});
        WaitUntil([] { return !SearchingInFiles(); });
        TStrings names;
        for (const auto& title : LineBufferList().Items().back()->GetLines())
            names.push_back(ExtractFileName(title->GetFileName()));
        return names;
    };
    EXPECT_THAT(filesIn(asProjectFiles), testing::ElementsAre("shared.pas", "b.pas"));
    EXPECT_THAT(filesIn(asProjectGroup), testing::ElementsAre("a.pas", "shared.pas", "b.pas"));
    DoneFileFind();
    DoneMsgLines();
}

/// Directories may be named through macros, directly or in a group.
TEST_F(FileFind, ExpandsTheMacrosOfTheDirectoriesAndOfTheirGroups) {
    NeedApplication();
    for (const char* name : {"one/a.pas", "two/b.pas"}) {
        ForceDirectories(ExtractFileDir(Folder / name));
        WriteFile(Folder / name, "needle");
    }
    SetEnvironmentVariable("FILEFIND_TEST_ROOT", Folder.Path());
    DirectoryGroups().SetDirectoryList("Macro group", {"$(FILEFIND_TEST_ROOT)/two"});
    const auto filesIn = [](std::string directories) {
        DoFindInFiles({"needle", {}, asFileMask, asfGroupByFile, "*.pas", std::move(directories)});
        WaitUntil([] { return !SearchingInFiles(); });
        TStrings names;
        for (const auto& title : LineBufferList().Items().back()->GetLines())
            names.push_back(ExtractFileName(title->GetFileName()));
        return names;
    };
    EXPECT_THAT(filesIn("$(FILEFIND_TEST_ROOT)/one"), testing::ElementsAre("a.pas"));
    EXPECT_THAT(filesIn(" $(FILEFIND_TEST_ROOT)/one ; @Macro group"), testing::ElementsAre("a.pas", "b.pas"));
    EXPECT_THROW(DoFindInFiles({"needle", {}, asFileMask, {}, "*.pas", "$(FILEFIND_TEST_ROOT)/three"}), Exception);
    DirectoryGroups().Remove("Macro group");
    DoneFileFind();
    DoneMsgLines();
}

}  // namespace
}  // namespace tavrin
