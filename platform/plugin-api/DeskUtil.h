#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/IniFile.h"
#include "base/Interfaces.h"

class QMenu;

/// How packages and plug-ins take part in desktops.
inline namespace dravel {

class TDesktopForm;

/// Answers the unit's one form of the class, made on the first call. The unit owns it.
using TDesktopFormGetter = std::function<TDesktopForm*()>;

/// Lets desktops store the form under that section, and make it when one shows it. `instanceName` is a second name
/// under which other units find it.
void RegisterDesktopFormClass(std::string_view section, std::string_view instanceName, TDesktopFormGetter getForm);
void UnregisterDesktopFormClass(std::string_view section);
/// By section or instance name. The first answers null while the form is not made; both, for an unknown name.
TDesktopForm* FindDesktopForm(std::string_view name);
TDesktopForm* GetDesktopForm(std::string_view name);

/// A form that the desktop does not show is not made: its state is kept until it opens, and saved again as it was.
/// The failure of one form is shown, and the others still load.
void LoadDesktopFormClasses(const TCustomIniFile& desktop);
void SaveDesktopFormClasses(TCustomIniFile& desktop, bool isProject);

/// For state that belongs to no window, such as breakpoints. Either routine may be left out.
struct TDesktopProcs {
    std::function<void(const TCustomIniFile& desktop)> Load;
    std::function<void(TCustomIniFile& desktop, bool isProject)> Save;
};
/// Answers the index for unregistering.
int RegisterDesktopProcs(TDesktopProcs procs);
void UnregisterDesktopProcs(int index);
void DoDesktopLoadProcs(const TCustomIniFile& desktop);
void DoDesktopSaveProcs(TCustomIniFile& desktop, bool isProject);

/// Between these no window moves, so the sections of a desktop can be loaded in any order. They nest.
void BeginDesktopUpdate();
void EndDesktopUpdate();
bool IsDesktopUpdating();

/// Both bring the form into sight; the first also gives it the focus.
void FocusWindow(TDesktopForm& form);
void ShowDockableForm(TDesktopForm& form);

/// The local menus whose items get their shortcuts from the key mapping. A destroyed menu leaves by itself.
void RegisterMenu(QMenu* menu);
void UnregisterMenu(QMenu* menu);
std::vector<QMenu*> RegisteredMenus();

/// What gives the registered menus' items their shortcuts, told of each menu that comes or leaves: the keyboard,
/// which offers it as `Service<IRegisteredMenuHandler>()` and takes the menus registered before it on its own.
struct IRegisteredMenuHandler : virtual IInterface {
    virtual void MenuRegistered(QMenu* menu) = 0;
    virtual void MenuUnregistered(QMenu* menu) = 0;
};

}  // namespace dravel
