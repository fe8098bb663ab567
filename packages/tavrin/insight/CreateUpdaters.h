#pragma once

#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

struct IClassCompleter;
struct IClassUpdater;
struct IExplorerController;
struct IFormUpdater;
struct IModule;
struct IModuleUpdater;
struct IProject;
struct IProjectCreator;
struct IProjectOptions;
struct IProjectUpdater;
struct IUpdater;

/// A personality's factory of updaters. It overrides what it supports; the rest answers nothing.
struct ICreateUpdaters : virtual IInterface {
    virtual bool CanHandleFile(std::string_view /*fileName*/) { return false; }

    virtual Ref<IModuleUpdater> CreateModuleUpdater(const Ref<IModule>&) { return {}; }
    virtual Ref<IClassUpdater> CreateClassUpdater(const Ref<IModule>&) { return {}; }
    virtual Ref<IFormUpdater> CreateFormUpdater(const Ref<IModule>&, std::string_view /*formName*/) { return {}; }
    virtual Ref<IUpdater> CreateCoClassUpdater(const Ref<IModule>&, const TStrings& /*classes*/) { return {}; }
    virtual Ref<IClassCompleter> CreateClassCompleter(const Ref<IModule>&) { return {}; }
    virtual Ref<IProjectUpdater> CreateProjectUpdater(const Ref<IProject>&) { return {}; }
    /// The creator is empty for a project that exists already.
    virtual Ref<IProjectOptions> CreateProjectOptions(const Ref<IProject>&, std::string_view /*fileName*/,
                                                      const Ref<IProjectCreator>&) {
        return {};
    }
    virtual Ref<IUpdater> CreateOptionsUpdater(const Ref<IProject>&) { return {}; }
    virtual Ref<IExplorerController> GetExplorerController() { return {}; }
};

void RegisterCreateUpdaters(Ref<ICreateUpdaters> factory);
void UnRegisterCreateUpdaters(const Ref<ICreateUpdaters>& factory);
/// The factory registered last that handles the file. Without one, a factory whose module updater changes nothing.
Ref<ICreateUpdaters> FindCreateUpdaters(std::string_view fileName);

void DoneCreateUpdaters();

}  // namespace tavrin
