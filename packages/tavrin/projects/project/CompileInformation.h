#pragma once

#include <array>
#include <optional>

#include "base/DateTime.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/Messages.h"

namespace tavrin {

/// What a compile made, as it was when the compile ended. Sizes are in bytes.
struct TCompilationInformation {
    std::string ProjectName, ExecName;
    TTimeStamp BuildTime = NoTime;
    int64_t CodeSize = 0, DataSize = 0, StackSize = 0, MaxStackSize = 0;
    int TotalLines = 0;
    /// By TOTAMessageKind.
    std::array<int, static_cast<size_t>(TOTAMessageKind::Info) + 1> ErrorCounts{};
    /// The file names of the packages that the output uses; nothing when the compiler cannot tell.
    std::optional<TStrings> UsedPackages;
};

struct IProjectCompileInformation : virtual IInterface {
    virtual void UpdateCompileInfo() = 0;
    /// Nothing before the first update.
    virtual std::optional<TCompilationInformation> GetCompileInfo() = 0;
};

}  // namespace tavrin
