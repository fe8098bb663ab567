#include "tavrin/services/CompileEvents.h"

namespace tavrin {

TEvent<const Ref<ICustomProject>&, TCompileType, bool&> EvBeforeCompile;
TEvent<const Ref<ICustomProject>&, bool> EvAfterCompile;
TEvent<> EvCacheCleared, EvKibitzFinished;
TEvent<const std::string&, bool, Ref<TStream>&> EvFileOpenEvent;
TEvent<std::string&, TTimeStamp&> EvFileAgeEvent;

}  // namespace tavrin
