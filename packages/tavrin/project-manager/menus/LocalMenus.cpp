/*
 * Turns menu objects into the items of a menu and its submenus, and adds items for the tools that
 * apply to a node. Objects are sorted by position and taken off a waiting list; one that names a
 * parent goes into that parent's submenu, and the parent is made first if it is still waiting. An
 * item keeps its object and the nodes it was built for, to be used on a click. A tool's item runs
 * the tool directly or inside a progress form.
 */
#include "tavrin/project-manager/menus/LocalMenus.h"

#include <algorithm>

#include "base/Format.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/progress/ProgressForm.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "ui/Application.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

/// The wanted name, else the letters of the caption, and a number if the menu has such an item already.
std::string CalcName(const QWidget& menu, std::string name, std::string_view caption) {
    // A caption "&Add..." gives "Add"; if the menu tree has that name already, "Add1" is tried,
    // then "Add2".
    if (name.empty())
        std::ranges::copy_if(caption, std::back_inserter(name), IsAsciiLetter);
    std::erase_if(name, [](char c) { return !IsAsciiLetter(c) && !IsDigit(c) && c != '_'; });

    const QWidget* root = &menu;
    // Climbs to the outermost menu, as a name must be free in the whole tree. SubMenu parents each
    // submenu to the menu its item stands in, which makes the climb possible.
    while (qobject_cast<QMenu*>(root->parentWidget()))
        root = root->parentWidget();
    std::string unique = name;
    for (int number = 1; FindMenuItem(root, unique); ++number)
        unique = name + std::to_string(number);
    return unique;
}

// Goes depth first: an item is compared before those in its submenu, and the first match wins.
// Plain actions, such as those of AddToolMenuItems, have no menu object and are not compared.
TIDEMenuItem* FindMenuItemByVerb(const QMenu& menu, std::string_view verb) {
    for (QAction* action : menu.actions()) {
        if (auto* item = dynamic_cast<TIDEMenuItem*>(action); item && item->MenuObject()->GetVerb() == verb)
            return item;
        if (auto* below = action->menu() ? FindMenuItemByVerb(*action->menu(), verb) : nullptr)
            return below;
    }
    return nullptr;
}

/// Makes each object into an item, once; a parent as soon as it is needed.
class TMenuBuilder {
public:
    TMenuBuilder(TMenu& menu, TOTALocalMenus objects, const TInterfaceArray& selection, const TMenuItemCreator& creator)
        : FMenu(menu), FWaiting(std::move(objects)), FSelection(selection), FCreator(creator) {}

    void Build() {
        std::erase_if(FWaiting, [](const auto& object) {
            auto own = Supports<TIDEProjectManagerMenuObject>(object);
            return !object || (own && !own->IsAvailable());
        });
        // Null objects must be gone by now, as the comparison dereferences them. Objects with
        // equal positions keep the order of the list.
        std::stable_sort(FWaiting.begin(), FWaiting.end(),
                         [](const auto& a, const auto& b) { return a->GetPosition() < b->GetPosition(); });
        // AddMenuItem may take a parent from further back along with the front object, so the list
        // is drained and not iterated.
        while (!FWaiting.empty())
            AddMenuItem(FWaiting.begin());
    }

private:
    TIDEMenuItem& AddMenuItem(TOTALocalMenus::iterator waiting) {
        const Ref<IOTALocalMenu> object = *waiting;
        // Taken off before the parent is sought. Two objects that name each other as parent
        // therefore end in the exception below, not in endless recursion.
        FWaiting.erase(waiting);
        TMenu& level = object->GetParent().empty() ? FMenu : FindParentMenuItem(*object).SubMenu();
        TIDEMenuItem* item = FCreator(level, object, FSelection);
        level.Add(item);
        return *item;
    }

    TIDEMenuItem& FindParentMenuItem(IOTALocalMenu& child) {
        const std::string verb = child.GetParent();
        if (TIDEMenuItem* made = FindMenuItemByVerb(FMenu, verb))
            return *made;
        // With a child at 100, another object at 150 and the parent at 200, the parent's item is
        // made for the child and so stands before the one at 150.
        auto waiting = std::ranges::find(FWaiting, verb, [](const auto& object) { return object->GetVerb(); });
        // A parent that Build dropped as unavailable counts as missing too. The items made before
        // the exception stay in the menu.
        if (waiting == FWaiting.end())
            throw ENonAIRException(
                Format("Menu item with caption %s could not find its parent named %s.", child.GetCaption(), verb));
        return AddMenuItem(waiting);
    }

