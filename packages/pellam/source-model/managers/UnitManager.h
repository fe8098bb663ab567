#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "pellam/source-model/managers/PascalClassManager.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/symbols/UnitRegions.h"
#include "plugin-api/Regions.h"

namespace pellam {

enum class TSourcePositionType { None, InterfaceUses, ImplementationUses, Initialization, Finalization };

/// What a parse of a text found, for a reader of the same text who would otherwise parse it again.
struct TUnitParse {
    std::shared_ptr<const TUnitSymbol> Unit;
    TModuleTarget Target;
    TModuleHeader Header;
    /// The first error and where it lies; empty for none.
    std::string ErrorMessage;
    int ErrorPos = 0;
    /// Whether a condition asked what a compiled unit declares before that unit was read.
    bool AwaitsUnitNames = false;
    /// What the conditions were told that used units declare.
    TUnitNamesAsked UnitNamesAsked;
};

/// Reads a whole unit, program or library into a TUnitSymbol, which takes the place of all that its base classes find.
/// An error in the source is recorded and parsing goes on; only Validate throws it.
///
/// The Find functions parse first if they must. What they answer belongs to the unit symbol.
class TRoutineTaker;

class TUnitManager : public TPascalClassManager {
public:
    explicit TUnitManager(const Ref<IModule>& module);

    /// From the next parse on, hands each routine that only the body part declares to `taker` once its body is
    /// read (`TUnitParser::TakeRoutinesAsRead`), so that the unit symbol lacks them. Null for none.
    void TakeRoutinesAsRead(TRoutineTaker* taker) { FTaker = taker; }

    /// That of the last parse, or null. Each parse makes a new one, so whoever holds it can go on reading.
    std::shared_ptr<TUnitSymbol> UnitSymbol() const;
    /// Shows the user the first error, and throws it as an EModuleError.
    void Validate() override;
    /// What the last parse found, if it read exactly that text and the source has not changed since. Nothing
    /// otherwise, and while another thread holds the manager, so that the caller never waits for a parse.
    std::optional<TUnitParse> LastParseOf(std::string_view text) const;

    /// The name of a nested class is dotted.
    TClassSymbol* FindClass(std::string_view className);
    /// An empty class name means the unit's own routines.
    TMethodSymbol* FindMethodByName(std::string_view className, std::string_view methodName);

    struct TMethodAt {
        TMethodSignature* Signature = nullptr;
        /// Null for a routine of the unit.
        TClassSymbol* Owner = nullptr;
    };
    /// The method whose declaration or implementation holds the position.
    TMethodAt FindMethodAndOwner(int position);
    TMethodSignature* FindMethod(int position) { return FindMethodAndOwner(position).Signature; }

    /// These two go by the last parse.
    TSourcePositionType FindSourcePositionType(int position) const;
    /// Where that part starts; -1 for None and before the first parse.
    int GetSourcePositionLocation(TSourcePositionType type) const;

    /// What can be folded, outer regions before those inside them.
    TOTARegions GetRegions();
    /// The syntax errors, each within one line. These two parse first if they must; on the parser thread they throw
    /// EParseCancelled when that thread is asked to stop.
    TOTAErrors GetErrors();

    /// Whether the last parse's conditions asked what compiled units declare while their names were being read.
    bool AwaitsUnitNames() const { return FAwaitsUnitNames; }
    /// Whether what a used unit declares has changed since the last parse's conditions asked. Any thread; it does not
    /// wait for a parse.
    bool UnitNamesOutdated() const;

    int CursorPos() const { return FScanner.Blocks.CursorPos; }
    void SetCursorPos(int position) { FScanner.Blocks.CursorPos = position; }

    /// The old symbol, which may be null, and the new one. Sent on the thread that parsed.
    TEvent<TUnitSymbol*, TUnitSymbol&> OnNewUnitSymbol;

protected:
    TParseResult ParseSource() override;

private:
    void HandleComment(const TComment& comment);
    std::shared_ptr<TUnitSymbol> ParsedUnit();

    std::shared_ptr<TUnitSymbol> FUnit;
    std::atomic<bool> FAwaitsUnitNames = false;
    mutable std::mutex FAskedLock;
    TUnitNamesAsked FUnitNamesAsked;
    /// Those of the scan under way, which passes the comments at the top before there is a unit to put them in.
    std::vector<TRegionSymbol> FOpenRegions, FClosedRegions;
    /// The comments that are no directive and may span lines: those of the scan under way, and of the last parse.
    std::vector<TFoldRange> FScannedComments, FComments;
    TRoutineTaker* FTaker = nullptr;
};

}  // namespace pellam
