#pragma once

#include <functional>
#include <string>

namespace designer {
class TDesignEnvironment;
}

namespace pellam {

/// The design library of the form designer, which loads the form designer when it has not loaded yet; null when
/// there is none.
designer::TDesignEnvironment* FormDesignEnvironment();
/// The same without loading it: null until a form was designed or a design package's code was asked for.
designer::TDesignEnvironment* LoadedFormDesignEnvironment();

/// Where the design libraries are kept between sessions, with their descriptions and the name of a component's call
/// that did not return when the session before was ended.
std::string DesignCacheDirectory();
/// Whether a design library kept from before has its classes described on the disk, which the environment's
/// `KnownClass` answers from before any library is in use; without one it answers nothing, and the form designer's
/// library need not be mapped to learn that. Reads only the folder's names.
bool KeptDesignLibraryDescribed();

/// Runs `then`, a step that makes or opens a form, once the form designer's library is mapped off the main thread,
/// loading the designer first: the window goes on while the library is read (`tavrin::WhenFormDesignerMapped`, whose
/// waiter this takes). A designer that cannot be loaded is told once, and `then` runs all the same: no designer is
/// left then, so a new form is written to its file beside its unit and a unit opens without its form.
void LoadFormDesignerThen(std::function<void()> then, const void* waiter = nullptr);

}  // namespace pellam
