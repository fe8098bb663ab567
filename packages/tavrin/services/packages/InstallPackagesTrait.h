#pragma once

#include "base/Interfaces.h"

namespace tavrin {

/// The trait of a personality that lets the user choose the design packages of the IDE.
struct IInstallPackagesTrait : virtual IInterface {
    virtual void InstallPackages() = 0;
};

}  // namespace tavrin
