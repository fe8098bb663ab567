#include "tavrin/editor/search/FileFind.h"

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

}  // namespace
}  // namespace tavrin
