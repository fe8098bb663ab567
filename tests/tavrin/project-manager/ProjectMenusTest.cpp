/*
 * Checks the context menus of the project tree by having the manager's interaction handler fill a
 * menu for a given selection and reading that menu back as text. Popup builds the menu and Items
 * reads it, while Click builds it anew and triggers an item by its component name, so a click acts
 * on the tree as it stands at that moment. An answer to a question has to be queued before the
 * click or key that raises it. The later tests build a menu straight from menu objects and extend
 * the menus through an add-in registered with the services.
 */
#include <QPushButton>

#include "plugin-api/Exceptions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/repository/new-menu/ProjNewMenu.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Accelerators.h"
#include "tests/support/OfferedService.h"
#include "tests/tavrin/project-manager/Projects.h"
#include "ui/Components.h"
#include "ui/Keys.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

struct ProjectMenus : TProjectManagerTest {
    // The New submenus take the gallery's items, as the repository has them do at start-up.
    struct TGalleryMenu : INewItemsMenu {
        void FillNewItemsMenu(const Ref<IProjectContainer>& container, TMenu& menu, const TNewItemPlace& place,
                              std::function<void()> newFolder) override {
            AddNewMenuItems(container, menu, place, std::move(newFolder));
        }
    };
    // As a member of the fixture the service is offered before a test body opens its first menu,
    // and for as long as the fixture lives.
    const TOfferedService GalleryMenu{New<TGalleryMenu>()};

    /// The items as "Open|Sort By(*Name)|[Disabled]".
    static std::string Items(const QMenu& menu) {
        // Separators and hidden items leave no trace. A submenu is read by recursion before the
        // brackets are put on, so a disabled submenu is bracketed together with its contents.
        TStrings texts;
        for (QAction* item : menu.actions()) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            // The star goes on before the brackets: an item that is both checked and disabled
            // reads "[*Name]".
            std::string text = (item->isChecked() ? "*" : "") + StripHotkey(item->text().toStdString());
            if (item->menu())
                text += "(" + Items(*item->menu()) + ")";
            texts.push_back(item->isEnabled() ? text : "[" + text + "]");
        }
        return Join(texts, "|");
    }

    std::string Popup(const TInterfaceArray& selection) {
        // One menu serves all calls, so what an earlier selection put there has to go first.
        Menu.Clear();
        // Two or more nodes take the handler's path for several; an empty selection is passed on
        // as null, which brings up the menu of the group.
        if (selection.size() > 1)
            Handler()->HandleMultiSelectPopup(Menu, selection);
        else
            Handler()->HandlePopup(Menu, selection.empty() ? nullptr : selection.front());
        return Items(Menu);
    }
    void Click(const TInterfaceArray& selection, std::string_view name) {
        Popup(selection);
        // The name is the component name, such as "pmBuildLaterItem", not the caption. The
        // assertion leaves only Click when the item is missing; the test itself goes on.
        QAction* item = FindMenuItem(&Menu, name);
        ASSERT_TRUE(item) << name;
        item->trigger();
    }
    static Ref<IInteractionHandler> Handler() { return As<IInteractionHandler>(ProjectManager); }

    TMenu Menu{"Popup"};
};

TEST_F(ProjectMenus, EachKindOfNodeHasItsOwn) {
    auto& a = Project("A", {"src/x.txt", "y.txt"});
    EXPECT_EQ(Popup({Node(a, "src")}), "Show in File Manager|[Rename]");
    EXPECT_EQ(Popup({Node(a, "y.txt")}), "Open|Remove From Project|Save|Save As...|Rename");
    EXPECT_EQ(Popup({Node(a, "y.txt"), Node(a, "src/x.txt")}), "Open|Remove From Project|Save|Save As...");
    // A file and a folder selected together get no items at all, though either alone has a menu.
    EXPECT_EQ(Popup({Node(a, "y.txt"), Node(a, "src")}), "");
    // While A is the only project, the order commands, Activate and Dependencies are shown but
    // disabled.
    EXPECT_THAT(
        Popup({Node(a)}),
        HasSubstr(
            "[Build Sooner]|[Build Later]|Show in File Manager|Add...|Add New(Other...|Customize...)|Remove File..."));
    EXPECT_THAT(Popup({Node(a)}), EndsWith("[Activate]|Sort By(*Name|Modified Date|Type|[Path]|*Auto Sort)|"
                                           "[Dependencies...]|Options..."));
    EXPECT_THAT(Popup({}), StartsWith("Add New Project..."));
    EXPECT_THAT(Popup({ProjectManager}), EndsWith("[Rename]"));

    // A second project changes both menus: the group's now starts with the commands for all
    // projects, and A's offers From Here.
    Project("B");
    EXPECT_THAT(Popup({}), StartsWith("Compile All|Build All|Clean All"));
    EXPECT_THAT(Popup({Node(a)}), StartsWith("Make|Build|Clean|From Here(Compile All From Here|Build All From Here|"));
}

