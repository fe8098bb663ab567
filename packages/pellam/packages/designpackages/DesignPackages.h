#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "base/Event.h"
#include "pellam/packages/designpackages/LibraryEditors.h"
#include "pellam/packages/designpackages/PackageCache.h"
#include "pellam/packages/designpackages/ProfiledPackage.h"
#include "tavrin/services/packages/PakMgr.h"

/// The Pascal personality's design-time packages: loading one runs the registration routines of its units, which put
/// their components on the palette; with the package cache on, what they registered is kept, so that the next start
/// shows the components without loading the library. Main thread only.
namespace pellam {

/// A design-time package (".qpl") of the IDE: written in C++ and loaded into the IDE, or written in Pascal and
/// linked into the design library.
class TIDEDesignPackage : public TProfiledPackage {
public:
    TIDEDesignPackage(std::string_view fileName, tavrin::TDesignPackages& list);
    ~TIDEDesignPackage() override;

    /// Loads the library and registers what its units register; a Pascal package's units join the design library,
    /// which is rebuilt in the background. Throws EPackageError for a package that is not for design time or was
    /// made by another product, and EPackageRegistrationException for a failing unit.
    void Load() override;
    /// Registers from the cache, when it can, without loading the library; else loads it.
    void DelayLoad() override;
    /// Its library failed to load, and its file is as it was then: a load leaves it as it is, without a message.
    bool FailedAsItStands() const;
    /// Installed again, it is tried again.
    void ForgetFailure() { FFailedAge.reset(); }
    bool IsPascal() const override { return FPascal; }
    const TStrings& PascalUnits() const override { return FPascalUnits; }
    /// What its units registered in the design library that was loaded beside their components: the designer's
    /// local menu offers the commands of their component and selection editors, the inspector uses their property
    /// editors, the gallery offers their wizards, all of which run there. Those of the library before go.
    void RegisterLibraryEditors(const TLibraryRegistrations& registrations);
    TProfileData* Profile() const override { return FProfileData.get(); }
    void LoadThen(std::function<void()> then) override;
    void MapAhead() override;
    void LoadRequiredDesignPackages();

protected:
    Ref<tavrin::TDesignPackage> CreateCustomPackage(std::string_view fileName, std::string_view searchPath) override;
    void ClearModules() override;
    void FreeGroup() override;

private:
    void CheckInstallable(const tavrin::TPackageInfo& info) const;
    /// Loads the library and runs its registration routines.
    void LoadLibrary();
    /// Built by the IDE from Pascal sources, as its file says before anything of it is installed.
    bool IsPascalFile() const;
    /// Drops what its registration routines registered with the designer's registries.
    void UnregisterDesignItems();
    /// Takes off the palette what it registered from the cache.
    void UnregisterComponentCache();
    void JoinDesignLibrary();

    std::unique_ptr<TProfileData> FProfileData;
    /// The identifiers of the wizards that the design library in use registered for it.
    TStrings FLibraryWizards;
    /// Written in Pascal: its units are in the design library while it is installed.
    bool FPascal = false;
    TStrings FPascalUnits;
    /// The age of its file when its library last failed to load.
    std::optional<TTimeStamp> FFailedAge;
    /// Its library is loading: the registration routines that follow put back what clearing it took away.
    bool FLoading = false;
};

/// The package of the file, loaded or registered from the cache as need be.
Ref<tavrin::TDesignPackage> LoadDesignPackage(std::string_view fileName);

/// What a unit's registration routine calls. Outside a package's load nothing reaches the palette.
void RegisterComponents(std::string_view page, const std::vector<TComponentClassRef>& classes);
/// Components that are placed by name only, never from the palette.
void RegisterNoIcon(const std::vector<TComponentClassRef>& classes);

/// Maps the library of the design package on a worker thread, as its load would, and then calls `then` on the main
/// thread: a package that loads in a turn of its own has its turn begin there, so that the turn only runs its units
/// and registration routines, and the window is served meanwhile. For a Pascal package, which has no code of its own
/// here, and one that is mapped already or cannot be read, nothing is mapped; a load that comes first maps the
/// library itself. Before any design library is in use, the classes of a library kept from before that the load's
/// profile may ask about are read there too. A package that the cache does not know, whose profile may ask the form
/// designer of the classes it names (a design library kept from before is described), has `then` wait for the form
/// designer's library to be mapped as well.
void MapDesignPackageAside(const std::string& fileName, std::function<void()> then);
/// Whether loading the design package now would have the main thread map its library: it is not mapped yet, nor
/// mapped ahead, and its load needs its code, which one that the cache answers for does not until a form is designed.
bool LoadMapsOnTheMainThread(const std::string& fileName);

/// Installs and removes the side of the design registries that puts components on the palette and records what a
/// loading package registers.
void InitDesignPackages();
void DoneDesignPackages();
/// Loads the design packages written in C++ that were registered from the cache: the first form that is designed
/// needs their editors. While the design library is still to load, the form waits for it anyway: they load one in
/// each turn of the event loop, and the library after them.
void LoadPendingDesignPackages();

}  // namespace pellam
