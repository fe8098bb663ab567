#pragma once

#include <string_view>

#include "base/Interfaces.h"
#include "pellam/Pellam.h"

namespace tavrin {
struct IFileAge;
}  // namespace tavrin

/// What the compiler and the palette ask of a Pascal unit's module, without knowing its handler. This header needs no
/// Qt.
namespace pellam {

/// The in-memory source of a unit whose form is viewed as text, for the compiler to read.
struct IGetStreamedSource : virtual IInterface {
    /// Empty when the file is not one of those kept.
    virtual Ref<IFileAge> GetStreamedSource(std::string_view fileName) = 0;
};

/// Marks a module whose uses clause names packages that the project is to link.
struct IModulePackageConsumer : virtual IInterface {
    virtual bool GetPackageConsumer() = 0;
};

}  // namespace pellam
