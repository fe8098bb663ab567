/*
 * Works the project manager's configuration and platform nodes, the configuration manager window
 * and the dialogs that add configurations to several projects. Node tests write the tree as one
 * line of text and run commands through the same interfaces as the menus. A handler for a dialog
 * or an answer to a message has to be in place before the call that brings it up. The later tests
 * use a group of two projects that differ in their configurations, to show which projects an
 * operation reaches.
 */
#include <gmock/gmock.h>

#include "controls/VirtualTree.h"
#include "plugin-api/DeskForm.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/project-manager/config-manager/ConfigMgr.h"
#include "tavrin/project-manager/config-manager/ConfigOperationDlg.h"
#include "tavrin/project-manager/dialogs/ProjectDependencyForm.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/HiddenRoot.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ConfigurationContainer.h"
#include "tavrin/project-manager/nodes/PlatformContainer.h"
#include "tests/tavrin/option-dialog/OptionDialogs.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct ConfigurationNodes : TOptionDialogTest {
    ConfigurationNodes() {
        InitStandardMenus();
        InitProjectManager();
    }
    ~ConfigurationNodes() override { DoneProjectManager(); }

    TNodeInfo Info() { return {.Model = ProjectManager, .Project = As<ICustomProjectGroupProject>(Project)}; }
    // Calls itself for nodes with children and puts their texts in brackets, so "Debug(a.optset
    // Trace) Release" shows order and nesting in one comparison.
    static std::string Tree(const Ref<IGraphLocation>& node) {
        TStrings texts;
        for (const auto& child : node->GetChildren())
            texts.push_back(As<IStringObject>(child)->GetString() +
                            (child->HasChildren() ? "(" + Tree(child) + ")" : ""));
        return Join(texts, " ");
    }
    static TStrings EnabledVerbs(const Ref<IInterface>& node) {
        TOTALocalMenus menus;
        As<ILocalCommandsHandler>(node)->GetProjectManagerMenus(menus, false);
        TStrings verbs;
        // Entries that are disabled or have no verb are left out, so a missing verb can mean
        // either that it is disabled or that it is not offered.
        for (const auto& menu : menus)
            if (menu->GetEnabled() && !menu->GetVerb().empty())
                verbs.push_back(menu->GetVerb());
        return verbs;
    }
};

TEST_F(ConfigurationNodes, FollowTheConfigurationsAndTheirOptionSets) {
    const auto root = New<TBaseConfigurationContainer>(Info());
    // The platform configuration created here must not turn up as a node: the tree still reads
    // "Debug Release".
    Debug->GetPlatformConfiguration(cWin32Platform);
    EXPECT_EQ(Tree(root), "Debug Release");
    const auto debug = As<TBuildConfigContainer>(root->GetChildren()[0]);

    OnNextDialog([](QWidget& dialog) {
        SetText(Find(dialog, "InputEdit"), "Trace");
        ClickButton(dialog, "OKButton");
    });
    debug->CommandHandler("NewConfiguration", false);
    // The option sets are added after Trace but are listed before it, since references come ahead
    // of child configurations.
    for (const char* name : {"a.optset", "b.optset"})
        Debug->AddReference(New<TNamedOptionSet>(Folder / name, "", false));
    EXPECT_EQ(Tree(root), "Debug(a.optset b.optset Trace) Release");

    // This list is taken once and used to the end of the test: 0 is a.optset, 1 is b.optset and 2
    // is Trace, whatever the tree looks like later.
    const auto children = debug->GetChildren();
    // Dropping a.optset below b.optset within Debug reorders the two. Dropping it on Release adds
    // a reference there and leaves the one in Debug.
    As<IDragContainerTarget>(children[1])->AcceptContainers({{children[0]}, children[1], TDropMode::Below});
    As<IDragContainerTarget>(root->GetChildren()[1])->AcceptContainers({{children[0]}, {}, TDropMode::OnNode});
    EXPECT_EQ(Tree(root), "Debug(b.optset a.optset Trace) Release(a.optset)");

    // Opening the node activates the configuration, after which "Activate" is no longer offered.
    debug->OpenItem();
    EXPECT_THAT(EnabledVerbs(debug), testing::Not(testing::Contains("Activate")));
    EXPECT_THAT(EnabledVerbs(root), testing::Not(testing::Contains("Delete")));
    AnswerNextMessage("YesButton");
    // Takes a.optset from Debug alone, after the question is answered with yes; the reference in
    // Release stays.
    As<ILocalCommandsHandler>(children[0])->CommandHandler("RemoveReference", false);
    // The name is taken, so the rename ends in a message and Debug keeps its name.
    AnswerNextMessage("OKButton");
    debug->RenameFile("Release");
    EXPECT_EQ(Tree(root), "Debug(b.optset Trace) Release(a.optset)");

    // Debug is deleted before Trace, whose node comes from the earlier list. The second command
    // must cope with a parent that is already gone, and neither may be left in the tree.
    debug->HandleCommand(TProjectEditCommand::Delete, debug, true);
    As<IItemSupervisor>(children[2])->HandleCommand(TProjectEditCommand::Delete, children[2], true);
    EXPECT_EQ(Tree(root), "Release(a.optset)");
}

TEST_F(ConfigurationNodes, APlatformWithoutACompilerCannotBeActivated) {
    // Support alone puts the platform in the tree. It is marked as not available, and opening it
    // must not make it active.
    Set->SetPlatformSupported(cOSX32Platform, true);
    const auto root = New<TBasePlatformContainer>(Info());
    const auto other = As<TPlatformContainer>(root->GetChildren().back());
    EXPECT_THAT(other->GetString(), HasSubstr("(not available)"));
    EXPECT_THAT(EnabledVerbs(other), ElementsAre("AssignProfile", "EnablePlatform"));
    other->OpenItem();
    EXPECT_FALSE(other->IsActive());
}

