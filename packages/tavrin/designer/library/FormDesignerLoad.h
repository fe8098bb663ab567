#pragma once

#include <functional>

#include "base/Event.h"

namespace designer {
class IFormDesignerLibrary;
}

namespace tavrin {

/// The form designer's library, loaded by the first call through the package loader. The IDE links none of it, so
/// that a start that designs nothing maps none of it; throws EPackageError when it cannot be loaded.
designer::IFormDesignerLibrary& FormDesigner();
/// Null until it has loaded.
designer::IFormDesignerLibrary* LoadedFormDesigner();

/// Hands the library to `use` once it has loaded: at once when it has, else when it loads. What registers with the
/// designer at start-up goes through here, so that it costs nothing until a form is designed. Answers the id that
/// ForgetFormDesignerUse takes, 0 when `use` ran at once.
TEventBase::THandlerId WhenFormDesignerLoads(std::function<void(designer::IFormDesignerLibrary&)> use);
/// A use that has not run yet runs no more.
void ForgetFormDesignerUse(TEventBase::THandlerId id);

}  // namespace tavrin
