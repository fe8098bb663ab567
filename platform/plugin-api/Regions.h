#pragma once

#include <string>
#include <vector>

#include "base/Interfaces.h"
#include "plugin-api/CharPos.h"

inline namespace dravel {

enum class TOTARegionKind { Region, If, Namespace, Type, Method, NestedMethod, Global };

/// A part of a source that the editor can fold.
struct TOTARegion {
    TOTARegionKind RegionKind = TOTARegionKind::Region;
    TOTACharPos Start, Stop;
    std::string Name;
    bool Active = true;
};
using TOTARegions = std::vector<TOTARegion>;

/// Offered by a module that knows what can be folded in its files. Any thread may ask.
struct IOTAModuleRegions : virtual IInterface {
    virtual TOTARegions GetRegions(std::string_view fileName) = 0;
};

}  // namespace dravel
