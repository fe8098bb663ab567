#pragma once

#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/Interfaces.h"

namespace tavrin {

enum class TCompilerEnvOption {
    LibraryPath,
    PackageOutputDir,
    PackageImportDir,
    Namespaces,
    DebugUnitPath,
    BrowsingPath
};

/// The settings of a personality's compiler that hold for all projects. An empty platform means none in particular.
struct ICompilerEnvOptionsTrait : virtual IInterface {
    virtual std::string GetValue(TCompilerEnvOption option, std::string_view platform) = 0;
    virtual void SetValue(TCompilerEnvOption option, std::string_view platform, std::string_view value) = 0;
    virtual TEvent<>& ChangedEvent() = 0;
};

/// Those of the personality, or of the current one; nothing when it has none.
Ref<ICompilerEnvOptionsTrait> GetCompilerEnvOptions(std::string_view personality = {});

}  // namespace tavrin
