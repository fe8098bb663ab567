#pragma once

#include <string>

#include "base/Event.h"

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

extern TEvent<TBaseProject*, TCustomFileEntry&> EvProjectModuleAdded;
extern TEvent<TBaseProject*, const std::string&> EvProjectModuleRemoved;
extern TEvent<TBaseProject*, const TModuleRename&> EvProjectModuleRenamed;
/// The name of the project's target, and the project's new name.
extern TEvent<TBaseProject*, const std::string&, const std::string&> EvProjectRenaming;
/// The project's old name, and the name of its target.
extern TEvent<TBaseProject*, const std::string&, const std::string&> EvProjectRenamed;
extern TEvent<TBaseProject*> EvProjectSaved, EvProjectStateChanged;
extern TEvent<TBaseProject*, TTransactionList&> EvTransactionListChanged;

/// A personality's options, as the sender, are read from or written to a settings file.
extern TEvent<TObject*, TCustomIniFile&, IProject*> EvProjectOptionLoad, EvProjectOptionSave;

}  // namespace tavrin
