#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/Text.h"
#include "tavrin/services/packages/PakMgr.h"

/// What the package cache and its stand-ins need of the IDE's design packages (`TIDEDesignPackage`,
/// DesignPackages.h), which sit above them: the side of a package that its record in the cache reads, the count of
/// completed loads, and the names of the units' registration routines. Main thread only.
namespace pellam {

class TProfileData;

/// A class of that name is registered already.
struct EFilerError : Exception {
    using Exception::Exception;
};

/// A design package of the IDE, as its record in the package cache sees it.
class TProfiledPackage : public tavrin::TDesignPackage {
public:
    using tavrin::TDesignPackage::TDesignPackage;

    /// Written in Pascal and linked into the design library, never loaded into the IDE.
    virtual bool IsPascal() const = 0;
    /// The units of a Pascal package, which the design library holds while it is installed.
    virtual const TStrings& PascalUnits() const = 0;
    /// Null when the package cache is off.
    virtual TProfileData* Profile() const = 0;
    /// Loads it and calls `then`, in a later turn where its library is mapped aside first; what fails there is shown.
    /// One that does not load, as it failed before and is as it was then, fails with a message and calls nothing.
    virtual void LoadThen(std::function<void()> then) = 0;
};

/// "Vendor.grids": the unit's name as registration messages spell it, in lower case but its first letter.
std::string CapitalizedUnitName(std::string_view unitName);
/// "@Unit@Register$qqrv", the capitalized unit name with "." as "_": the key under which a package's export table
/// holds a unit's registration routine, in a package loaded here as in the design library.
std::string RegistrationSymbol(std::string_view unitName);

/// Completed loads; the package cache saves once per change of it.
int PackageLoadCount();
void IncrementPackageLoadCount();

}  // namespace pellam
