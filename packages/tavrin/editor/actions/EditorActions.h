#pragma once

#include <functional>
#include <string>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "ui/Actions.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {

class TCustomEditControl;

/// The actions of the editor's local menu and of its tabs' menu. Packages add their own to these lists.
class TEditorActionLists : public QObject, public virtual TObject {
public:
    TEditorActionLists();

    /// Appends them to EditorMenuImages, and answers the index of the first.
    int AddImages(const TImageList& images);

    TImageList EditorMenuImages{"edit-cut", "edit-copy", "edit-paste", "debug-run-cursor"};

    // In the order of the menus.
    TActionList* const IdentifierActionList;
    TActionList* const BreakActionList;
    TActionList* const DebugDebugActionList;
    TActionList* const BaseActionList;
    TActionList* const ModuleActionList;
    TActionList* const ClipboardActionList;
    TActionList* const BookmarkActionList;
    TActionList* const DebugActionList;
    TActionList* const ViewActionList;
    TActionList* const DebugViewActionList;
    TActionList* const ElideActionList;
    TActionList* const AdvancedActionList;
    TActionList* const VersionControlActionList;
    TActionList* const PropertyActionList;

private:
    void ClearVersionControlMenuItems() { FVersionControlMenu.Clear(); }

    TMenu FFileFormatMenu{"FileFormatMenu"};
    TMenu FVersionControlMenu{"VersionControlMenu"};
};

/// The version-control systems as the local menus see them, the editor's and the project manager's. The project
/// manager, which keeps the systems, offers it through `Service<IEditorVersionControl>()` at start-up; without it the
/// editor's menu offers no "Version Control".
struct IEditorVersionControl : virtual IInterface {
    /// Whether a system manages the file.
    virtual bool Manages(const std::string& fileName) = 0;
    /// Appends the commands of those that do.
    virtual void AddCommands(TMenu& menu, const std::string& fileName) = 0;
    /// A system has left: the menus let go of its commands.
    virtual TEvent<>& SystemRemoved() = 0;
};

/// Made with the main window, or on first use.
TEditorActionLists& EditorActionLists();

/// The control that an action of these lists is meant for; null unless it shows a page.
TCustomEditControl* EditorActionControl();

void InitEditorActions();
void DoneEditorActions();

}  // namespace tavrin
