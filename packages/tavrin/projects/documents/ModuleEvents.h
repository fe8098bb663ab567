#pragma once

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
    TEvent<TObject*, const std::string&, const std::string&> EvFileCopied, EvFileRenamed, EvFolderRenamed;
    TEvent<TObject*, const std::string&> EvFileDeleted, EvFolderDeleted;
    /// A file was opened, or is closing.
    TEvent<TOTAFileNotification, const std::string&> EvFileNotification;
    TEvent<TDocModule*> EvModuleActivated;
    /// With the name of the file that changed.
    TEvent<TDocModule*, const std::string&> EvModuleModified;
    /// With the names before and after, which differ for Save As.
    TEvent<TDocModule*, const std::string&, const std::string&> EvModuleSaved;
    /// The outermost batch of opening or closing has ended and the parser has been told: the edit windows show the
    /// pages that were wanted.
    TEvent<> EvBatchOpenCloseEnded;

    /// For the main window's caption and status: the module shown or the active project changed, a module became
    /// modified or saved, or its modified state was reset.
    TEvent<> EvProjectChanged, EvModuleDisplayChanged, EvSourceModifiedReset;
    /// With the name of the file that changed.
    TEvent<std::string_view> EvSourceModified;
    /// A project became active; the debugger manager follows it.
    TEvent<const Ref<IDebugProject>&> EvProjectProcessChanged;
};
/// Offers IModuleEvents.
void InitModuleEvents();
void DoneModuleEvents();

/// Aborts when a plug-in objects.
void NotifyFileOpening(std::string_view fileName);
void NotifyFileOpened(std::string_view fileName);

/// These send the service's events of the same names; before the documents start and after they end nobody hears
/// them.
void ProjectChanged();
void SourceModified(std::string_view fileName);
void ResetSourceModified();
void UpdateModuleDisplay();

}  // namespace tavrin
