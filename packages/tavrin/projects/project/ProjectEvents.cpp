#include "tavrin/projects/project/ProjectEvents.h"

namespace tavrin {

TEvent<TBaseProject*, TCustomFileEntry&> EvProjectModuleAdded;
TEvent<TBaseProject*, const std::string&> EvProjectModuleRemoved;
TEvent<TBaseProject*, const TModuleRename&> EvProjectModuleRenamed;
TEvent<TBaseProject*, const std::string&, const std::string&> EvProjectRenaming, EvProjectRenamed;
TEvent<TBaseProject*> EvProjectSaved, EvProjectStateChanged;
TEvent<TBaseProject*, TTransactionList&> EvTransactionListChanged;
TEvent<TObject*, TCustomIniFile&, IProject*> EvProjectOptionLoad, EvProjectOptionSave;

}  // namespace tavrin
