#pragma once

#include <string>
#include <vector>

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

}  // namespace dravel