TEST_F(ProjectMenus, NoNodeLeadsTwoCommandsFromOneLetter) {
    auto& a = Project("A", {"src/x.txt", "y.txt"});
    Project("B");
    // C is made while this table is filled, so even the first case runs with three projects in the
    // group.
    const struct {
        const char* where;
        TInterfaceArray selection;
    } cases[] = {
        {"group", {}},
        {"project", {Node(a)}},
        {"projects", {Node(a), Node(Project("C"))}},
        {"folder", {Node(a, "src")}},
        {"file", {Node(a, "y.txt")}},
        {"files", {Node(a, "y.txt"), Node(a, "src/x.txt")}},
    };
    for (const auto& [where, selection] : cases) {
        // Called for what it leaves in Menu; the text is not needed. The check is made anew for
        // each case, so letters are compared within one menu only.
        Popup(selection);
        TAcceleratorCheck check(where);
        check.AddItems(Menu);
        EXPECT_THAT(check.Clashes(), testing::IsEmpty());
    }
}

TEST_F(ProjectMenus, SeveralProjectsMoveTogetherAndLeaveAfterOneQuestion) {
    auto &a = Project("A"), &b = Project("B");
    Project("C");
    // Moving both later takes them past C as a block, from A B C to C A B, and they keep their own
    // order.
    Click({Node(a), Node(b)}, "pmBuildLaterItem");
    EXPECT_THAT(Order(), ElementsAre("C", "A", "B"));
    Click({Node(a), Node(b)}, "pmBuildSoonerItem");
    EXPECT_THAT(Order(), ElementsAre("A", "B", "C"));

    // A single answer is queued for two projects, so the handler has to ask once for both. The
    // refusal must leave all three in place.
    AnswerNextMessage("NoButton");
    Click({Node(a), Node(b)}, "RemoveProject");
    EXPECT_EQ(Order().size(), 3u);
    AnswerNextMessage("YesButton");
    Click({Node(a), Node(b)}, "RemoveProject");
    EXPECT_THAT(Order(), ElementsAre("C"));
}

TEST_F(ProjectMenus, RemovingFilesAsksOnce) {
    auto& project = Project("P", {"a", "b", "c", "d", "e", "f", "g", "h"});
    // The question lists the first four names and counts the others: 6 - 4 gives "and 2 more...".
    TInterfaceArray six;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        six.push_back(Node(project, name));
    std::string question;
    AnswerNextMessage("NoButton", &question);
    Handler()->HandleKeypress(vkDelete, six);
    EXPECT_THAT(SplitLines(question),
                ElementsAre("Remove these items from the project?", "a", "b", "c", "d", "and 2 more..."));
    AnswerNextMessage("YesButton");
    // The same nodes serve again, because the refusal left them in the project.
    Handler()->HandleKeypress(vkDelete, six);
    EXPECT_EQ(Tree(project), "g h");

    // No is what Return presses: a slip of the key removes nothing.
    bool noIsDefault = false;
    // The button can be examined only while the box is open, so the finding is carried out in a
    // flag. A box without a No button leaves the flag false instead of following a null pointer.
    OnNextDialog([&](QWidget& box) {
        const auto* no = box.findChild<QPushButton*>("NoButton");
        noIsDefault = no && no->isDefault();
        ClickButton(box, "YesButton");
    });
    Click({Node(project, "g")}, "RemoveFromProject");
    EXPECT_TRUE(noIsDefault);
    EXPECT_EQ(Tree(project), "h");
}

