#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;

/// The items that a design package puts into the IDE's main menu, as the package cache keeps them, and the stand-ins
/// that offer them at a later start before the package has loaded. Main thread only.
namespace pellam {

/// A command or a separator of the main menu, with the item that it follows, or the menu that it comes first in.
struct TMenuItemCacheItem {
    /// The menu item's name, by which key maps and packages find it.
    std::string Name;
    /// The command's name; empty for a separator.
    std::string ActionName;
    std::string Caption, Category, Hint;
    std::string Anchor;
    bool FirstInMenu = false;
    /// The icon as a PNG file holds it; empty for none.
    std::string Glyph;

    bool operator==(const TMenuItemCacheItem&) const = default;
};

/// The main menu's items at every depth and the IDE's commands, to tell afterwards which ones a package added.
struct TMenuSnapshot {
    std::vector<const QAction*> Items, Commands;
};
TMenuSnapshot HostMenuItems();
/// The items of the main menu that the package added since `before`, in the order of the menu: those of the commands
/// that it gave the IDE, with the separators beside them. What others put into the menu meanwhile, such as the
/// experts' items, which the Help menu makes anew, is not the package's.
std::vector<TMenuItemCacheItem> AddedMenuItems(const TMenuSnapshot& before);

/// Stand-ins of cached items in the main menu, taken out again when this ends.
class TMenuStandIns {
public:
    /// Puts them where the package put its own; one whose anchor is not there is left out. Running a command calls
    /// `run` with its item's name.
    TMenuStandIns(const std::vector<TMenuItemCacheItem>& items, std::function<void(const std::string&)> run);
    ~TMenuStandIns();
    TMenuStandIns(const TMenuStandIns&) = delete;
    TMenuStandIns& operator=(const TMenuStandIns&) = delete;

private:
    struct TItems;
    std::unique_ptr<TItems> FItems;
};

/// Runs the main menu's item of that name, as a click on it does; answers whether there is one.
bool TriggerHostMenuItem(const std::string& name);

}  // namespace pellam
