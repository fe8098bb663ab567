/*
 * Checks the saving of all modified modules in one call. Projects and text files are written
 * without a question, the group only when it holds several projects, and a failure ends the run.
 */
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {
namespace {

using SaveAll = TGroupTest;

TEST_F(SaveAll, SavesWithoutAskingAndTheGroupOnlyWhenItHoldsSeveral) {
    TBaseProject* app = OpenProject("App");
    const std::string groupFile = SaveGroup();
    WriteFile(Folder / "notes.txt", "old");
    auto* notes = NewModule<TTextDocument>(Folder / "notes.txt");
    notes->Type("new");
    app->Modified();
    Group().Modified();
    EXPECT_TRUE(AnyModuleModified());

    ASSERT_TRUE(SaveModifiedModules());
    EXPECT_EQ(ReadFile(Folder / "notes.txt"), "new");
    SavesReachTheDisk();
    EXPECT_FALSE(app->GetModified());
    EXPECT_TRUE(Group().GetModified()) << "a group of one project is not worth saving";
    // The group is still modified, but with one project it does not count. Lib makes it count
    // below.
    EXPECT_FALSE(AnyModuleModified());

    OpenProject("Lib");
    const std::string before = ReadFile(groupFile);
    ASSERT_TRUE(Group().GetModified());
    EXPECT_TRUE(AnyModuleModified());
    ASSERT_TRUE(SaveModifiedModules());
    SavesReachTheDisk();
    EXPECT_FALSE(Group().GetModified());
    EXPECT_NE(ReadFile(groupFile), before);
}

TEST_F(SaveAll, AFailedSaveStopsTheRestButStillClosesTheBracket) {
    std::string events;
    const auto modules = Service<IModuleEvents>();
    modules->EvSavingModifiedModules.Add([&] { events += "("; });
    modules->EvSavedModifiedModules.Add([&] { events += ")"; });
    TBaseProject* app = OpenProject("App");
    WriteFile(Folder / "locked.txt", "old");
    auto* locked = NewModule<TTextDocument>(Folder / "locked.txt");
    locked->Type("new");
    FileSetReadOnly(Folder / "locked.txt", true);
    app->Modified();

    EXPECT_ANY_THROW(SaveModifiedModules());
    // The closing event comes although the save threw, so listeners that pair the two are not left
    // waiting.
    EXPECT_EQ(events, "()");
    EXPECT_TRUE(locked->GetModified());
    EXPECT_EQ(ReadFile(Folder / "locked.txt"), "old");
    // App was opened first and is still unsaved, so the text file was tried before it and its
    // failure kept App from being written.
    EXPECT_TRUE(app->GetModified());
}

}  // namespace
}  // namespace tavrin
