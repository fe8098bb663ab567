#pragma once

#include "pellam/personality/options/ProjOptsManager.h"
#include "tavrin/insight/CreateUpdaters.h"

namespace pellam {

class TPascalPackageCodeManager;
class TProjectOptions;

using TProjectOptionsClass = std::function<Ref<TProjectOptions>(Owned<TProjOptsManager> manager, bool newProject)>;

/// Offered by a project that chooses the classes of its options itself. An empty answer leaves the usual one.
struct IGetProjectOptionsClass : virtual IInterface {
    virtual TProjectOptionsClass GetProjectOptionsClass() = 0;
    virtual TProjOptsManagerClass GetOptionsManagerClass(bool isPackage) = 0;
};

/// The trait of a personality that has a code manager of its own for packages.
struct IPackageStateCreatorTrait : virtual IInterface {
    virtual Ref<TPascalPackageCodeManager> CreatePackageCodeManager(const Ref<IModule>& project) = 0;
};

/// Makes the objects that edit Pascal sources, and the options of Pascal projects.
class TPascalUpdaters : public ICreateUpdaters {
public:
    bool CanHandleFile(std::string_view fileName) override;
    Ref<IModuleUpdater> CreateModuleUpdater(const Ref<IModule>& module) override;
    /// Class completion of the unit's current text.
    Ref<IClassCompleter> CreateClassCompleter(const Ref<IModule>& module) override;
    Ref<IFormUpdater> CreateFormUpdater(const Ref<IModule>& module, std::string_view formName) override;
    Ref<IProjectUpdater> CreateProjectUpdater(const Ref<IProject>& project) override;
    Ref<IProjectOptions> CreateProjectOptions(const Ref<IProject>& project, std::string_view fileName,
                                              const Ref<IProjectCreator>& creator) override;
    /// The module explorer of Pascal units, which also answers for the class structure view.
    Ref<IExplorerController> GetExplorerController() override;
};

/// One factory is registered at a time. It gives way only to one of its own class or of a class derived from that.
void RegisterPascalUpdaters(TInterfaceId factoryClass, Ref<TPascalUpdaters> factory);
template <std::derived_from<TPascalUpdaters> T>
void RegisterPascalUpdaters() {
    RegisterPascalUpdaters(TInterfaceId::Of<T>(), New<T>());
}
/// Does nothing unless it is the registered class.
void UnRegisterPascalUpdaters(TInterfaceId factoryClass);

/// A personality's first registration stays.
void RegisterProjectOptionsClass(std::string_view personality, TProjOptsManagerClass managerClass);
void RegisterPackageOptionsClass(std::string_view personality, TProjOptsManagerClass managerClass);
void UnregisterProjectOptionsClass(std::string_view personality);
void UnregisterPackageOptionsClass(std::string_view personality);

}  // namespace pellam
