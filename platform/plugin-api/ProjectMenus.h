#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "plugin-api/Notifier.h"

class QAction;

/// The commands of the project manager's context menu.
inline namespace dravel {

struct IOTAProject;

/// One of the selected nodes, as a command sees it.
struct IOTAMenuContext : virtual IInterface {
    /// For a file, its full name.
    virtual std::string GetIdent() = 0;
    virtual std::string GetVerb() = 0;
};

struct IOTAProjectMenuContext : virtual IOTAMenuContext {
    /// Nothing for a node outside the projects.
    virtual Ref<IOTAProject> GetProject() = 0;
};

using TOTAMenuContexts = std::vector<Ref<IOTAMenuContext>>;

/// What a menu item is made from. The caption "-" makes a separator.
struct IOTALocalMenu : virtual IOTANotifier {
    virtual std::string GetCaption() = 0;
    virtual bool GetChecked() = 0;
    virtual bool GetEnabled() = 0;
    virtual int GetHelpContext() = 0;
    /// The item's component name. Without one it is named after its caption.
    virtual std::string GetName() = 0;
    /// The verb of the item in whose submenu it stands, or none.
    virtual std::string GetParent() = 0;
    /// Items are sorted by it.
    virtual int GetPosition() = 0;
    virtual std::string GetVerb() = 0;

    virtual void SetCaption(std::string_view caption) = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetHelpContext(int helpContext) = 0;
    virtual void SetName(std::string_view name) = 0;
    virtual void SetParent(std::string_view parent) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void SetVerb(std::string_view verb) = 0;
};

using TOTALocalMenus = std::vector<Ref<IOTALocalMenu>>;

struct IOTAProjectManagerMenu : virtual IOTALocalMenu {
    /// Whether it is offered when several nodes are selected.
    virtual bool GetIsMultiSelectable() = 0;
    virtual void SetIsMultiSelectable(bool value) = 0;

    virtual void Execute(const TOTAMenuContexts& contexts) = 0;
    virtual bool PreExecute(const TOTAMenuContexts&) { return true; }
    virtual bool PostExecute(const TOTAMenuContexts&) { return true; }
};

struct IOTAProjectMenuItemCreatorNotifier : virtual IOTANotifier {
    /// Appends its commands for a node. The identifiers are the node's own and those of its kinds: "BaseContainer",
    /// "FileContainer", "DirectoryContainer", "CategoryContainer", "ProjectContainer", "ProjectGroupContainer".
    virtual void AddMenu(const Ref<IOTAProject>& project, const TStrings& idents, TOTALocalMenus& menus,
                         bool multiSelect) = 0;
};

/// Adds one item of its own to the menus that the project manager builds for some kinds of node.
struct IOTAProjectMenuCreatorNotifier : virtual IOTANotifier {
    /// Whether it has an item for that key: a container id, a kind such as "FileContainer", or an ident.
    virtual bool CanHandle(std::string_view ident) = 0;
    /// The item, whose owner becomes the menu; null adds nothing.
    virtual QAction* AddMenu(std::string_view ident) = 0;
};

/// The project manager: who extends its menus, and what is selected in its window.
struct IOTAProjectManager : virtual IInterface {
    virtual int AddMenuCreatorNotifier(Ref<IOTAProjectMenuCreatorNotifier> notifier) = 0;
    virtual void RemoveMenuCreatorNotifier(int index) = 0;
    virtual int AddMenuItemCreatorNotifier(Ref<IOTAProjectMenuItemCreatorNotifier> notifier) = 0;
    virtual void RemoveMenuItemCreatorNotifier(int index) = 0;
    /// The project when a project's own node is selected, else nothing. `ident` becomes the selected node's ident
    /// when that node belongs to a project, and is left alone otherwise.
    virtual Ref<IOTAProject> GetCurrentSelection(std::string& ident) = 0;
};

}  // namespace dravel
