/*
 * Edits a make file's project list through the updater and compares the whole text, so that lines
 * which no change concerns must stay as they are.
 */
#include "tavrin/projects/groups/Workspace.h"

#include <gmock/gmock.h>

#include "tests/support/TextModule.h"

namespace tavrin {
namespace {

// The commented PROJECTS line comes before the real one and must not be taken for it.
constexpr char Head[] = "# PROJECTS = none\nC = cc\n";
constexpr char Rules[] =
    "\ndefault: $(PROJECTS)\n  skipped\n\nA.exe: A.spr\n  $(C) a\n\nB.exe: sub\\B.spr\n  $(C) b\n\n";

class Workspace : public testing::Test {
protected:
    Ref<TTextModule> Module = New<TTextModule>(Concat({Head, "PROJECTS = A.exe \\\n  B.exe\n", Rules}), "/g/All.qpg");
    // Declared after Module, since members are initialised in this order.
    Ref<IWorkspaceUpdater> Updater = CreateWorkspaceUpdater(Module);
};

TEST_F(Workspace, ReadsOnlyTheRulesOfListedProjects) {
    const auto projects = Updater->GetProjects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].Name, "B.exe");
    // The rule's sub\B.spr is resolved against /g, the folder of the make file.
    EXPECT_EQ(projects[1].FileName, "/g/sub/B.spr");
    EXPECT_EQ(Trim(projects[0].Commands), "$(C) a");
}

TEST_F(Workspace, MovingLeavesTheRulesWhereTheyAre) {
    Updater->SetProjectIndex(1, 0);
    EXPECT_EQ(Module->Text, Concat({Head, "PROJECTS = B.exe A.exe\n", Rules}));
}

TEST_F(Workspace, WritesBracketedChangesOnce) {
    const std::string before = Module->Text;
    Updater->BeginUpdate();
    // Names match without regard to case, and an unknown one is passed over.
    Updater->RemoveProject("a.exe");
    Updater->RemoveProject("Unknown");
    Updater->RenameProject("B.exe", "My B.exe", "/g/B2.spr");
    Updater->AddProject({"C.exe", "/g/C.spr", "$(C) c"});
    EXPECT_THROW(Updater->AddProject({"c.exe"}), EInvalidWorkspace);
    // One folder deeper, so the file names written at the end gain a "..\".
    Updater->RenameWorkspace("/g/deep/All.qpg");
    EXPECT_EQ(Module->Text, before);
    Updater->EndUpdate();
    EXPECT_EQ(Module->Text, Concat({Head,
                                    "PROJECTS = \"My B.exe\" C.exe\n\ndefault: $(PROJECTS)\n  skipped\n\n"
                                    "\"My B.exe\": ..\\B2.spr\n  $(C) b\n\nC.exe: ..\\C.spr\n  $(C) c\n\n"}));
    EXPECT_EQ(Updater->GetProjectIndex("My B.exe"), 0);
}

TEST_F(Workspace, WrapsALongList) {
    for (int number = 0; number < 10; ++number)
        Updater->AddProject({"Project" + std::to_string(number) + ".exe", "/g/P.spr"});
    EXPECT_THAT(Module->Text, testing::HasSubstr("Project3.exe \\\n  Project4.exe"));
    // The two projects of the fixture and ten new ones.
    EXPECT_EQ(Updater->GetProjects().size(), 12u);
}

}  // namespace
}  // namespace tavrin
