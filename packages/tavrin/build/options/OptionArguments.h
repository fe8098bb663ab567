#pragma once

#include <limits>

#include "tavrin/build/options/TasksIntf.h"

namespace tavrin {

/// An option's argument. Each type heeds the fields that mean something to it.
struct TArgumentInfo {
    TOTAOptionArgumentType Type = TOTAOptionArgumentType::String;
    std::string Description, Separator;
    int64_t LowerLimit = std::numeric_limits<int32_t>::min(), UpperLimit = std::numeric_limits<int32_t>::max();
    std::string Filter;
    bool AllowsMerging = true;
    char ValueDelimiter = ';';
    TOTAArgumentEnumeration Values;
};

/// An object with the interfaces that go with the type; none for the type None.
Ref<IOTAOptionArgument> CreateArgumentInfo(TArgumentInfo info);

/// Whether the option's values are files or folders, which compare exactly and show with "/".
bool HoldsPaths(IOTAProjectOption& option);

}  // namespace tavrin
