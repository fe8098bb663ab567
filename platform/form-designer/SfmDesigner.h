#pragma once

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "base/DesignUnit.h"
#include "plugin-api/DesignIntf.h"

namespace designer {

struct TDesignLibraryMaker;

class TDesignEnvironment;

/// The designer of ".sfm" forms: roots made in the design library, from a creator or from their form file.
class TSfmDesigner : public IComponentDesigner {
public:
    /// The roots open now follow the environment's library: they hear when a build begins and when the library is
    /// replaced, in the order they were opened, and the library reads the frames that forms place inline from them.
    explicit TSfmDesigner(TDesignEnvironment& environment);

    std::string GetFormExtension() override { return "sfm"; }
    Ref<IRoot> CreateRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                          const Ref<IOTACreator>& creator) override;
    Ref<IRoot> LoadRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                        std::string_view fileSystemId) override;

private:
    TDesignEnvironment& FEnvironment;
};

/// The designers by form extension, and the one designer in front.
class TComponentDesigners : public IComponentDesigners {
public:
    explicit TComponentDesigners(TDesignEnvironment& environment) : FEnvironment(environment) {}

    void Register(const Ref<IComponentDesigner>& designer) override;
    void Unregister(const Ref<IComponentDesigner>& designer) override;
    Ref<IComponentDesigner> Find(std::string_view extension) override;
    TStrings GetExtensions() override;
    Ref<IDesignClasses> GetClasses() override;
    Ref<IDesigner> GetActiveDesigner() override { return FActive.Lock(); }
    void SetActiveDesigner(const Ref<IDesigner>& designer) override;
    void Deactivate() override { SetActiveDesigner(nullptr); }

private:
    TDesignEnvironment& FEnvironment;
    std::vector<Ref<IComponentDesigner>> FDesigners;
    TWeak<IDesigner> FActive;
};

/// Installs the form designer: the designers with the ".sfm" one, over a design library of these design package
/// units, kept in cacheDirectory between sessions and loaded or built in the background from now on, by the maker
/// (`DesignEnvironment.h`). The personality calls it at start-up, and UninstallFormDesigner at shut-down.
void InstallFormDesigner(std::string cacheDirectory, std::vector<TDesignUnit> units, TDesignLibraryMaker maker);
/// Closes the open roots and waits for a build under way.
void UninstallFormDesigner();
/// The design library of the installed form designer, or null.
TDesignEnvironment* InstalledDesignEnvironment();
/// Tells the user, once the main window shows, which component's code did not return when the session before was
/// ended, if one did not. The watchdog that InstallFormDesigner starts keeps that name beside the design cache.
void TellStalledDesignCall();
/// Runs before a form is made or read in the designer: the personality loads there the design packages that were
/// registered from their cache, whose editors the form needs. Empty for none.
void SetBeforeDesign(std::function<void()> hook);

}  // namespace designer
