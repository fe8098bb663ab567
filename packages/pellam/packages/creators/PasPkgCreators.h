#pragma once

#include "pellam/packages/creators/PasCrtrs.h"
#include "tavrin/services/modules/Creators.h"

namespace tavrin {
class TPackage;
}  // namespace tavrin

namespace pellam {

/// A project creator that answers it is handed to the options of the new project as they are made. One marker for
/// the whole IDE: the options look for this very interface.
using tavrin::IOptionsInitializer;

/// Writes the source (".spk") of a package of which only the compiled library is at hand, so that building it
/// makes the same package: its description, flags, the packages it requires that the IDE knows, and its units, with
/// the path of each source that is found.
class TPascalPackageSourceCreator : public TPascalLibraryCreator, public virtual IOptionsInitializer {
public:
    /// The package is not owned and must outlive the creator. Throws EModuleError for a package whose name is no
    /// identifier.
    static Ref<TPascalPackageSourceCreator> CreateFromPackage(const tavrin::TPackage& package);

    explicit TPascalPackageSourceCreator(const tavrin::TPackage& package);

    /// Throws EModuleError for a description or a path that holds a line break, which no directive can carry.
    Ref<IFile> GetSource() override;

private:
    TStrings RequiredPackages() const;
    TStrings ContainedUnits() const;
    std::string UnitSearchPath() const;
    bool Filtered(std::string_view name) const;

    const tavrin::TPackage& FInfo;
};

}  // namespace pellam
