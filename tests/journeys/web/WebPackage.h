#pragma once

#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Settings.h"

/// The web design package among the user's installed design packages, as Component > Install Packages leaves it.
inline void InstallWebDesignPackage(TRegistryIniFile& settings) {
    settings.WriteString("Known Packages", JoinPath(InstallDirectory(), "bin/Quenmar.qpl"),
                         "Lintera Pagewell web design package");
}
