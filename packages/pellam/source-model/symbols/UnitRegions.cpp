/*
 * Turns the positions that a parse left in a unit into a list of ranges that can be folded.
 * FoldRangesOf feeds one collector with types, routines, regions and unit sections in turn, and
 * the walks over nested types and routines append to the same list. Nothing depends on the order
 * of those steps, for a sort at the end sets it.
 */
#include "pellam/source-model/symbols/UnitRegions.h"

#include <algorithm>

namespace pellam {
namespace {

struct TRangeCollector {
    bool Add(TOTARegionKind kind, int start, int end) {
        // A 0 at either end means that the parse did not find it, so the range is dropped: (120,
        // 0) adds nothing.
        const bool found = start > 0 && end > 0;
        if (found)
            Ranges.push_back({kind, start, end});
        return found;
    }

    void AddNested(const TSymbolTable<TNestedProcSymbol>& routines) {
        for (const TNestedProcSymbol& routine : routines.Symbols())
            if (Add(TOTARegionKind::NestedMethod, routine.ImplHeaderEnd, routine.ImplEnd))
                AddNested(routine.NestedProcedures);
    }

    void AddMethods(const TSymbolTable<TMethodSymbol>& methods) {
        for (const TMethodSymbol& method : methods.Symbols()) {
            for (const TMethodSignature& signature : method.Signatures()) {
                Add(TOTARegionKind::Method, signature.ImplHeaderEnd, signature.ImplEnd);
                AddNested(signature.NestedProcedures);
            }
        }
    }

    void AddTypes(const TDeclaredTypes& types) {
        for (const TClassSymbol& symbol : types.Classes.Symbols()) {
            Add(TOTARegionKind::Type, symbol.TopPos, symbol.BottomPos);
            AddMethods(symbol.Methods);
            AddTypes(symbol.Nested);
        }
        for (const TInterfaceDeclSymbol& symbol : types.Interfaces.Symbols())
            Add(TOTARegionKind::Type, symbol.TopPos, symbol.BottomPos);
    }

    std::vector<TFoldRange> Ranges;
};

}  // namespace

std::vector<TFoldRange> FoldRangesOf(const TUnitSymbol& unit) {
    TRangeCollector found;
    found.AddTypes(unit);
    found.AddMethods(unit.Procedures);
    for (const auto& [start, end] : unit.ForeignMethodBodies)
        found.Add(TOTARegionKind::Method, start, end);
    // Pushed directly, since Add has no title to pass on.
    for (const TRegionSymbol& region : unit.Regions)
        found.Ranges.push_back({TOTARegionKind::Region, region.RegionStart, region.RegionEnd, region.Title});
    found.Add(TOTARegionKind::Namespace, unit.UnitStartPos, unit.UnitEndPos);
    found.Add(TOTARegionKind::Global, unit.InterfaceStartPos, unit.InterfaceEndPos);
    found.Add(TOTARegionKind::Global, unit.ImplementationStartPos, unit.ImplementationEndPos);
    found.Add(TOTARegionKind::Global, unit.InitializationStartPos, unit.InitializationEndPos);
    found.Add(TOTARegionKind::Global, unit.FinalizationStartPos, unit.FinalizationEndPos);

    // The end is negated so that at one start the longer range comes first: 10 to 90 gives (10,
    // -90), ahead of (10, -40) for 10 to 40.
    std::ranges::sort(found.Ranges, {},
                      [](const TFoldRange& range) { return std::tuple(range.Start, -range.End, range.Kind); });
    // A member of a local is not moved by itself on return, so without std::move the vector would
    // be copied.
    return std::move(found.Ranges);
}

}  // namespace pellam
