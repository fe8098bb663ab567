#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Interfaces.h"

namespace tavrin {

/// What a language changes in the source of the top view for code insight and the code templates, answered as
/// `Service<IScopeEditing>()` by the personality that offers it while it is registered; none while no language does.
struct IScopeEditing : virtual IInterface {
    /// Declares a local variable of the routine around an offset of the top view's buffer: the name, then the type.
    virtual void DeclareVariable(int64_t offset, const std::string& name, const std::string& typeName) = 0;
    /// Adds a unit to the uses clause of the source of the top view.
    virtual void ImportScope(std::string_view unitName) = 0;
};

}  // namespace tavrin
