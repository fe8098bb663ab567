#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/insight/CodeSymbols.h"

namespace ormic::insight {

/// Finds the declarations of units that exist only compiled (the compiler's own units, those of required packages).
/// Implementations read each unit file once and cache it; `Find` may be called from any thread.
class ICompiledUnitSource {
public:
    virtual ~ICompiledUnitSource() = default;
    /// The unit of that name (compared as Pascal does) in the first folder of `searchPath` that has it, then in the
    /// compiler's own unit folders; null when there is none or it cannot be read. The model is `Link`ed.
    virtual std::shared_ptr<const TCodeUnit> Find(std::string_view unitName,
                                                  const std::vector<std::string>& searchPath) = 0;
};

/// The provider that code insight uses unless it is given another; null until one is registered at start-up.
std::shared_ptr<ICompiledUnitSource> DefaultCompiledUnitSource();
/// Registers it (null unregisters). Any thread.
void SetDefaultCompiledUnitSource(std::shared_ptr<ICompiledUnitSource> source);

}  // namespace ormic::insight
