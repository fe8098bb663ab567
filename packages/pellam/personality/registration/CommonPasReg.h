#pragma once

#include "pellam/Pellam.h"

/// How a package installs a Pascal personality.
namespace pellam {

/// Calls are counted. The first sets up what all Pascal personalities share, and each new name gets its traits.
void CommonRegister(std::string_view personality);
void CommonUnregister(std::string_view personality);

/// Undoes what a registration that was never matched left behind.
void DoneCommonPasReg();

}  // namespace pellam
