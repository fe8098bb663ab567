#pragma once

#include "pellam/Pellam.h"

namespace designer {
class TDesignEnvironment;
}

/// How a package installs a Pascal personality.
namespace pellam {

/// Calls are counted. The first sets up what all Pascal personalities share, and each new name gets its traits.
void CommonRegister(std::string_view personality);
void CommonUnregister(std::string_view personality);

/// Undoes what a registration that was never matched left behind.
void DoneCommonPasReg();

/// The design library of the form designer, which loads the form designer when it has not loaded yet; null when
/// there is none.
designer::TDesignEnvironment* FormDesignEnvironment();
/// The same without loading it: null until a form was designed or a design package's code was asked for.
designer::TDesignEnvironment* LoadedFormDesignEnvironment();

}  // namespace pellam
