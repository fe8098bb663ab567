#include "pellam/source-model/semantics/UnitSymbolModel.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/Memory.h"
#include "base/Text.h"
#include "pellam/source-model/semantics/RoutineHeadings.h"
#include "pellam/source-model/semantics/UnitSymbolModelComments.h"
#include "pellam/source-model/semantics/UnitSymbolModelWalker.h"

namespace pellam::semantics {
namespace {

using namespace ormic::insight;

TRoutineKind RoutineKind(TMethodKind kind) {
    switch (kind) {
        case TMethodKind::Function:
        case TMethodKind::ClassFunction:
        case TMethodKind::SafeFunction: return TRoutineKind::Function;
        case TMethodKind::Constructor:
        case TMethodKind::ClassConstructor: return TRoutineKind::Constructor;
        case TMethodKind::Destructor:
        case TMethodKind::ClassDestructor: return TRoutineKind::Destructor;
        case TMethodKind::ClassOperator: return TRoutineKind::Operator;
        default: return TRoutineKind::Procedure;
    }
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Whether a type as the text writes it is one named rather than one written in place.
bool IsTypeName(std::string_view written) {
    written = TrimView(written);
    if (written.empty() || !(IsNameChar(written[0]) || written[0] == '&') || (written[0] >= '0' && written[0] <= '9'))
        return false;
    // A subrange between two constants.
    if (written.find("..") != std::string_view::npos)
        return false;
    for (const std::string_view word : {"array", "set", "record", "object", "class", "packed", "file", "procedure",
                                        "function", "reference", "type", "interface", "bitpacked"})
        if (written.size() >= word.size() && SameText(written.substr(0, word.size()), word) &&
            (written.size() == word.size() || !IsNameChar(written[word.size()])))
            return false;
    return std::ranges::all_of(written, [](char c) {
        return IsNameChar(c) || IsBlank(c) || c == '.' || c == '<' || c == '>' || c == ',' || c == '&';
    });
}

/// A routine's name less its type parameters, which completion does not keep in it.
std::string PlainName(std::string_view name) {
    return std::string(name.substr(0, std::min(name.find('<'), name.size())));
}

/// The symbols that one part of a unit declares, each with where the text declares it. A unit may declare hundreds of
/// thousands, of some 300 bytes each: they are put in the order of the text where they stand, rather than copied into
/// a second list, and room is made for them once.
class TPartSymbols {
public:
    /// Room for so many more.
    void Reserve(size_t count) {
        FSymbols.reserve(FSymbols.size() + count);
        FPositions.reserve(FPositions.size() + count);
    }
    void Add(int position, TCodeSymbol symbol) {
        FPositions.push_back(position);
        FSymbols.push_back(std::move(symbol));
    }
    void Add(std::vector<TPlacedSymbol>& placed) {
        for (TPlacedSymbol& each : placed)
            Add(each.Position, std::move(each.Symbol));
    }
    bool Empty() const { return FSymbols.empty(); }
    /// Adds those of another part, which is left empty.
    void Take(TPartSymbols& other) {
        for (size_t at = 0; at < other.FSymbols.size(); ++at)
            Add(other.FPositions[at], std::move(other.FSymbols[at]));
        other.FSymbols.clear();
        other.FPositions.clear();
    }

    /// Those declared at one place keep the order in which they were added.
    std::vector<TCodeSymbol> InTextOrder() && {
        // Routines taken as they are read come in the order of the text, and a large unit has little else.
        if (std::ranges::is_sorted(FPositions)) {
            std::vector<int>().swap(FPositions);
            return std::move(FSymbols);
        }
        std::vector<uint32_t> order(FSymbols.size());
        std::iota(order.begin(), order.end(), 0u);
        std::ranges::stable_sort(order, {}, [this](uint32_t index) { return FPositions[index]; });
        // Each place takes the symbol that the order names for it, one cycle of places at a time; a place that has
        // its symbol names itself.
        for (uint32_t start = 0; start < order.size(); ++start) {
            if (order[start] == start)
                continue;
            TCodeSymbol held = std::move(FSymbols[start]);
            uint32_t at = start;
            for (; order[at] != start; at = std::exchange(order[at], at))
                FSymbols[at] = std::move(FSymbols[order[at]]);
            FSymbols[at] = std::move(held);
            order[at] = at;
        }
        return std::move(FSymbols);
    }

private:
    std::vector<TCodeSymbol> FSymbols;
    std::vector<int> FPositions;
};

/// The headings of a unit's routines, made side by side in one block, each shared as a part of the block, which lives
/// for as long as any of them: one made on its own cost its share count and its place in the heap as well, 32 bytes
/// beside its own 128 (5 MB for the 166,666 routines of a unit of a million lines).
class TRoutineBlock {
public:
    TRoutineBlock(size_t count, std::string_view fileName)
        : FHeadings(std::make_shared<TRoutineHeadings>(count, fileName)) {}

    std::shared_ptr<TCodeRoutine> Make() {
        if (TCodeRoutine* heading = FHeadings->Make())
            return {FHeadings, heading};
        return std::make_shared<TCodeRoutine>();
    }
    TRoutineHeadings& Headings() const { return *FHeadings; }
    std::shared_ptr<const THeadingText> Shared() const { return FHeadings; }

private:
    std::shared_ptr<TRoutineHeadings> FHeadings;
};

}  // namespace

std::vector<TCodeSymbol> InTextOrder(std::vector<TPlacedSymbol> placed) {
    std::ranges::stable_sort(placed, {}, &TPlacedSymbol::Position);
    std::vector<TCodeSymbol> symbols;
    symbols.reserve(placed.size());
    for (TPlacedSymbol& each : placed)
        symbols.push_back(std::move(each.Symbol));
    return symbols;
}

TLineIndex::TLineIndex(std::string_view text) : FText(text) {
    FStarts.push_back(0);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    int line = 1;
    for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))));)
        if (++at, line++ % Stride == 0)
            FStarts.push_back(int(at - begin));
}

