#pragma once

#include "base/DateTime.h"
#include "base/Event.h"

inline namespace tessel {
class TStream;
}

namespace tavrin {

struct ICustomProject;

/// A kibitz compile is one that code insight runs for itself.
enum class TCompileType { Normal, Kibitz };

/// Sent by a personality before it compiles a project. A handler sets the flag to prevent that.
extern TEvent<const Ref<ICustomProject>&, TCompileType, bool&> EvBeforeCompile;
/// Sent after each project of a build, with whether it was built.
extern TEvent<const Ref<ICustomProject>&, bool> EvAfterCompile;
/// The personalities send these two: the compiler's caches were emptied, and a kibitz compile has ended.
extern TEvent<> EvCacheCleared, EvKibitzFinished;

// These ask, on the main thread, for files that exist only inside the IDE. A handler that finds the answer given
// already leaves it alone.
extern TEvent<const std::string& /*fileName*/, bool /*needBOM*/, Ref<TStream>&> EvFileOpenEvent;
/// The age starts as NoTime. A handler may also name another file to take it from.
extern TEvent<std::string& /*fileName*/, TTimeStamp&> EvFileAgeEvent;

}  // namespace tavrin
