#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Event.h"
#include "base/Interfaces.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/IDENotifier.h"

/// What happens to documents and files, for the IDE's own windows. Sent on the main thread.
namespace tavrin {

class TDocModule;
struct IDebugProject;

/// The opening of a module was given up; it may be open all the same.
struct EModuleAbort : EAbort {
    EModuleAbort() : EAbort("") {}
};
struct EModuleError : ENonAIRException {
    using ENonAIRException::ENonAIRException;
};
[[noreturn]] void ModuleAbort();

/// What the documents tell of their modules and files, offered as `Service<IModuleEvents>()` from the documents'
/// start to their end; before and after it nobody hears them.
struct IModuleEvents : virtual IInterface {
    /// Once its handlers are attached and the plug-ins have heard that its file opened.
    TEvent<TDocModule*> EvModuleCreated;
    /// Around SaveModifiedModules, with the open projects; the second also after a save that failed.
    TEvent<const std::vector<TDocModule*>&> EvSavingModifiedModules, EvSavedModifiedModules;
    /// The sender, the old name and the new name.
    TEvent<TObject*, const std::string&, const std::string&> EvFileCopied;
};
/// Offers IModuleEvents.
void InitModuleEvents();
void DoneModuleEvents();

// TODO(documents): these join IModuleEvents once the editor, the project manager, the debugger and the host hear
// them through it.
/// A file was opened, or is closing.
extern TEvent<TOTAFileNotification, const std::string&> EvFileNotification;
extern TEvent<TDocModule*> EvModuleActivated;
/// With the name of the file that changed.
extern TEvent<TDocModule*, const std::string&> EvModuleModified;
/// With the names before and after, which differ for Save As.
extern TEvent<TDocModule*, const std::string&, const std::string&> EvModuleSaved;
/// The sender, the old name and the new name.
extern TEvent<TObject*, const std::string&, const std::string&> EvFileRenamed, EvFolderRenamed;
extern TEvent<TObject*, const std::string&> EvFileDeleted, EvFolderDeleted;

/// Aborts when a plug-in objects.
void NotifyFileOpening(std::string_view fileName);
void NotifyFileOpened(std::string_view fileName);

/// The main window sets these to keep its caption and status up to date.
extern std::function<void()> ProjectChangedProc, ResetSourceModifiedProc, UpdateModuleDisplayProc;
extern std::function<void(std::string_view fileName)> SourceModifiedProc;
/// The debugger manager sets this to learn which project became active.
extern std::function<void(Ref<IDebugProject>)> SetProjectProcess;

void ProjectChanged();
void SourceModified(std::string_view fileName);
void ResetSourceModified();
void UpdateModuleDisplay();

}  // namespace tavrin