std::pair<int, int> TLineIndex::LineAndColumnOf(int position) const {
    const auto after = std::ranges::upper_bound(FStarts, position);
    const size_t stride = after == FStarts.begin() ? 0 : size_t(after - FStarts.begin()) - 1;
    // The lines of the strides before, and one for each line break between the stride's start and the position.
    int line = int(stride) * Stride + 1;
    const char* const text = FText.data();
    const char* start = text + FStarts[stride];
    const char* const to = text + std::clamp(position, FStarts[stride], int(FText.size()));
    for (const char* at = start; (at = static_cast<const char*>(std::memchr(at, '\n', size_t(to - at))));) {
        start = ++at;
        ++line;
    }
    return {line, position - int(start - text) + 1};
}

std::string WrittenType(std::string_view text, int start, int end) {
    std::string type;
    if (start <= 0 || end <= start || size_t(end) > text.size())
        return type;
    std::string_view written = text.substr(size_t(start), size_t(end - start));
    // A generic's type arguments are read without the word that fpc's own mode puts before it.
    if (written.size() > 10 && SameText(written.substr(0, 10), "specialize") && IsBlank(written[10]))
        written.remove_prefix(11);
    // The type arguments of a generic are parted as the resolver reads them: "TPair<Integer, string>".
    for (const char c : written)
        if (c == ',')
            type += ", ";
        else if (!IsBlank(c))
            type += c;
    // A reserved word, which completion writes as the compiler's messages do.
    for (const std::string_view word : {"string", "const"})
        if (SameText(type, word))
            return std::string(word);
    return type;
}

std::string WrittenValue(std::string_view text, int start, int end) {
    std::string value;
    if (start <= 0 || end <= start || size_t(end) > text.size())
        return value;
    bool blank = false;
    for (const char c : text.substr(size_t(start), size_t(end - start))) {
        if (IsBlank(c)) {
            blank = !value.empty();
            continue;
        }
        if (blank)
            value += ' ';
        blank = false;
        value += c;
    }
    return value;
}

TSourceSpot TModelWalker::Spot(int position) const {
    if (position <= 0)
        return {};
    const auto [line, column] = FLines.LineAndColumnOf(position);
    return {FFileName, line, column};
}