TEST_F(ConfigurationNodes, APlatformOffersToAssignAProfileWithoutTheRemoteProfileServices) {
    const auto root = New<TBasePlatformContainer>(Info());
    const auto platform = As<TPlatformContainer>(root->GetChildren().front());
    // Kept for comparison at the end: the three commands may change neither the caption nor the
    // stored profile.
    const std::string caption = platform->GetString();
    EXPECT_THAT(EnabledVerbs(platform), testing::Contains("AssignProfile"));
    EXPECT_THAT(EnabledVerbs(platform), testing::Not(testing::Contains("RemoveProfile")));
    EXPECT_THAT(EnabledVerbs(platform), testing::Not(testing::Contains("EditProfile"))) << "no profile is known";
    for (const char* verb : {"AssignProfile", "RemoveProfile", "EditProfile"})
        platform->CommandHandler(verb, false);  // They need the services: nothing happens.
    EXPECT_EQ(Set->GetPlatformProfile(platform->GetIdent()), "");
    EXPECT_EQ(platform->GetString(), caption);
}

/// App has Debug and Release, and Lib only Debug.
struct ConfigurationManager : TOptionDialogTest {
    ConfigurationManager() {
        // Open makes Project, Set and Base refer to Lib, so App has to be remembered first. Debug
        // and Release were created earlier and still belong to App; Lib gets a Debug of its own
        // below.
        App = Project;
        Module = nullptr;
        MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
        Open(WriteProject("Lib"));
        Set->AddConfiguration(sDebug, Base);
        for (const auto& project : {App, Project})
            ConfigurationsOf(project)->SetActiveConfiguration(sDebug);
    }
    Ref<ICustomProject> App;
};

TEST_F(ConfigurationManager, SwitchesTheProjectsThatHaveTheConfigurationAndFollowsTheGroup) {
    InitConfigMgr();
    ShowConfigurationManager();
    QWidget& window = *FindDesktopForm("ConfigMgrDlg");
    TVirtualTree& tree = *Find<TVirtualTree>(window, "VST");
    // Joins columns 0, 1 and 3: project, configuration and dependencies. An empty last column
    // leaves a space at the end, as in "Lib Debug ".
    const auto rows = [&] {
        TStrings texts;
        for (TVirtualNode* row = tree.First(); row; row = row->NextSibling())
            texts.push_back(tree.OnGetText(*row, 0) + " " + tree.OnGetText(*row, 1) + " " + tree.OnGetText(*row, 3));
        return texts;
    };
    // Ticks the first entry on offer, which makes App depend on Lib. The window is already open
    // and must pick this up.
    OnNextDialog([](QWidget& dialog) {
        auto* list = Find<TVirtualTree>(dialog, "DependencyList");
        list->SetChecked(list->First(), true);
        ClickButton(dialog, "OKButton");
    });
    EditDependencies(App);
    EXPECT_EQ(Text(Find(window, "cbConfig")), sDebug);
    // The signal is sent directly because Qt emits textActivated for a user's choice and not when
    // code sets the index. App switches to Release, while Lib has no such configuration and stays
    // on Debug.
    Find<QComboBox>(window, "cbConfig")->textActivated(sRelease);
    EXPECT_THAT(rows(), ElementsAre("App Release Lib", "Lib Debug "));
    Shot(window, "manager");

    tree.SelectOnly(tree.First());
    // Edits the configuration cell of App's row. The new value takes effect with EndEditNode, so
    // the rows are read after it.
    ASSERT_TRUE(tree.EditNode(tree.First(), 1));
    SetText(Find(window, "CellEditor"), sDebug);
    tree.EndEditNode();
    EXPECT_EQ(rows().front(), "App Debug Lib");

    // The window stays open without a group and must show no rows, not those of closed projects.
    MainProjectGroup().CloseProjectGroup();
    EXPECT_THAT(rows(), ElementsAre());
    DoneConfigMgr();
}

TEST_F(ConfigurationManager, AnOperationNamesTheProjectsThatItLeftOut) {
    std::string message;
    OnNextDialog([&](QWidget& dialog) {
        SetText(Find(dialog, "cbConfig"), sRelease);
        Shot(dialog, "operation");
        // Clicking the action button brings up the name dialog and then the message, so the
        // handlers for both are set before the click, from within the outer handler.
        OnNextDialog([](QWidget& input) {
            SetText(Find(input, "InputEdit"), "Small");
            ClickButton(input, "OKButton");
        });
        AnswerNextMessage("OKButton", &message);
        ClickButton(dialog, "ActionButton");
    });
    PerformConfigOperation({App, Project}, {App, Project}, TConfigOperation::Add);
    // "Small" is to go below Release, which Lib lacks. App gets it, and the message names Lib as
    // left out.
    EXPECT_THAT(message, testing::AllOf(testing::StartsWith("Lib:"), HasSubstr("\"Small\" not added")));
    EXPECT_EQ(ConfigurationsOf(App)->GetConfiguration("Small")->GetParent(), Release);

    // App now has "Small" and Lib does not. Ignoring the warning goes on without App, so the
    // result lists Lib alone; value() would throw if the dialog returned nothing.
    OnNextDialog([&](QWidget& dialog) {
        SetText(Find(dialog, "eName"), "Small");
        AnswerNextMessage("IgnoreButton");
        ClickButton(dialog, "OKButton");
    });
    EXPECT_THAT(AddNewConfigurationDialog({App, Project}, "Base").value().Projects, ElementsAre(Project));
}

}  // namespace
}  // namespace tavrin