TEST_F(ProjectMenus, ItemsFindTheirParentsAndGetNamesOfTheirOwn) {
    auto object = [](TMenuObjectInfo info) { return New<TIDEProjectManagerMenuObject>(std::move(info)); };
    // The second object names its parent by the verb "Top" and has the lower position, 1 against
    // 9, so going by position alone would meet the child before its parent.
    CreateProjectManagerMenu(Menu,
                             {object({.Caption = "&Save", .Verb = "Top", .Position = 9}),
                              object({.Caption = "Save", .Position = 1, .Parent = "Top"}),
                              object({.Caption = "Odd", .Position = 10, .Name = "not a name!"})},
                             {});
    EXPECT_EQ(Items(Menu), "Save(Save)|Odd");
    // Both captions give the name "Save" once the hotkey mark is gone, so one of them gets a
    // number. "not a name!" loses its spaces and its exclamation mark.
    EXPECT_TRUE(FindMenuItem(&Menu, "Save1"));
    EXPECT_TRUE(FindMenuItem(&Menu, "notaname"));

    // A parent that no item has as its verb and an item that names itself are both refused with an
    // exception.
    for (const char* parent : {"Missing", "Self"})
        EXPECT_THROW(CreateProjectManagerMenu(Menu, {object({.Caption = "X", .Verb = "Self", .Parent = parent})}, {}),
                     ENonAIRException);
}

TEST_F(ProjectMenus, AddInsAndToolsExtendThem) {
    // One object plays the container creator, the menu extension and the menu item creator, which
    // is why it is registered in three places below.
    struct TAddIn : TTestCreator, IProjectMenu, IOTAProjectMenuItemCreatorNotifier, IPMMIdentification, IPMMCustomMenu {
        TAddIn() : TTestCreator("Tool", {}) {}
        bool AppliesTo(std::string_view ident) override { return HasExtension(ident, ".rc"); }
        std::string GetMenuCaption() override { return "Compile Script"; }
        void RunFor(std::string_view fileName, const Ref<ICustomProject>&, const Ref<TObject>&) override {
            Ran = fileName;
        }
        void AddMenu(const Ref<IOTAProject>& project, const TStrings& idents, TOTALocalMenus& menus, bool) override {
            // The caption joins the last identifier to the stem of the project's file name, giving
            // "FileContainer of P" for x.rc. The position places it right after Open.
            menus.push_back(New<TIDEProjectManagerMenuObject>(
                TMenuObjectInfo{idents.back() + " of " + ExtractFileStem(project->GetFileName()), "X", 2000150}));
        }
        // Limits the custom item to the menu of a project node; the menu of a file stays without
        // it.
        bool CanModifyHandle(std::string_view ident, const Ref<IInterface>&) override {
            return ident == "ProjectContainer";
        }
        void ModifyCustomMenu(std::string_view, TMenu& menu, QAction* before, const Ref<IInterface>&) override {
            // The menu is the action's parent and deletes it, so no other owner is needed.
            menu.insertAction(before, new QAction("Custom", &menu));
        }
        std::string Ran;
    };
    auto addIn = New<TAddIn>();
    ContainerManager().RegisterItemContainerCreator(addIn);
    const auto creators = Service<TProjectMenuManager>();
    creators->AddMenuItemCreatorNotifier(addIn);
    creators->RegisterProjectMenuManager(addIn);

    auto& project = Project("P", {"x.rc"});
    EXPECT_THAT(Popup({Node(project, "x.rc")}), StartsWith("Compile Script|Open|FileContainer of P|"));
    EXPECT_THAT(Popup({Node(project)}), EndsWith("Custom|Options..."));
    EnvironmentOptions().ShowCompilerProgress.Set(false);
    // The component name is the caption without its space. Triggering the item ends in RunFor,
    // which records the full path that it is given.
    Click({Node(project, "x.rc")}, "CompileScript");
    EXPECT_EQ(addIn->Ran, project.Path("x.rc"));
}

}  // namespace
}  // namespace tavrin