void TModelWalker::Uses(const TUsesClause& clause, TCodeScope& into) const {
    for (const TUsesSymbol& used : clause.Symbols.Symbols()) {
        TUsedUnit unit{.Name = used.GetIdent(), .Declared = Spot(used.IdentPos)};
        if (const auto file = clause.Files.find(used.IdentPos); file != clause.Files.end())
            unit.InFile = file->second;
        into.Uses.push_back(std::move(unit));
    }
}

void TModelWalker::FillHeading(TCodeRoutine& routine, const TMethodRecord& heading,
                               const std::vector<TWrittenParam>& written, TWrittenSpan result) const {
    routine.Kind = RoutineKind(heading.Kind);
    routine.ClassMethod = heading.Kind >= TMethodKind::ClassProcedure && heading.Kind <= TMethodKind::ClassDestructor;
    routine.OwnParams =
        ParamsAsWritten(heading.Params, written, 0, FText, [this](int position) { return Spot(position); });
    if (!heading.ResultType.empty()) {
        routine.Kind = TRoutineKind::Function;
        routine.Result.Name = heading.ResultType;
    }
    if (!result.Empty())
        routine.Result.Name = WrittenType(FText, result.Start, result.End);
    const TProcedureDirectives directives = heading.Directives;
    routine.Overload = directives.Has(TProcedureDirective::Overload);
    routine.Inline = directives.Has(TProcedureDirective::Inline);
    routine.External = directives.Has(TProcedureDirective::External);
    routine.Forward = directives.Has(TProcedureDirective::Forward);
    routine.Abstract = directives.Has(TProcedureDirective::Abstract);
    routine.Reintroduce = directives.Has(TProcedureDirective::Reintroduce);
    routine.Static = directives.Has(TProcedureDirective::Static);
    routine.Dispatch = directives.Has(TProcedureDirective::Override)  ? TDispatch::Override
                       : directives.Has(TProcedureDirective::Message) ? TDispatch::Message
                       : directives.Has(TProcedureDirective::Dynamic) ? TDispatch::Dynamic
                       : directives.Has(TProcedureDirective::Virtual) ? TDispatch::Virtual
                                                                      : TDispatch::Static;
    constexpr std::pair<TProcedureDirective, const char*> Conventions[] = {
        {TProcedureDirective::Cdecl, "cdecl"},       {TProcedureDirective::Stdcall, "stdcall"},
        {TProcedureDirective::Safecall, "safecall"}, {TProcedureDirective::Pascal, "pascal"},
        {TProcedureDirective::Register, "register"},
    };
    for (const auto& [directive, word] : Conventions)
        if (directives.Has(directive))
            routine.SetCallingConvention(word);
}

TCodeSymbol TModelWalker::Routine(const TMethodSymbol& method, const TMethodSignature& signature, int namePos,
                                  std::shared_ptr<TCodeRoutine> routine, TRoutineHeadings* inText) const {
    const TMethodRecord& heading = signature.TypeData;
    if (!routine)
        routine = std::make_shared<TCodeRoutine>();
    const auto* written = dynamic_cast<const TPascalMethodSignature*>(&signature);
    FillHeading(*routine, heading, written ? written->WrittenParams : std::vector<TWrittenParam>(),
                written ? TWrittenSpan{written->ResultStart, written->ResultEnd} : TWrittenSpan());
    // What the body declares is read where its scope is asked (`ReadRoutineLocals`).
    if (written && written->BodyBeginPos > 0) {
        routine->DeclBegin = size_t(signature.CodeHeaderEnd);
        routine->BodyBegin = size_t(written->BodyBeginPos);
        routine->BodyEnd = size_t(written->BodyEndPos > 0 ? written->BodyEndPos : int(FText.size()));
    }
    // The heading of one without a body, external or forward, is noted as its implementation's too.
    if (signature.ImplEnd > signature.CodePos)
        routine->Implementation = Spot(signature.CodeNamePos);

    // Each overload is named as its own declaration spells it; an operator by its symbol.
    std::string name = PlainName(method.GetIdent());
    if (heading.Kind == TMethodKind::ClassOperator && namePos > 0) {
        name.clear();
        for (size_t at = size_t(namePos); at < FText.size() && FText[at] != '(' && FText[at] != ';'; ++at)
            if (!IsBlank(FText[at]))
                name += FText[at];
    } else if (namePos > 0 && size_t(namePos) + name.size() <= FText.size() &&
               SameText(FText.substr(size_t(namePos), name.size()), name))
        name = FText.substr(size_t(namePos), name.size());
    // A parameter list right after the name that reads again as it was read stays in the text.
    if (inText && heading.Kind != TMethodKind::ClassOperator && namePos > 0)
        inText->LeaveInText(*routine, namePos + int(name.size()), FText,
                            [this](int position) { return Spot(position); });
    TCodeSymbol symbol{.Kind = TSymbolKind::Routine, .Name = std::move(name), .Declared = Spot(namePos)};
    symbol.SetComment(CommentAboveIn(FText, signature.HeaderNamePos ? signature.HeaderPos : signature.CodePos));
    symbol.Routine = std::move(routine);
    return symbol;
}

