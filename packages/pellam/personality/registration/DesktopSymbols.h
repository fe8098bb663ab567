#pragma once

#include "pellam/Pellam.h"

inline namespace tessel {
class TCustomIniFile;
}

/// Keeps what the compiler knows of each compiled project in a ".ssm" file, which the project's desktop names.
namespace pellam {

void SaveDesktopSymbols(TCustomIniFile& desktop, bool isProject);
void LoadDesktopSymbols(const TCustomIniFile& desktop);

}  // namespace pellam
