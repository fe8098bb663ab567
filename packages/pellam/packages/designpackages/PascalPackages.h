#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "compiler/DesignLibrary.h"
#include "pellam/packages/designpackages/PascalPackageFiles.h"
#include "pellam/packages/palette/CompPalMgr.h"

inline namespace dravel {
struct IDesignClasses;
}
namespace designer {
class TDesignEnvironment;
}

/// Design packages written in Pascal. Their code never runs in the IDE's own process: the units of every installed
/// one are linked into the design library, whose start registers their components on the palette. Main thread only.
namespace pellam {

/// The units of the installed Pascal packages, in the order of the known packages, each unit once. Until the
/// project's packages have been loaded, those are the known ones that are not disabled; from then on, those that
/// are installed now. A package that cannot be read is left out: loading it tells the user why.
std::vector<ormic::TDesignUnit> InstalledPascalUnits();
/// The project's packages are loaded: the design library follows what is installed, not what is known.
void ProjectPackagesLoaded();

/// Has the design library rebuilt, in the background, when the installed Pascal packages changed what goes into
/// it, or with `rebuilt` when one of them was built anew; the open forms move to the new library when it is loaded.
/// Inside a `TDesignLibraryUpdate` it waits for the outermost one to end.
void UpdateDesignLibrary(bool rebuilt = false);

/// Brackets several installs and releases, so that the design library is rebuilt once, for what they leave.
class TDesignLibraryUpdate {
public:
    TDesignLibraryUpdate();
    ~TDesignLibraryUpdate();
    TDesignLibraryUpdate(const TDesignLibraryUpdate&) = delete;
    TDesignLibraryUpdate& operator=(const TDesignLibraryUpdate&) = delete;
};

/// Brackets package loads that go on over several turns of the event loop: the design library is rebuilt once, for
/// what they leave, and no library is loaded or built before they end, so that a form opened meanwhile waits for
/// their components rather than opening without them. Its end is the last turn's.
class TDesignLibraryHold {
public:
    TDesignLibraryHold();
    ~TDesignLibraryHold();
    TDesignLibraryHold(const TDesignLibraryHold&) = delete;
    TDesignLibraryHold& operator=(const TDesignLibraryHold&) = delete;

private:
    std::optional<TDesignLibraryUpdate> FUpdate;
};
/// The form designer's environment, just installed, waits as well while a hold lasts.
void HoldNewDesignEnvironment(designer::TDesignEnvironment& environment);

/// The installed Pascal package whose units declare the class, as the palette names its components; none for
/// Tessel's own classes.
TComponentPaletteManager::TClassPackage PascalPackageOfClass(const TClassDescription& componentClass);
/// The design library in use registered the components of the installed Pascal packages: the package cache keeps
/// them, with their icons, so that the next start shows them before the library loads. `registrations` is the
/// library's document of its packages' export tables: what each unit registered, by its registration symbol, and
/// the exception of each that raised; `classes` are the library's.
void RecordPascalPackages(std::string_view registrations, IDesignClasses* classes);

/// The palette learns which package each class of the design library belongs to, and the cache is written each
/// time a library is loaded.
void InitPascalPackages();
void DonePascalPackages();

}  // namespace pellam
