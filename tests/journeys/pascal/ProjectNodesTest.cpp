#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/tavrin/project-manager/ProjectRows.h"

namespace {

/// A user who looks at Pascal projects and packages in the Project Manager, and works on them from there.
class ProjectNodes : public PascalProjects {
protected:
    static TProjectTree& Tree() { return Get<TProjectTree>("ProjectTree2"); }
    static std::string Rows() { return RowsOf(Tree(), Tree().First()); }
    static void Select(std::string_view row) {
        Tree().setFocus();
        Tree().SelectOnly(FindRow(Tree(), row));
    }
    /// The enabled items of the row's local menu, by their captions.
    static TStrings MenuOf(std::string_view row) {
        Select(row);
        DesktopProjectManager().LocalMenu()->Update();
        TStrings captions;
        for (QAction* action : DesktopProjectManager().LocalMenu()->actions())
            if (!action->isSeparator() && action->isEnabled())
                captions.push_back(FromQt(action->text()));
        return captions;
    }
    static void Choose(std::string_view row, std::string_view item) {
        Select(row);
        DesktopProjectManager().LocalMenu()->Update();
        if (!Get<TAction>(item).Execute())
            throw Exception(Format("%s is disabled", item));
        Settle();
    }
    /// Names the file in the next "Add" dialog and presses OK.
    void AddInDialog(std::string dialog, std::string file) {
        ExpectDialog(std::move(dialog), [file](QWidget&) {
            Fill("EditFileName", file);
            Click("OKButton");
        });
    }
};

TEST_F(ProjectNodes, AProgramThatListsNoFilesStillOffersItsConfigurations) {
    Run({"-NS", WriteProgram("Empty/Empty.spr", "Writeln('none');")}, [&] {
        EXPECT_THAT(Rows(), HasSubstr("Empty(Build Configurations+)"));
        EXPECT_THAT(MenuOf("Build Configurations"),
                    testing::IsSupersetOf({"&Make", "&Build", "Clean", "New &Configuration..."}));
        // Made from there, as the user would.
        Choose("Build Configurations", "Make");
        WaitFor([] { return !BuildInProgress() && FileExists(Project().GetTargetName()); });
        Settle();
        EXPECT_EQ(Output(), "none\n");
        // A new console project shows the same nodes, once the open project has closed: that waits for any save still
        // on its way to the disk, such as the project file that the Make wrote.
        Menu("File|New|Console Application");
        WaitFor([] { return Rows().starts_with("Project1("); });
        EXPECT_THAT(Rows(), HasSubstr("Project1(Build Configurations+)"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ProjectNodes, AProgramShowsItsConfigurationsAndItsUnitsWithTheirForms) {
    WriteUnit("App/Words.pas", "Hello", "hello");
    WriteUnit("App/Main.pas", "Title", "main");
    Write("App/Main.sfm", "object MainForm: TMainForm\nend\n");
    const std::string program =
        WriteProgram("App/App.spr", "Writeln(Hello);", "Words in 'Words.pas', Main in 'Main.pas' {MainForm}");
    Run({"-NS", program}, [&] {
        EXPECT_THAT(Rows(), HasSubstr("App(Build Configurations+ Main.pas+ Words.pas)"));
        Tree().SetExpanded(FindRow(Tree(), "Main.pas"), true);
        EXPECT_THAT(Rows(), HasSubstr("Main.pas(Main.sfm) Words.pas"));
        // The form goes with its unit.
        EXPECT_THAT(MenuOf("Main.sfm"), Not(testing::Contains("&Remove From Project")));
        EXPECT_THAT(MenuOf("Main.sfm"), Not(testing::Contains("Save &As...")));

        Choose("Main.pas", "Rename");
        Press("Ctrl+A");
        Type("Front\n");
        Settle();
        // The form's row follows its unit.
        EXPECT_THAT(Rows(), HasSubstr("[Front.pas](Front.sfm) Words.pas"));

        const TStrings project = MenuOf("App");
        EXPECT_THAT(project, testing::Contains("&Compile"));
        EXPECT_THAT(project, Not(testing::Contains("&Make")));
        Choose("App", "Compile");
        // The build runs on the compile thread; the user's input waits for its end.
        WaitFor([] { return !BuildInProgress() && FileExists(Project().GetTargetName()); });
        Settle();
        EXPECT_EQ(Output(), "hello\n");
        Menu("FileSaveAllItem");
    });
}

TEST_F(ProjectNodes, APackageShowsWhatItContainsAndRequiresAndAddsToBoth) {
    WriteUnit("Package/Tool.pas", "Name", "tool");
    Write("Package/Other.spk", "package Other;\n\nrequires\n  rtl;\n\nend.\n");
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        SaveProjectAs("Package/Tools.sproj");
        const std::string package = ExtractFileName(Project().GetTargetName());
        Tree().SetExpanded(FindRow(Tree(), "Requires"), true);
        EXPECT_THAT(Rows(), HasSubstr(package + "(Build Configurations+ Contains Requires(rtl.scp))"));
        const TStrings menu = MenuOf(package);
        EXPECT_THAT(menu, testing::IsSupersetOf({"&Compile", "&Build", "&Install", "&Add...", "Add Re&ference..."}));
        // Until it is installed there is nothing to uninstall.
        EXPECT_THAT(menu, Not(testing::Contains("&Uninstall")));

        AddInDialog("AddContainsDlg", Path("Package/Tool.pas"));
        Choose(package, "Add");
        AddInDialog("AddRequiresDlg", Path("Package/Other.spk"));
        Choose("Requires", "AddReference");
        EXPECT_THAT(Rows(), HasSubstr("Contains(Tool.pas) [Requires](Other.scp rtl.scp)"));
        Screenshot("project-manager-package");
        EXPECT_THAT(MainSource(), HasSubstr("Other"));
        EXPECT_THAT(MainSource(), HasSubstr("Tool in 'Tool.pas'"));
        // The same package twice is refused, and changes nothing.
        AddInDialog("AddRequiresDlg", Path("Package/Other.spk"));
        ExpectMessage("Other");
        Choose(package, "AddReference");
        EXPECT_THAT(Rows(), HasSubstr("Requires(Other.scp rtl.scp)"));
        Menu("FileSaveAllItem");
    });
    Run({"-NS", Path("Package/Tools.sproj")}, [&] {
        Tree().SetExpanded(FindRow(Tree(), "Requires"), true);
        EXPECT_THAT(Rows(), HasSubstr("Contains(Tool.pas) Requires(Other.scp rtl.scp)"));
        Select("Other.scp");
        ExpectMessage("Remove", "YesButton");
        Press("Delete");
        EXPECT_THAT(Rows(), HasSubstr("Requires([rtl.scp])"));
        EXPECT_THAT(MainSource(), Not(HasSubstr("Other")));
        Menu("FileSaveAllItem");
        // Install builds the package first; its units join the design library, and it can be uninstalled.
        const std::string package = ExtractFileName(Project().GetTargetName());
        ExpectMessage(Format("Package %s has been installed.", Project().GetTargetName()));
        Choose(package, "Install");
        WaitForDialogs();
        EXPECT_TRUE(FileExists(Project().GetTargetName())) << BuildMessages();
        EXPECT_THAT(MenuOf(package), testing::Contains("&Uninstall"));
        // The project keeps the packages it was installed with.
        Menu("FileSaveAllItem");
    });
    EXPECT_THAT(Read("Package/Tools.spk"), Not(HasSubstr("Other")));
}

}  // namespace
