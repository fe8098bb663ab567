#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "base/Event.h"
#include "plugin-api/Experts.h"
#include "plugin-api/ProductInfo.h"

class QAction;
class QMainWindow;
class QMenuBar;
class QToolBar;

inline namespace tessel {
class TActionList;
class TImageList;
}  // namespace tessel

/// Where the packages and the host meet.
namespace tavrin {

/// What the packages ask of the host.
struct IQuorvelIDE : virtual IInterface {
    virtual QMainWindow* GetMainForm() = 0;
    virtual QMenuBar* GetMainMenu() = 0;
    virtual TActionList* GetActionList() = 0;
    virtual TImageList* GetImageList() = 0;
    /// By its component name, or null.
    virtual QToolBar* GetToolBar(std::string_view name) = 0;

    /// Whether projects may be opened, added, built or closed now. It may ask the user, and waits for a build or the
    /// programs being debugged to end: for plug-ins, and for what must answer on return.
    virtual bool CanChangeProjects() = 0;
    /// The same for the IDE's own commands, without holding up the window: a build is stopped (asking the user about
    /// one in the background) and the programs being debugged are ended (asking first), and `then` follows from the
    /// event loop once they have; nothing follows when the user declines or a program would not end. Asked again
    /// meanwhile, the later call takes the place of the earlier.
    virtual void ChangeProjectsThen(std::function<void()> then, const void* waiter) {
        (void)waiter;
        if (CanChangeProjects())
            then();
    }
    /// As File > Open does; with an empty name it asks which.
    virtual void OpenFile(std::string_view fileName) = 0;
    /// A word on the active project, such as "Built", for the window's title. Empty for none.
    virtual void SetBuildStatus(std::string_view status) = 0;
};

struct ISplashScreen : virtual IOTASplashScreenServices {
    /// Closes the window, when the IDE is up.
    virtual void Kill() = 0;
    /// Shows the window again after it was hidden.
    virtual void Show() = 0;
};

/// Set by the host before it sends MainFormCreated; empty while there is no main window.
extern Ref<IQuorvelIDE> QuorvelIDE;

/// How the host keeps the wizards and old-style experts that packages register.
struct IIDEExpert : virtual IInterface {
    virtual void AddExpert(TIExpert* expert) = 0;
    virtual void RemoveExpert(TIExpert* expert) = 0;
    /// Answers the index under which RemoveWizard takes it back.
    virtual int AddWizard(const Ref<IOTAWizard>& wizard) = 0;
    virtual void RemoveWizard(int index) = 0;
};
extern Ref<ISplashScreen> SplashScreen;

/// Does nothing while there is no main window.
void SetBuildStatus(std::string_view status);
/// The build status of a project that is built. An edit takes it away; a word on a running program stays.
inline constexpr std::string_view BuiltStatus = "Built";
/// As IQuorvelIDE::ChangeProjectsThen; without a main window, a build is stopped and `then` follows.
void ChangeProjectsThen(std::function<void()> then, const void* waiter);

/// The items of the View menu that the IDE's own windows follow, the first that is there.
inline constexpr std::string_view ToolWindowItems[] = {"ComponentToolbarItem", "ViewToolPaletteItem", "ViewPrjMgrItem"};
/// Puts the command into the main window's View menu after the first of those items that is there, else at its end.
void AddToViewMenu(QAction* command, std::span<const std::string_view> after = ToolWindowItems);

/// Sent by the host. Units subscribe in their init routines.
TEvent<>& MainFormCreated();
TEvent<>& MainFormShown();
TEvent<>& MainFormDestroyed();

void DoneIDEIntf();

}  // namespace tavrin
