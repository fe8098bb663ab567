#pragma once

#include "base/Event.h"
#include "base/Interfaces.h"
#include "plugin-api/Services.h"
#include "tavrin/build/CompIntf.h"

namespace tavrin {

/// What the builds tell of themselves, offered as `Service<IBuilderEvents>()` from the build's start to its end;
/// before and after it nobody hears them. All are sent on the main thread, through `SendServiceEvent`.
struct IBuilderEvents : virtual IInterface {
    /// Every build of the IDE: just before its PreBuild, and right after its PostBuild.
    TEvent<> EvBuilderStartedEvent;
    TEvent<TCompileResult> EvBuilderFinishedEvent;

    /// A build of the projects of a group, or of some of them, and each project in it.
    TEvent<const TBuildControl&> EvProjectGroupCompileStarted;
    TEvent<TProjectBuildInfo&, const TBuildControl&> EvProjectCompileStarted, EvProjectCompileFinished;
    TEvent<TCompileResult, const TBuildControl&> EvProjectGroupCompileFinished;
};

/// Offers IBuilderEvents.
void InitBuilderEvents();
void DoneBuilderEvents();

}  // namespace tavrin
