#pragma once

#include "tavrin/build/events/BuildEventIntf.h"

namespace tavrin {

struct ICustomProject;

/// Changes the event if the user accepts, and answers whether they did.
bool EditBuildEvent(TCustomBuildEvent& event, TBuildEventType type, ICustomProject* project);

}  // namespace tavrin
