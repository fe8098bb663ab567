#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "plugin-api/MainWindowServices.h"

class QMainWindow;

inline namespace tessel {
class TMenu;
}

/// The IDE's toolbars, and what the user has made of them. A toolbar is stored as the names of its commands, so it
/// simply lacks those that do not exist at present.
namespace tavrin {

/// An empty toolbar that the user can move within the window, at the end of its top row.
QToolBar& AddDockToolBar(QMainWindow& window, std::string_view name, std::string_view caption);
/// Those of the window itself, by caption.
std::vector<QToolBar*> ToolBarsOf(const QMainWindow& window);

/// Answers the button. No action makes a divider; without `before` it goes to the end.
QWidget& InsertToolButton(QToolBar& toolbar, std::string_view name, QAction* action, QAction* before = nullptr);
/// Whether the item is a button or a divider, rather than some other control.
bool IsPlainToolItem(const QAction& item);

/// As those of INTAServices.
void ReadToolbar(QToolBar& toolbar, std::string_view subKey = {}, const TCustomIniFile* from = nullptr);
void WriteToolbar(QToolBar& toolbar, std::string_view subKey = {}, TCustomIniFile* to = nullptr);
void ToolbarModified(QToolBar& toolbar);
int RegisterToolbarNotifier(Ref<INTAToolbarNotifier> notifier);
void UnregisterToolbarNotifier(int index);
void ClearToolbarNotifiers();

/// Where the window's toolbars stand. Reading shows and hides none.
void ReadToolbarPositions(QMainWindow& window, std::string_view subKey = {});
void WriteToolbarPositions(const QMainWindow& window, std::string_view subKey = {});

/// Shows or hides a toolbar of the main window, also for the next start.
void ShowMainToolbar(QToolBar& toolbar, bool show);
/// Replaces the menu's items by one with a tick for each toolbar, and then, when there is one, "Customize...".
void FillToolbarMenu(TMenu& menu, const std::vector<QToolBar*>& toolbars,
                     const std::function<void(QToolBar&, bool)>& show, const std::function<void()>& customize = {});

}  // namespace tavrin
