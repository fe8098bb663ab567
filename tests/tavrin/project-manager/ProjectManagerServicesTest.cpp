/*
 * Checks what plug-ins can do through the project manager service: add items to the context menus
 * of nodes and ask for the current selection. Popup rebuilds the menu for one node and returns its
 * captions, so the tests compare menus before and after a creator is registered, removed or
 * dropped along with the services. Two kinds of creators are covered, one that returns an action
 * for the kind of node it handles and one that appends menu objects to a list.
 */
#include <QAction>

#include "plugin-api/ProjectMenus.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/ProjectManagerServices.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tests/tavrin/project-manager/ProjectManagerWindow.h"
#include "tavrin/services/IDEServices.h"
#include "tests/tavrin/project-manager/Projects.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

using testing::HasSubstr;
using testing::Not;

class ProjectManagerServices : public TProjectManagerTest {
protected:
    ProjectManagerServices() {
        InitProjectFrm();
        InitPersonalityServices();
        InitProjectManagerServices();
        InitIDEServices();
    }
    // One test has already called DoneIDEServices when this runs, so that function must tolerate a
    // second call.
    ~ProjectManagerServices() override {
        DoneIDEServices();
        DoneProjectManagerServices();
        DoneProjectFrm();
    }

    /// The captions of the node's menu, as "Open|Deploy|...".
    std::string Popup(const Ref<IGraphLocation>& node) {
        // The menu is a member used for each call, and without clearing it the items of the
        // previous node would be counted again.
        Menu.Clear();
        As<IInteractionHandler>(ProjectManager)->HandlePopup(Menu, node);
        TStrings texts;
        for (QAction* item : Menu.actions())
            if (!item->isSeparator())
                texts.push_back(item->text().toStdString());
        return Join(texts, "|");
    }

    TMenu Menu{"Popup"};
};

/// Offers one item, for one kind of node.
struct TDeployMenu : IOTAProjectMenuCreatorNotifier {
    explicit TDeployMenu(std::string kind) : Kind(std::move(kind)) {}
    // The gate for AddMenu: a creator that declines a kind must not be asked for an item, which
    // the Asked list verifies.
    bool CanHandle(std::string_view ident) override { return ident == Kind; }
    QAction* AddMenu(std::string_view ident) override {
        Asked.emplace_back(ident);
        // Created without a parent; the menu takes ownership when the item is added.
        return new QAction(QString::fromStdString("Deploy " + Kind));
    }
    std::string Kind;
    TStrings Asked;
};

TEST_F(ProjectManagerServices, MenuCreatorsAddTheirItemsToTheNodesTheyHandle) {
    auto& project = Project("P", {"a.txt"});
    const auto services = Service<IOTAProjectManager>();
    ASSERT_TRUE(services);
    auto projects = New<TDeployMenu>("ProjectContainer");
    auto files = New<TDeployMenu>("FileContainer");
    // The returned index is the only handle for removal, so it is kept; the other creator stays
    // until the services end.
    const int first = services->AddMenuCreatorNotifier(projects);
    services->AddMenuCreatorNotifier(files);

    EXPECT_THAT(Popup(Node(project)), HasSubstr("Deploy ProjectContainer"));
    EXPECT_THAT(Popup(Node(project)), Not(HasSubstr("Deploy FileContainer")));
    EXPECT_THAT(Popup(Node(project, "a.txt")), HasSubstr("Deploy FileContainer"));
    // Two entries because the project's menu was built twice; building the file's menu added none.
    EXPECT_EQ(projects->Asked, TStrings({"ProjectContainer", "ProjectContainer"})) << "asked only for its own kind";
    // Looks at the menu from the last Popup call, the file's, since each call replaces the items.
    for (QAction* item : Menu.actions())
        if (item->text() == "Deploy FileContainer")
            EXPECT_EQ(item->parent(), &Menu) << "the menu owns the item";

    services->RemoveMenuCreatorNotifier(first);
    // The files creator is still registered, so this also shows that it keeps out of project
    // nodes.
    EXPECT_THAT(Popup(Node(project)), Not(HasSubstr("Deploy")));
    DoneIDEServices();
    EXPECT_FALSE(Service<IOTAProjectManager>());
    EXPECT_THAT(Popup(Node(project, "a.txt")), Not(HasSubstr("Deploy"))) << "creators leave with the services";
}

TEST_F(ProjectManagerServices, MenuItemCreatorsReachTheProjectMenuManager) {
    // This kind of creator has no CanHandle and gets the project and the list to append to, so it
    // adds its entry whenever it is called.
    struct TItems : IOTAProjectMenuItemCreatorNotifier {
        void AddMenu(const Ref<IOTAProject>&, const TStrings&, TOTALocalMenus& menus, bool) override {
            menus.push_back(New<TIDEProjectManagerMenuObject>(TMenuObjectInfo{"Publish", "Publish", 2000150}));
        }
    };
    auto& project = Project("P");
    const auto services = Service<IOTAProjectManager>();
    const int index = services->AddMenuItemCreatorNotifier(New<TItems>());
    EXPECT_THAT(Popup(Node(project)), HasSubstr("Publish"));
    services->RemoveMenuItemCreatorNotifier(index);
    EXPECT_THAT(Popup(Node(project)), Not(HasSubstr("Publish")));
}

TEST_F(ProjectManagerServices, TheCurrentSelectionIsTheSelectedProjectOrItem) {
    auto& project = Project("P", {"a.txt"});
    const auto services = Service<IOTAProjectManager>();
    DesktopProjectManager().show();
    // A marker value that shows whether the call writes to its argument; with no selection it must
    // not.
    std::string ident = "untouched";
    EXPECT_FALSE(services->GetCurrentSelection(ident));
    EXPECT_EQ(ident, "untouched") << "nothing is selected";

    SetActiveContainer(Node(project));
    const auto selected = services->GetCurrentSelection(ident);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->GetFileName(), project.GetFileName());
    // The identifier is that of the selected node, not the file name.
    EXPECT_EQ(ident, Node(project)->GetIdent());

    SetActiveContainer(Node(project, "a.txt"));
    EXPECT_FALSE(services->GetCurrentSelection(ident)) << "a file's node is not a project's";
    // The identifier is filled in even though no project is returned, so a null result alone does
    // not mean that nothing is selected.
    EXPECT_EQ(ident, As<ICustomProjectItemContainer>(Node(project, "a.txt"))->GetIdent());
}

}  // namespace
}  // namespace tavrin
