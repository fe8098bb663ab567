#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/parsing/UnitParser.h"
#include "pellam/source-model/symbols/UnitSymbol.h"

namespace pellam::semantics {

/// Completion's model of a unit, built from what the IDE's own parse of its text (`TUnitParser`) left in `unit`: the
/// units that each section uses; the unit's routines with their headings, where they are declared and where they are
/// implemented; its constants, resource strings and variables with their values and types as written; and its types
/// with their definitions: classes, objects, records, interfaces and helpers with their fields, methods, properties,
/// constants and nested types, enumerations (whose values are names of the scope too), subranges, sets, arrays,
/// pointers, class references and procedural types, forward declarations beside the bodies that follow them, and the
/// types that a declaration writes in place. A routine declared in the interface is an interface symbol whose
/// implementation is noted on it; one that only the implementation has is a symbol of that part. Each declaration
/// keeps the comment above it, and a routine's parameters their defaults; where a routine has a body,
/// the model notes where its declarations, statements and end stand, and what the body declares is read where its
/// scope is asked (`ReadRoutineLocals`). After an edit inside a body's statements `KeepAfterEdit` keeps the model.
/// Positions become lines and columns of `text`, the text that was parsed. Completion and the class browser read it
/// through `ParseUnitModel`.
/// With `paramsInText`, a routine whose parameters read again from `text` as they were read leaves them there
/// (`TCodeRoutine::ParamsInText`): the model's `Headings` reads them from the tokens of that text, which it must be
/// given before the model is shared (`TRoutineHeadings::ReadFrom`).
ormic::insight::TCodeUnit ModelOfUnitSymbol(const TUnitSymbol& unit, bool isUnit, std::string_view text,
                                            const std::string& fileName, bool paramsInText = false);
/// The same, taking `unit` apart as the model is made: each of the unit's routines leaves the parse once it is in the
/// model, so that a large unit never holds the whole of both. `unit` keeps no routines afterwards.
ormic::insight::TCodeUnit ModelTakingApart(TUnitSymbol& unit, bool isUnit, std::string_view text,
                                           const std::string& fileName, bool paramsInText = false);

class TModelBuilder;

/// The same model, made as the parse of `text` goes (`TUnitParser::TakeRoutinesAsRead`): each routine that only the
/// implementation (or a program) declares goes into the model once its body is read, and leaves the parse, so that a
/// large unit never holds the parse of all its routines. Where a routine of a name taken before comes later, such as
/// an overload, the parse has lost what it would have found there: the model is `Spoilt`, and must be made from a
/// parse that kept all. `routines` is as many as the text may hold; room that stays unused is never touched.
class TModelAsParsed : public TRoutineTaker {
public:
    TModelAsParsed(std::string_view text, const std::string& fileName, size_t routines, bool paramsInText = false);
    ~TModelAsParsed() override;

    void Named(std::string_view name) override;
    void Take(std::unique_ptr<TMethodSymbol> routine, int implementationStart) override;
    bool Spoilt() const { return FSpoilt; }
    /// The model of the routines taken and of what the parse kept in `unit`, as `ModelOfUnitSymbol` or, given
    /// `takeApart` (`unit`), `ModelTakingApart` makes it. Once only.
    ormic::insight::TCodeUnit Finish(const TUnitSymbol& unit, TUnitSymbol* takeApart, bool isUnit);

private:
    static uint64_t NameHash(std::string_view name);

    /// Its own copy: the builder's spots refer to it for as long as routines are taken.
    const std::string FFileName;
    const size_t FRoutines;
    std::unique_ptr<TModelBuilder> FBuilder;
    /// The hashes of the names taken, in a table at most half full; 0 is a free place.
    std::vector<uint64_t> FTaken;
    size_t FTakenCount = 0;
    bool FSpoilt = false;
};

}  // namespace pellam::semantics