TCodeSymbol TModelWalker::Global(const TFieldSymbol& global, int declStart, const TGlobalDecl& decl) const {
    const bool constant = decl.Section == TLastSection::Const || decl.Section == TLastSection::ResourceString;
    TCodeSymbol symbol{.Kind = constant ? TSymbolKind::Constant : TSymbolKind::Variable,
                       .Name = global.GetIdent(),
                       .Declared = Spot(global.IdentPos)};
    symbol.ResourceString = decl.Section == TLastSection::ResourceString;
    symbol.SetComment(CommentAboveIn(FText, declStart));
    const std::string_view written = decl.TypeEnd > decl.TypeStart
                                         ? FText.substr(size_t(decl.TypeStart), size_t(decl.TypeEnd - decl.TypeStart))
                                         : std::string_view();
    if (decl.InPlace) {
        symbol.Type = TypeRef({decl.TypeStart, decl.TypeEnd}, decl.InPlace.get());
    } else if (IsTypeName(written)) {
        symbol.Type.Name = WrittenType(FText, decl.TypeStart, decl.TypeEnd);
    } else if (decl.TypeEnd > decl.TypeStart) {
        // A type that could not be read is kept as its text.
        symbol.Type.Inline = std::make_shared<TCodeType>();
        symbol.Type.Inline->Text = WrittenValue(FText, decl.TypeStart, decl.TypeEnd);
    }
    symbol.SetValue(WrittenValue(FText, decl.ValueStart, decl.ValueEnd));
    return symbol;
}

namespace {

/// A routine that the implementation declares first, by its heading or by a forward one, belongs to it.
int NamePosOf(const TMethodSignature& signature) {
    return signature.HeaderNamePos ? signature.HeaderNamePos : signature.CodeNamePos;
}

}  // namespace

/// The parts of a unit's model as they are filled: routines as they come, the rest once the parse is done.
class TModelBuilder {
public:
    TModelBuilder(std::string_view text, const std::string& fileName, size_t routines, bool paramsInText)
        : FWalker(text, fileName), FHeadings(routines, fileName), FParamsInText(paramsInText) {}

    /// Room for so many more symbols in each part.
    void Reserve(size_t interfaceCount, size_t implementationCount) {
        FParts[0].Reserve(interfaceCount);
        FParts[1].Reserve(implementationCount);
    }
    bool Empty() const { return FParts[0].Empty() && FParts[1].Empty(); }
    /// Each overload of the routine, in the part that declares it.
    template <class TInImplementation>
    void AddRoutine(const TMethodSymbol& method, const TInImplementation& inImplementation) {
        for (const TMethodSignature& signature : method.Signatures()) {
            const int namePos = NamePosOf(signature);
            FParts[inImplementation(namePos)].Add(
                namePos, FWalker.Routine(method, signature, namePos, FHeadings.Make(),
                                         FParamsInText ? &FHeadings.Headings() : nullptr));
        }
    }
    /// Puts what the second part holds in the first.
    void MovePartsTogether() { FParts[0].Take(FParts[1]); }
    /// With the rest of `unit`; with `takeApart`, which is `unit`, its routines are freed as they go into the model.
    TCodeUnit Finish(const TUnitSymbol& unit, TUnitSymbol* takeApart, bool isUnit, const std::string& fileName);

private:
    const TModelWalker FWalker;
    TRoutineBlock FHeadings;
    const bool FParamsInText;
    TPartSymbols FParts[2];
};

