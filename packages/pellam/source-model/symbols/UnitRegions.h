#pragma once

#include "pellam/source-model/symbols/UnitSymbol.h"
#include "plugin-api/Regions.h"

namespace pellam {

struct TFoldRange {
    TOTARegionKind Kind;
    int Start, End;
    std::string Title;
};

/// The parts of a unit that can be folded, by their starts, and outer ones first.
std::vector<TFoldRange> FoldRangesOf(const TUnitSymbol& unit);

}  // namespace pellam