    TMenu& FMenu;
    TOTALocalMenus FWaiting;
    const TInterfaceArray& FSelection;
    const TMenuItemCreator& FCreator;
};

void RunTool(IProjectMenu& tool, const TItemContainer& node, const Ref<ICustomProject>& project) {
    auto run = [&] {
        if (auto data = Supports<IUserDataGetter>(node)) {
            TWaitCursor wait;
            LineBufferList().BuildGroup().Clear();
            tool.RunFor(node->GetIdent(), project, data->GetUserData());
        }
    };
    if (EnvironmentOptions().ShowCompilerProgress.Value() && !BuildInProgress()) {
        ProgressMonitor().Reset();
        ProgressMonitor().SetProject(project);
        ProgressMonitor().SetAction(sProgressCompiling);
        TProgressForm(true).RunModal(run);
    } else
        run();
    NextErrorMessage(true, false, true);
}

}  // namespace

// The base is built before the members, so name and caption are read from the parameter before it
// is moved into FMenuObject.
TIDEMenuItem::TIDEMenuItem(TMenu& owner, Ref<IOTALocalMenu> menuObject, TInterfaceArray selection)
    : TAction(&owner, {.Name = CalcName(owner, menuObject->GetName(), menuObject->GetCaption()),
                       .Caption = menuObject->GetCaption(),
                       .Execute = [this] { Click(); }}),
      FMenuObject(std::move(menuObject)),
      FSelection(std::move(selection)) {
    setSeparator(FMenuObject->GetCaption() == _slcSeparator);
    // One with a text is drawn as a heading.
    if (isSeparator())
        SetCaption({});
    setEnabled(FMenuObject->GetEnabled());
    setCheckable(FMenuObject->GetChecked());
    setChecked(FMenuObject->GetChecked());
}

TMenu& TIDEMenuItem::SubMenu() {
    if (!menu()) {
        // The item's parent is still the menu it stands in. The setParent call below ends that, so
        // the submenu has to be made first.
        auto* below = new TMenu(Name(), Caption(), qobject_cast<QWidget*>(parent()));
        setMenu(below);
        // Clearing a menu deletes its submenus, not the items that open them.
        setParent(below);
    }
    return static_cast<TMenu&>(*menu());
}

void TProjectManagerMenuItem::Click() {
    // For an object without this interface a click does nothing.
    if (auto command = Supports<IOTAProjectManagerMenu>(MenuObject()))
        command->Execute(MakeMenuContexts(Selection(), command->GetVerb()));
}

void CreateLocalMenu(TMenu& menu, TOTALocalMenus objects, const TInterfaceArray& selection,
                     const TMenuItemCreator& creator) {
    TMenuBuilder(menu, std::move(objects), selection, creator).Build();
}

void CreateProjectManagerMenu(TMenu& menu, TOTALocalMenus objects, const TInterfaceArray& selection) {
    CreateLocalMenu(menu, std::move(objects), selection, [](TMenu& owner, const auto& object, const auto& nodes) {
        return new TProjectManagerMenuItem(owner, object, nodes);
    });
}

// Looks at this level and not in submenus. A separator isn't found by its "-", because the
// constructor emptied its caption.
TIDEMenuItem* FindLocalCommand(std::string_view caption, const TMenu& menu) {
    for (QAction* action : menu.actions())
        if (auto* item = dynamic_cast<TIDEMenuItem*>(action); item && item->Caption() == caption)
            return item;
    return nullptr;
}

void AddToolMenuItems(TMenu& menu, QAction* before, const TItemContainer& node, const Ref<ICustomProject>& project) {
    for (const auto& creator : ContainerManager().Creators()) {
        auto tool = Supports<IProjectMenu>(creator);
        if (!tool || !tool->AppliesTo(node->GetIdent()))
            continue;
        if (auto named = Supports<ITool>(creator); named && named->GetToolName().empty())
            return;
        const std::string caption = tool->GetMenuCaption();
        // The lambda holds copies of the references, so tool, node and project stay available for
        // as long as the item lives. With a null `before` the item goes to the end.
        menu.insertAction(before,
                          new TAction(&menu, {.Name = CalcName(menu, {}, caption), .Caption = caption, .Execute = [=] {
                                                  RunTool(*tool, node, project);
                                              }}));
    }
}

}  // namespace tavrin