TCodeUnit TModelBuilder::Finish(const TUnitSymbol& unit, TUnitSymbol* takeApart, bool isUnit,
                                const std::string& fileName) {
    TCodeUnit model;
    model.Kind = isUnit ? TUnitKind::Unit : TUnitKind::Program;
    model.Name = unit.GetIdent();
    model.FileName = fileName;
    const TModelWalker& walker = FWalker;
    TPartSymbols (&parts)[2] = FParts;
    walker.Uses(unit.IntfUses, model.Interface);
    walker.Uses(unit.ImplUses, isUnit ? model.Implementation : model.Interface);

    // The routines, types, constants and variables of each part in the order of the text, overloads among them.
    const auto inImplementation = [&](int position) {
        return isUnit && unit.ImplementationStartPos > 0 && position >= unit.ImplementationStartPos;
    };
    std::vector<TPlacedSymbol> types;
    walker.Types(unit, false, types);
    size_t counts[2] = {};
    for (const TMethodSymbol& method : unit.Procedures.Symbols())
        for (const TMethodSignature& signature : method.Signatures())
            ++counts[inImplementation(NamePosOf(signature))];
    for (const TFieldSymbol& global : unit.Globals.Symbols())
        ++counts[inImplementation(global.IdentPos)];
    for (const TPlacedSymbol& type : types)
        ++counts[inImplementation(type.Position)];
    Reserve(counts[0], counts[1]);
    const auto addRoutine = [&](const TMethodSymbol& method) { AddRoutine(method, inImplementation); };
    if (takeApart) {
        // The routines leave the parse a batch at a time. What a batch frees joins into large blocks, which the
        // model's next routines are cut from and whose rest goes back to the system; a routine freed on its own left
        // a hole that a piece of the next routine's model then took, and a unit of a million lines kept the whole
        // freed parse (55 MB) beside its model.
        constexpr size_t Batch = 8192;
        std::vector<std::unique_ptr<TBaseSymbol>> routines = takeApart->Procedures.TakeAll();
        for (size_t first = 0; first < routines.size(); first += Batch) {
            const size_t end = std::min(first + Batch, routines.size());
            for (size_t at = first; at < end; ++at)
                addRoutine(static_cast<const TMethodSymbol&>(*routines[at]));
            for (size_t at = first; at < end; ++at)
                routines[at].reset();
            if (end - first == Batch)
                GiveBackFreedMemory();
        }
    } else {
        for (const TMethodSymbol& method : unit.Procedures.Symbols())
            addRoutine(method);
    }
    for (const TFieldSymbol& global : unit.Globals.Symbols()) {
        const auto after = unit.GlobalDecls.upper_bound(global.IdentPos);
        if (after == unit.GlobalDecls.begin())
            continue;
        TPartSymbols& part = parts[inImplementation(global.IdentPos)];
        TCodeSymbol symbol = walker.Global(global, std::prev(after)->first, std::prev(after)->second);
        // The values of an enumeration written in place are the part's names too.
        if (std::prev(after)->first == global.IdentPos) {
            std::vector<TPlacedSymbol> values;
            walker.AddEnumValues(symbol.Type, global.IdentPos, values);
            part.Add(values);
        }
        part.Add(global.IdentPos, std::move(symbol));
    }
    for (TPlacedSymbol& type : types)
        parts[inImplementation(type.Position)].Add(type.Position, std::move(type.Symbol));
    model.Interface.Symbols = std::move(parts[0]).InTextOrder();
    model.Implementation.Symbols = std::move(parts[1]).InTextOrder();
    if (FParamsInText)
        model.Headings = FHeadings.Shared();
    model.Link();
    return model;
}

