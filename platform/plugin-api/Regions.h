#pragma once

#include <string>
#include <vector>

#include "base/Interfaces.h"
#include "plugin-api/CharPos.h"

inline namespace dravel {

/// A comment of more than one line folds too.
enum class TOTARegionKind { Region, If, Namespace, Type, Method, NestedMethod, Global, Comment };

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

/// One syntax error of a source, as places in its text; a mark never spans lines, so Stop.Line is not read.
struct TOTAError {
    std::string Text;
    TOTACharPos Start, Stop;
};
using TOTAErrors = std::vector<TOTAError>;

/// Offered by a module that can check the syntax of its files without compiling them. Any thread may ask.
struct IOTAModuleErrors : virtual IInterface {
    virtual TOTAErrors GetErrors(std::string_view fileName) = 0;
};

}  // namespace dravel
