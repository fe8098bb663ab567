/*
 * Checks what the Object Inspector is given for files and projects of the project manager, and
 * when it is given it. The first test reads the rows of a file entry directly. The fixture's tests
 * then use the real window and inspector services: selecting a tree row changes the inspector if
 * the window has the focus or was the last one shown there, and editing a project's file name
 * renames the project on disk.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "form-designer/properties/PropEdits.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/project-manager/window/ContainerSelection.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/files/FileEntryWrappers.h"
#include "tests/tavrin/project-manager/ProjectRows.h"
#include "tests/tavrin/project-manager/Projects.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

TEST(ContainerSelection, AFileEntryShowsItsRowsInTheInspectorAndRefusesChangesToReadOnlyOnes) {
    auto entry = New<TUsesEntry>(TUsesInfo{.FileName = "/home/app/Main.pas", .FormName = "Form1"});
    const auto object = InspectorObjectOf(entry->CreateObjectInspectorWrapper());
    ASSERT_TRUE(object);
    TStrings names;
    Ref<IProperty> fullPath;
    GetComponentProperties(TPersistentList{object}, AllPropertyKinds, nullptr, [&](const Ref<IProperty>& row) {
        names.push_back(row->GetName());
        if (row->GetName() == "FullPath")
            fullPath = row;
    });
    // The rows come sorted by name, and the match is exact, so a new property on the entry has to
    // be added here.
    EXPECT_THAT(names, ElementsAre("BuildTool", "DesignClass", "FileName", "FormName", "FullPath"));
    // FullPath holds the folder alone; the name is in the FileName row.
    EXPECT_EQ(fullPath->GetValue(), "/home/app");
    EXPECT_TRUE(fullPath->GetAttributes().Has(TPropertyAttribute::ReadOnly));
    // The ReadOnly attribute is not just a hint for display, as the setter itself refuses.
    EXPECT_THROW(fullPath->SetValue("/elsewhere/Main.pas"), Exception);
    EXPECT_EQ(object->GetPropValue("FormName"), "Form1");
    // An object without inspector support gives null, so callers have to test the result.
    EXPECT_EQ(InspectorObjectOf(New<TObject>()), nullptr);
}

/// The project manager hands the Object Inspector its selected node while it has the focus.
class ProjectManagerInInspector : public TProjectManagerTest {
protected:
    ProjectManagerInInspector() {
        InitPropInspServices();
        InitProjectFrm();
    }
    // Shuts down in the reverse order of the constructor, the window before the inspector
    // services.
    ~ProjectManagerInInspector() override {
        DoneProjectFrm();
        DonePropInspServices();
    }
    // Gives the value of the FileName row, or an empty string both when nothing is selected and
    // when the selection has no such row.
    static std::string Inspected() {
        const auto selection = PropInspServices()->GetSelection();
        for (int index = 0; selection && index < selection->GetCount(); ++index)
            if (selection->GetItem(index)->GetName() == "FileName")
                return selection->GetItem(index)->GetValue();
        return {};
    }
};

TEST_F(ProjectManagerInInspector, TheSelectedFileShowsWhileTheWindowHasTheFocusOrWasShownLast) {
    Project("P", {"a.x", "b.x"});
    auto& tree = DesktopProjectManager().Tree();
    // Stands as the owner of the subscription below, since the test itself is not registered as
    // one.
    TObject listener;
    std::vector<TProjectManagerForm*> focused;
    Service<IProjectManagerSelection>()->EvProjectFormFocusGained.Add(
        &listener, [&](TProjectManagerForm& form) { focused.push_back(&form); });
    DesktopProjectManager().show();
    tree.SelectOnly(FindRow(tree, "a.x"));
    EXPECT_EQ(Inspected(), "") << "without the focus the window keeps to itself";

    tree.setFocus();
    // Focus arrives through events, so the result is waited for instead of being read straight
    // away.
    ASSERT_TRUE(WaitUntil([&] { return Inspected() == "a.x"; }));
    // Taking the focus once raises the event once.
    EXPECT_THAT(focused, ElementsAre(&DesktopProjectManager()));
    tree.clearFocus();
    tree.SelectOnly(FindRow(tree, "b.x"));
    EXPECT_EQ(Inspected(), "b.x") << "the inspector still shows the last one";

    // Emptying the inspector ends the window's claim to it. With no focus either, the next
    // selection must not bring the file back.
    PropInspServices()->SetSelection(nullptr);
    tree.SelectOnly(FindRow(tree, "a.x"));
    EXPECT_EQ(Inspected(), "");
}

TEST_F(ProjectManagerInInspector, AProjectsNodeShowsItsFileNameAndFolderAndRenamesItWithinTheFolder) {
    auto& project = Project("P", {"a.x"});
    // Copied before any change, because the project's file name is different after the rename
    // below.
    const std::string folder = ExtractFileDir(project.GetFileName()), extension = ExtractFileExt(project.GetFileName());
    // The rows the inspector shows for the project's node, as the tree hands it over.
    const auto object = InspectorObjectOf(New<TProjectContainerSelection>(project));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetPropValue("FileName"), "P" + extension);
    EXPECT_EQ(object->GetPropValue("FullPath"), folder);
    // The folder cannot be changed and a blank name is refused; the check that follows makes sure
    // neither attempt altered the project.
    EXPECT_THROW(object->SetPropValue("FullPath", "/elsewhere"), Exception);
    EXPECT_THROW(object->SetPropValue("FileName", " "), Exception);
    EXPECT_EQ(project.GetFileName(), JoinPath(folder, "P" + extension));

    // Only the name counts, and the project keeps its extension.
    object->SetPropValue("FileName", "/elsewhere/Q");
    // "/elsewhere/Q" has its folder dropped and the old extension added, so the project becomes Q
    // in its own folder.
    EXPECT_EQ(project.GetFileName(), JoinPath(folder, "Q" + extension));
    EXPECT_TRUE(FileExists(project.GetFileName()));
    // The same object shows the new name, so the inspector need not fetch another after a rename.
    EXPECT_EQ(object->GetPropValue("FileName"), "Q" + extension);
}

}  // namespace
}  // namespace tavrin
