#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/Packages.h"
#include "base/Threads.h"

#include "tavrin/services/packages/PackageList.h"
#include "tavrin/services/packages/PakMgr.h"

/// The packages that make up the IDE and extend it, which are loaded at start-up.
namespace tavrin {

inline constexpr char KnownIDEPackagesKey[] = "Known IDE Packages";
inline constexpr char DisabledIDEPackagesKey[] = "Disabled IDE Packages";
/// Known IDE packages that only offer services: they load when a caller of those first asks for them, through
/// LoadIDEPackagesWhenNeeded, and a start that needs none of them maps none.
inline constexpr char IDEPackagesLoadedWhenNeededKey[] = "IDE Packages Loaded When Needed";

/// Loading it also runs the IDERegister routines of its units, from the last to the first.
class TIDEPackage : public TDesignPackage {
public:
    using TDesignPackage::TDesignPackage;
    void Load() override;

protected:
    Ref<TDesignPackage> CreateCustomPackage(std::string_view name, std::string_view searchPath) override;
};

/// Skips the packages that the user has disabled, and offers to disable one that fails.
class TIDEPackageList : public TOptionsPackageList {
public:
    /// Reads the known and the disabled packages from AppIniFile.
    TIDEPackageList();

    bool IsDisabled(int index) const override;
    bool LoadsWhenNeeded(int index) const override;
    void HandleError(const std::exception& error, int index) override;

private:
    TDisabledPackages FDisabled;
    TOptionsPackageList FWhenNeeded;
};

/// Tells why a package failed to load and asks whether to load it again the next time; false only for No. With
/// nobody to answer the box (a test, or no screen) the failure is reported as an error and the package stays to be
/// loaded the next time, as it is for a user who lets the question be.
bool AskToLoadAgain(std::string_view failure, std::string_view question, bool asError, int helpContext);

Ref<TDesignPackage> LoadIDEPackage(std::string_view fileName);
/// A failure goes to the list's HandleError, and the others still load. With a filter, a package that is listed for
/// certain personalities is loaded only if the filter names one of them. Those that the list loads when needed wait
/// for LoadIDEPackagesWhenNeeded.
void LoadIDEPackages(TOptionsPackageList& list, const std::optional<TStrings>& filter);
/// Loads the IDE packages that still wait; on another thread than the main one it does nothing. Whoever asks for a
/// service that such a package offers calls this first: the inspector package's, the debugger engine's inspections
/// and the call stack's locals.
void LoadIDEPackagesWhenNeeded();
/// Lets go of the packages that still wait, as the IDE ends.
void ForgetIDEPackagesWhenNeeded();
/// The personalities after the switch -P.
std::optional<TStrings> GetPackageFilter();

/// Maps the IDE packages that the last start loaded from this installation's bin/, on a kept worker, while the
/// process starts its application and its core: the start's loads then find them mapped and only start their units.
/// Needs nothing of the core's units, so that it can run first. Null when the last start left no list.
std::unique_ptr<TKeptJob> MapStartPackagesAhead();
/// Keeps, for the next start, the packages that were loaded since `before` was taken, in the order they loaded.
void NoteStartPackages(const std::vector<TLibraryModule*>& before);

}  // namespace tavrin
