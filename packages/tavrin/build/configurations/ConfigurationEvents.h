#pragma once

#include <string_view>

#include "base/Event.h"
#include "base/Interfaces.h"

inline namespace dravel {
struct IOTAProject;
}

namespace tavrin {

struct ICustomProject;
struct IOTAProjectOption;

/// What the projects' configurations tell of themselves, offered as `Service<IConfigurationEvents>()` from the
/// build's start to its end; before and after it nobody hears them. Sent on the main thread.
struct IConfigurationEvents : virtual IInterface {
    /// A project has another active configuration: the old name and the new.
    TEvent<const Ref<IOTAProject>&, std::string_view, std::string_view> EvActiveConfigurationChanged;
    /// A project has another active platform.
    TEvent<const Ref<ICustomProject>&, std::string_view> PlatformChangedEvent;
    /// An option's value changed in a configuration of the project, or with no project in an option set.
    TEvent<const Ref<IOTAProjectOption>&, const Ref<IOTAProject>&> EvOptionValueChange;
};

/// Offers IConfigurationEvents.
void InitConfigurationEvents();
void DoneConfigurationEvents();

}  // namespace tavrin
