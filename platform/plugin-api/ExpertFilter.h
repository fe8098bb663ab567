#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace dravel {

/// Fills in template files. "${Name}" stands for a property, whose name ignores case. All else stays as it is: a name
/// that no property has, and whatever a value holds.
struct IExpertFilter : virtual IInterface {
    virtual void SetProperty(std::string_view name, std::string_view value) = 0;
    /// Forgets the properties.
    virtual void Reset() = 0;
    /// Throws when the file cannot be read.
    virtual std::string Transform(std::string_view fileName) = 0;
};

Ref<IExpertFilter> CreateExpertFilter();

}  // namespace dravel
