#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "plugin-api/Notifier.h"
#include "plugin-api/ProjectMenus.h"

/// A window in which the user browses folders, with commands of a plug-in in its context menu.
inline namespace dravel {

/// One command of the explorer's context menu.
struct IOTAExplorerMenuItem : virtual IInterface {
    virtual std::string GetCaption() = 0;
    virtual bool GetChecked() = 0;
    virtual bool GetEnabled() = 0;
    /// One context for each selected folder, whose ident is its full path.
    virtual void Execute(const TOTAMenuContexts& contexts) = 0;
};

struct IOTAExplorerMenuItemCreatorNotifier : virtual IOTANotifier {
    /// Appends the commands for the selected folders, given by their full paths. What is not an IOTAExplorerMenuItem
    /// is left out.
    virtual void AddMenu(const TStrings& paths, std::vector<Ref<IInterface>>& items) = 0;
};

/// Empty operations once the window is gone.
struct IOTAExplorer : virtual IInterface {
    virtual std::string GetCaption() = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    virtual void Show() = 0;
};

struct IOTAExplorerServices : virtual IInterface {
    /// The identifier is its section in desktops. The window opens when it is shown.
    virtual Ref<IOTAExplorer> CreateExplorer(std::string_view caption, std::string_view identifier,
                                             Ref<IOTAExplorerMenuItemCreatorNotifier> menuItems) = 0;
};

}  // namespace dravel
