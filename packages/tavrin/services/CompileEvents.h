#pragma once

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/Interfaces.h"

inline namespace tessel {
class TStream;
}

namespace tavrin {

struct ICustomProject;

/// A kibitz compile is one that code insight runs for itself.
enum class TCompileType { Normal, Kibitz };

/// What the personalities tell of their compiles, and ask of the IDE for them, offered as `Service<ICompileEvents>()`
/// from the services' start to their end; before and after it nobody hears them.
struct ICompileEvents : virtual IInterface {
    /// Sent by a personality before it compiles a project. A handler sets the flag to prevent that.
    TEvent<const Ref<ICustomProject>&, TCompileType, bool&> EvBeforeCompile;
    /// The personalities send these two: the compiler's caches were emptied, and a kibitz compile has ended.
    TEvent<> EvCacheCleared, EvKibitzFinished;

    // These ask, on the main thread, for files that exist only inside the IDE. A handler that finds the answer given
    // already leaves it alone.
    TEvent<const std::string& /*fileName*/, bool /*needBOM*/, Ref<TStream>&> EvFileOpenEvent;
    /// The age starts as NoTime. A handler may also name another file to take it from.
    TEvent<std::string& /*fileName*/, TTimeStamp&> EvFileAgeEvent;

    /// Sent after each project of a build, and after each kibitz compile, with whether it was built.
    TEvent<const Ref<ICustomProject>&, bool> EvAfterCompile;
};

/// Offers ICompileEvents.
void InitCompileEvents();
void DoneCompileEvents();

}  // namespace tavrin
