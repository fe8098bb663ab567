#pragma once

#include <string_view>

#include "base/Interfaces.h"
#include "base/NotifierList.h"

inline namespace dravel {
struct IOTACreator;
}

namespace tavrin {

class TDocModule;
struct IDocModuleFactory;

/// Makes the project group, project or module that a plug-in's creator describes. What the creator leaves out comes
/// from the personality's own creator of that type. Null when the user declines.
TDocModule* CreateModuleFor(const Ref<IOTACreator>& creator);

/// The factories of modules that plug-ins add, which the module services keep and offer through
/// `Service<IDocModuleFactoryManager>()` from start-up. Indexes stay valid; a removed one is ignored.
struct IDocModuleFactoryManager : virtual IInterface {
    virtual int RegisterDocModuleFactory(Ref<IDocModuleFactory> factory) = 0;
    virtual void UnregisterDocModuleFactory(int index) = 0;
    /// They are asked in order before a plain source module is made.
    virtual const TNotifierList<IDocModuleFactory>& DocModuleFactories() const = 0;
};

/// An empty, unnamed file, shown. The extension may lack its dot, or be empty.
TDocModule* NewTextFile(std::string_view extension, bool includeInProject);

}  // namespace tavrin
