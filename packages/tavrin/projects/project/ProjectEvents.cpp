#include "tavrin/projects/project/ProjectEvents.h"

namespace tavrin {

TEvent<TBaseProject*, TCustomFileEntry&> EvProjectModuleAdded;
TEvent<TBaseProject*, const std::string&> EvProjectModuleRemoved;
TEvent<TBaseProject*, const TModuleRename&> EvProjectModuleRenamed;
TEvent<TBaseProject*> EvProjectSaved;

}  // namespace tavrin
