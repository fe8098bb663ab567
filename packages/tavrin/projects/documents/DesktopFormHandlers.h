#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Object.h"

inline namespace tessel {
class TCustomIniFile;
}

/// How a document that a desktop or the reopen list names is opened again.
namespace tavrin {

class TClosedFile;
class TDocModule;

/// The documents of a desktop. One that could not be opened is an empty entry.
using TDesktopModules = std::vector<TWeak<TDocModule>>;

/// Stands for one kind of document, under a name that is stored with each of them.
class TDesktopFormHandler {
public:
    virtual ~TDesktopFormHandler() = default;

    virtual std::string GetHandlerName() = 0;
    virtual bool CanHandleModule(TDocModule& module) = 0;
    /// For a desktop.
    virtual TDocModule* CreateModule(TDocModule* project, const std::string& fileName,
                                     const std::string& fileSystem) = 0;
    /// For the reopen list: opens the file and shows it.
    virtual void OpenModule(const std::string& fileName, bool isProject) = 0;

    /// The windows that show the documents.
    virtual void LoadModuleForms(const TDesktopModules&, TCustomIniFile& /*desktop*/) {}
    virtual void SaveModuleForms(const TDesktopModules&, TCustomIniFile& /*desktop*/, bool /*isProject*/) {}
};

/// For documents that show in edit windows. However many such handlers there are, the windows are loaded and saved
/// once.
class TModuleFormHandler : public TDesktopFormHandler {
public:
    void LoadModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop) override;
    void SaveModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop, bool isProject) override;
};

/// What loads the edit windows of a desktop and saves them to it. The workbench gives it at start-up; without it a
/// desktop keeps the documents alone.
struct TEditWindowsDesktop {
    std::function<void(const TCustomIniFile&)> Load;
    std::function<void(TCustomIniFile&)> Save;
};
void SetEditWindowsDesktop(TEditWindowsDesktop windows);

void RegisterDesktopFormHandler(std::unique_ptr<TDesktopFormHandler> handler);
void UnregisterDesktopFormHandler(std::string_view handlerName);
TDesktopFormHandler* FindHandlerByName(std::string_view handlerName);
/// The one registered last that takes the module.
TDesktopFormHandler* FindHandlerForModule(TDocModule& module);

/// Opens the file of a reopen-list entry with the handler that the entry names, and shows it; a project opens in a
/// new group. An entry whose handler is gone leaves its list instead. The entry may be gone afterwards. The open runs
/// through `around` when one is given, so that the caller's command holds it even where it comes after the file has
/// been read ahead, once this has returned.
void ReOpenClosedFile(const TClosedFile& entry,
                      std::function<void(const std::function<void()>& open)> around = {});

/// What projects and groups ask of the desktops, which the workbench offers as a service while it exists:
/// `Service<IProjectDesktops>()`.
struct IProjectDesktops : virtual IInterface {
    /// Whether the project or group has a desktop file.
    virtual bool HasDesktop(TDocModule& module) = 0;
    /// Opens what the desktop of the project or group holds.
    virtual void LoadDesktop(TDocModule& module) = 0;
    /// Before they close, if the options ask for it: saves the open group's desktop, or else its project's.
    virtual void AutoSave() = 0;
    /// Calls `then` once the load of the desktop file that is under way has ended, loaded or not; at once when none
    /// is. A desktop's load may wait for its large files and its forms.
    virtual void AfterDesktopLoad(std::string_view fileName, std::function<void()> then) = 0;

    /// The last steps of loading and saving a desktop, with whether it is a group's. The project manager keeps its
    /// active project through them.
    TEvent<const TCustomIniFile&, bool> EvDesktopLoaded;
    TEvent<TCustomIniFile&, bool> EvDesktopSaving;
    /// A desktop file whose save began with EvDesktopSaving is on the disk, with its name and whether it is a
    /// group's: only now would a kill leave what it holds. A save that fails sends nothing.
    TEvent<const std::string&, bool> EvDesktopWritten;
};

/// These call every handler.
void DoLoadModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop);
void DoSaveModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop, bool isProject);

}  // namespace tavrin
