#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TSourceModule;
struct IFileAge;
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

/// Another handler of the same module that has its own save filter or must see a new file name first.
struct IOverrideInternalModuleInfo : virtual IInterface {
    virtual std::string GetSaveFilter() = 0;
    virtual void PreRename(std::string_view newFileName) = 0;
};

/// Another handler of the same module that corrects a unit name derived from a new file name.
struct ICorrectModuleName : virtual IInterface {
    virtual void CorrectModuleName(std::string& moduleName) = 0;
};

/// Told that one of the module's files is about to be renamed.
struct IInternalModuleDesigner : virtual IInterface {
    virtual void BeginRename() = 0;
};

/// The rename of a unit's files as its handler takes part in it: the unit's header follows the new file name, the
/// sources of a form viewed as text take the new base name, and the form file moves beside the unit. A rename is
/// Begin, then Finish or Cancel; Cancel puts the header and the text view's sources back as they were.
class TUnitRename {
public:
    /// What it takes of its handler. The references outlive it.
    struct THost {
        const TWeak<TSourceModule>& Module;
        /// The unit's sources while its form is viewed as text; empty otherwise.
        std::vector<Ref<IFileAge>>& SwapSources;
        /// The name of the form viewed as text.
        const std::string& TextFormName;
        const Ref<IModuleUpdater>& Updater;
        const Ref<IRoot>& Root;
        /// The unit's name as its source declares it; empty for a source that declares none.
        std::function<std::string()> ModuleName;
    };

    explicit TUnitRename(THost host) : FHost(std::move(host)) {}

    /// Throws EModuleError while the form is viewed as text and the name changes, or for a unit name that is no
    /// identifier.
    void Begin(std::string_view newFileName);
    /// The form's file takes the unit's new base name, to be moved by MoveFormFile.
    void Finish(std::string_view newFileName);
    /// fileName is the name the rename would have given.
    void Cancel(std::string_view fileName);
    /// Moves the form's file where Finish named it, into newName's folder.
    void MoveFormFile(std::string_view newName);

private:
    void RenameSourceModules(std::string_view oldBase, std::string_view newBase);

    THost FHost;
    std::string FOldFormFileName;
    /// The base name of the text view's sources before the rename.
    std::string FOldBaseName;
    /// The unit name that a rename began with, to put back if the rename fails.
    std::string FOldModuleName;
};

}  // namespace pellam