namespace {

/// The model of `unit`; with `takeApart`, which is `unit`, its routines are freed as they go into the model.
TCodeUnit Model(const TUnitSymbol& unit, TUnitSymbol* takeApart, bool isUnit, std::string_view text,
                const std::string& fileName, bool paramsInText) {
    size_t routineCount = 0;
    for (const TMethodSymbol& method : unit.Procedures.Symbols())
        routineCount += size_t(std::ranges::distance(method.Signatures()));
    TModelBuilder builder(text, fileName, routineCount, paramsInText);
    return builder.Finish(unit, takeApart, isUnit, fileName);
}

}  // namespace

TCodeUnit ModelOfUnitSymbol(const TUnitSymbol& unit, bool isUnit, std::string_view text, const std::string& fileName,
                            bool paramsInText) {
    return Model(unit, nullptr, isUnit, text, fileName, paramsInText);
}

TCodeUnit ModelTakingApart(TUnitSymbol& unit, bool isUnit, std::string_view text, const std::string& fileName,
                           bool paramsInText) {
    return Model(unit, &unit, isUnit, text, fileName, paramsInText);
}

TModelAsParsed::TModelAsParsed(std::string_view text, const std::string& fileName, size_t routines, bool paramsInText)
    : FFileName(fileName),
      FRoutines(routines),
      FBuilder(std::make_unique<TModelBuilder>(text, FFileName, routines, paramsInText)) {}

TModelAsParsed::~TModelAsParsed() = default;

uint64_t TModelAsParsed::NameHash(std::string_view name) {
    // Never 0, which marks a free place.
    return std::hash<std::string>{}(ormic::insight::IdentKey(name)) | 1;
}

void TModelAsParsed::Named(std::string_view name) {
    if (FTakenCount == 0 || FSpoilt)
        return;
    const uint64_t hash = NameHash(name);
    for (size_t at = hash & (FTaken.size() - 1); FTaken[at]; at = (at + 1) & (FTaken.size() - 1))
        if (FTaken[at] == hash) {
            FSpoilt = true;
            return;
        }
}

void TModelAsParsed::Take(std::unique_ptr<TMethodSymbol> routine, int implementationStart) {
    if (FSpoilt)
        return;
    // The names taken, by their hashes, in a table at most half full.
    if (2 * (FTakenCount + 1) > FTaken.size()) {
        std::vector<uint64_t> taken(std::max<size_t>(1024, 2 * FTaken.size()));
        for (const uint64_t hash : FTaken)
            if (hash)
                for (size_t at = hash & (taken.size() - 1);; at = (at + 1) & (taken.size() - 1))
                    if (!taken[at]) {
                        taken[at] = hash;
                        break;
                    }
        FTaken = std::move(taken);
    }
    const uint64_t hash = NameHash(routine->GetIdent());
    size_t at = hash & (FTaken.size() - 1);
    while (FTaken[at] && FTaken[at] != hash)
        at = (at + 1) & (FTaken.size() - 1);
    FTakenCount += !FTaken[at];
    FTaken[at] = hash;
    const auto inImplementation = [implementationStart](int position) {
        return implementationStart > 0 && position >= implementationStart;
    };
    // Room in the part that takes them for as many as there may be routines; room that stays unused is never
    // touched.
    if (FBuilder->Empty()) {
        const bool implementation = inImplementation(NamePosOf(routine->Signature()));
        FBuilder->Reserve(implementation ? 0 : FRoutines, implementation ? FRoutines : 0);
    }
    FBuilder->AddRoutine(*routine, inImplementation);
}

TCodeUnit TModelAsParsed::Finish(const TUnitSymbol& unit, TUnitSymbol* takeApart, bool isUnit) {
    // The names taken are asked about no more: their table goes before the model is finished, which is when the
    // reading of a large unit holds the most.
    std::vector<uint64_t>().swap(FTaken);
    FTakenCount = 0;
    // A program's routines stand in its one part, where a unit without an implementation has its own.
    if (!isUnit)
        FBuilder->MovePartsTogether();
    return FBuilder->Finish(unit, takeApart, isUnit, FFileName);
}

}  // namespace pellam::semantics
