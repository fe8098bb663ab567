// The declarations of a routine's body, read by the IDE's own parser where the routine's scope is asked.
#include "pellam/source-model/semantics/UnitSymbolModelLocals.h"

#include <algorithm>
#include <unordered_set>

#include "pellam/source-model/parsing/UnitParser.h"
#include "pellam/source-model/semantics/UnitSymbolModel.h"

namespace pellam::semantics {
namespace {

using namespace ormic::insight;

/// Moves what was read from a part of a text to where that part stands in the whole, and gives it the unit that the
/// routine belongs to, so that the names in its types are looked for there.
class TPlacer {
public:
    /// What was read from a text whose line `firstLine` and offset `first` stand at `start` and `offset` in the whole.
    TPlacer(int firstLine, size_t first, std::pair<int, int> start, size_t offset, const TCodeUnit* unit)
        : FFirstLine(firstLine),
          FLine(start.first),
          FColumn(start.second),
          FFirst(first),
          FOffset(offset),
          FUnit(unit) {}

    void Scope(TCodeScope& scope) {
        for (TUsedUnit& used : scope.Uses)
            Spot(used.Declared);
        Symbols(scope.Symbols);
    }

private:
    void Symbols(std::vector<TCodeSymbol>& symbols) {
        for (TCodeSymbol& symbol : symbols) {
            symbol.Unit = FUnit;
            Spot(symbol.Declared);
            Type(symbol.Type);
            Definition(symbol.Definition);
            if (TPropertyParts* property = symbol.PropertyToChange())
                for (TCodeParam& index : property->Indexes)
                    Param(index);
            Routine(symbol.Routine);
        }
    }
    void Type(TTypeRef& ref) { Definition(ref.Inline); }
    void Definition(const std::shared_ptr<TCodeType>& type) {
        if (!type || !FVisited.insert(type.get()).second)
            return;
        Type(type->Ancestor);
        for (TTypeRef& implemented : type->Interfaces)
            Type(implemented);
        Type(type->HelperFor);
        Type(type->Target);
        Symbols(type->Members);
        Routine(type->Signature);
    }
    void Routine(const std::shared_ptr<TCodeRoutine>& routine) {
        if (!routine || !FVisited.insert(routine.get()).second)
            return;
        for (TCodeParam& param : routine->OwnParams)
            Param(param);
        Type(routine->Result);
        Spot(routine->Implementation);
        for (uint32_t* offset : {&routine->DeclBegin, &routine->BodyBegin, &routine->BodyEnd})
            if (*offset >= FFirst)
                *offset = *offset - FFirst + FOffset;
        if (routine->Locals)
            Scope(*routine->Locals);
    }
    void Param(TCodeParam& param) {
        Spot(param.Declared);
        Type(param.Type);
    }
    void Spot(TSourceSpot& spot) const {
        if (!spot.Known() || spot.Line < FFirstLine)
            return;
        if (spot.Line == FFirstLine)
            spot.Column += FColumn - 1;
        spot.Line += FLine - FFirstLine;
    }

    int FFirstLine, FLine, FColumn;
    size_t FFirst, FOffset;
    const TCodeUnit* FUnit;
    std::unordered_set<const void*> FVisited;
};

}  // namespace

std::shared_ptr<const TCodeScope> ReadRoutineLocals(const TCodeSymbol& routine, const TSourceTokens& tokens,
                                                    bool* awaitsUnitNames) {
    if (!routine.Routine || !routine.Unit)
        return nullptr;
    const TCodeRoutine& body = *routine.Routine;
    const std::string& text = tokens.Text();
    if (!body.BodyBegin || body.DeclBegin >= body.BodyBegin || body.BodyBegin > text.size())
        return nullptr;
    const std::string_view part = std::string_view(text).substr(body.DeclBegin, body.BodyBegin - body.DeclBegin);

    // The declarations are those of a program without statements: its sections and routines, in the order of the text.
    // The directives above them are read first, so that their conditions, macros and mode are those in force there.
    std::string scanned = tokens.DirectivesBefore(int(body.DeclBegin));
    const size_t first = scanned.size();
    const int firstLine = int(std::ranges::count(scanned, '\n')) + 1;
    scanned += part;
    TPascalScanner scanner;
    // Its conditions know what the unit's uses clauses name, as the compiler does there.
    std::vector<std::string> used;
    for (const auto* uses : {&routine.Unit->Interface.Uses, &routine.Unit->Implementation.Uses})
        for (const TUsedUnit& unit : *uses)
            used.push_back(unit.Name);
    scanner.SetTextOrigin(routine.Unit->FileName, std::move(used));
    scanner.StartScannerString(scanned);
    scanner.TokenToSymbol();
    TUnitSymbol declared(routine.Name);
    TUnitParser(scanner, declared, false, [](const EParseError&) {
        // Error insight tells of errors; what could be read stands.
    }).ParseText();
    if (awaitsUnitNames && scanner.AwaitsUnitNames())
        *awaitsUnitNames = true;
    auto read = std::make_shared<TCodeUnit>(ModelOfUnitSymbol(declared, false, scanned, routine.Unit->FileName));
    TCodeScope& locals = read->Interface;
    if (locals.Symbols.empty())
        return nullptr;
    TPlacer(firstLine, first, tokens.LineAndColumnOf(int(body.DeclBegin)), body.DeclBegin, routine.Unit).Scope(locals);
    return {read, &locals};
}

}  // namespace pellam::semantics
