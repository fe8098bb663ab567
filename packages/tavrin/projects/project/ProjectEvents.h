#pragma once

#include <string>

#include "base/Event.h"
#include "base/Interfaces.h"

inline namespace tessel {
class TCustomIniFile;
}

/// What happens to projects. Sent on the main thread, with the project first.
namespace tavrin {

class TBaseProject;
class TCustomFileEntry;
class TTransactionList;
struct IProject;

struct TModuleRename {
    std::string FileName;
    std::string NewSourceName;
    std::string NewFormName;
    std::string NewModuleName;
};

/// What the projects tell of themselves, offered as `Service<IProjectEvents>()` from the projects' start to their end;
/// before and after it nobody hears them.
struct IProjectEvents : virtual IInterface {
    /// The name of the project's target, and the project's new name.
    TEvent<TBaseProject*, const std::string&, const std::string&> EvProjectRenaming;
    /// The project's old name, and the name of its target.
    TEvent<TBaseProject*, const std::string&, const std::string&> EvProjectRenamed;
    TEvent<TBaseProject*> EvProjectStateChanged;
    TEvent<TBaseProject*, TTransactionList&> EvTransactionListChanged;
    /// A personality's options, as the sender, are read from or written to a settings file.
    TEvent<TObject*, TCustomIniFile&, IProject*> EvProjectOptionLoad, EvProjectOptionSave;
    /// A file joined the project, left it, or was renamed in it.
    TEvent<TBaseProject*, TCustomFileEntry&> EvProjectModuleAdded;
    TEvent<TBaseProject*, const std::string&> EvProjectModuleRemoved;
    TEvent<TBaseProject*, const TModuleRename&> EvProjectModuleRenamed;
    /// Once the project is written and its associated modules have heard of it.
    TEvent<TBaseProject*> EvProjectSaved;
};
/// Offers IProjectEvents.
void InitProjectEvents();
void DoneProjectEvents();

}  // namespace tavrin
