/*
 * Parses the source text into a fresh unit symbol and answers questions about the last one by
 * position or by name. The scanner reports comments and statement errors through callbacks set in
 * the constructor; ParseSource lets them gather while TUnitParser fills the symbol, then moves the
 * results into the lasting fields. Lookups take a shared pointer to the symbol first, so a later
 * parse may replace FUnit while they read the old one. Where a parse may be needed, it runs before
 * the manager's lock is taken. A second, small lock guards the record of asked unit names, so that
 * reading it need not wait for a parse.
 */
#include "pellam/source-model/managers/UnitManager.h"

#include "pellam/source-model/parsing/UnitParser.h"
#include "pellam/source-model/symbols/UnitRegions.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {
namespace {

// A start of 0 marks a part that the routine lacks. The heading includes its end position, the
// body does not: with a heading at 10 to 30 and a body at 50 to 80, positions 30 and 79 match,
// while 31 and 80 do not.
TMethodSignature* SignatureAt(const TSymbolTable<TMethodSymbol>& methods, int position) {
    for (const TMethodSymbol& method : methods.Symbols()) {
        for (TMethodSignature& each : method.Signatures()) {
            if ((each.HeaderPos > 0 && each.HeaderPos <= position && position <= each.HeaderEnd) ||
                (each.CodeBegin > 0 && each.CodeBegin <= position && position < each.CodeEnd))
                return &each;
        }
    }
    return nullptr;
}

// Goes depth first, so the owner returned is the class whose own table holds the signature, not
// the outer class around it.
TUnitManager::TMethodAt MethodAt(const TSymbolTable<TClassSymbol>& classes, int position) {
    for (TClassSymbol& symbol : classes.Symbols()) {
        if (const auto nested = MethodAt(symbol.Nested.Classes, position); nested.Signature)
            return nested;
        if (TMethodSignature* signature = SignatureAt(symbol.Methods, position))
            return {signature, &symbol};
    }
    return {};
}

struct TSourcePart {
    TSourcePositionType Type;
    int Start, End;
};

// Copies the offsets out of the unit, so the caller may let go of the symbol as soon as this
// returns.
std::vector<TSourcePart> PartsOf(const TUnitSymbol* unit) {
    using enum TSourcePositionType;
    if (!unit)
        return {};
    return {{InterfaceUses, unit->IntfUses.Start, unit->IntfUses.End},
            {ImplementationUses, unit->ImplUses.Start, unit->ImplUses.End},
            {Initialization, unit->InitializationStartPos, unit->InitializationEndPos},
            {Finalization, unit->FinalizationStartPos, unit->FinalizationEndPos}};
}

}  // namespace

TUnitManager::TUnitManager(const Ref<IModule>& module) : TPascalClassManager(module, TModuleTarget::Unknown) {
    FScanner.OnComment = [this](const TComment& comment) { HandleComment(comment); };
    // Errors inside statements go to RecordSyntaxError, while those that the unit parser reports
    // go to RecordError in ParseSource.
    FScanner.OnStatementError = [this](const EParseError& error) { RecordSyntaxError(error); };
}

void TUnitManager::HandleComment(const TComment& comment) {
    if (comment.Region == TComment::TRegion::Opens) {
        // Open regions form a stack, so a closing mark ends the innermost one. A closing mark
        // without an open region is ignored, and a region that is still open at the end of the
        // text is dropped.
        FOpenRegions.push_back({.Title = comment.RegionTitle, .RegionStart = comment.Start});
    } else if (comment.Region == TComment::TRegion::Closes && !FOpenRegions.empty()) {
        FClosedRegions.emplace_back(std::move(FOpenRegions.back())).RegionEnd = comment.End;
        FOpenRegions.pop_back();
    } else if (comment.Region == TComment::TRegion::None && !comment.SingleLine &&
               !FScanner.GetCommentText().starts_with('$')) {
        FScannedComments.push_back({TOTARegionKind::Comment, comment.Start, comment.End});
    }
}

TParseResult TUnitManager::ParseSource() {
    // Runs on every way out, exceptions included, so that an interrupted parse leaves no regions
    // or comments for the next one to pick up.
    TFinally forgetRegions([this] {
        FOpenRegions.clear();
        FClosedRegions.clear();
        FScannedComments.clear();
    });
    ClearError();
    // Text without a readable header is parsed as a program, and further down the unit takes its
    // name from the file name.
    if (!ParseHeader())
        FModuleTarget = TModuleTarget::Program;

    auto unit =
        std::make_shared<TUnitSymbol>(FHeader.Valid ? FHeader.Name : ExtractModuleName(Source()->GetFileName()));
    unit->UnitStartPos = FHeader.EndPos;
    FScanner.TokenToSymbol();
    TUnitParser parser(FScanner, *unit, FModuleTarget == TModuleTarget::Unit,
                       [this](const EParseError& error) { RecordError(error); });
    parser.TakeRoutinesAsRead(FTaker);
    parser.ParseText();
    FAwaitsUnitNames = FScanner.AwaitsUnitNames();
    {
        std::scoped_lock asked(FAskedLock);
        FUnitNamesAsked = FScanner.UnitNamesAsked();
    }
    unit->Regions = std::move(FClosedRegions);
    FComments = std::move(FScannedComments);

    // Handlers already find the new symbol in FUnit, while the local pointer keeps the old one
    // alive for them. If a handler throws, the old symbol is put back; Dismiss cancels that once
    // the event has gone through.
    const auto old = std::exchange(FUnit, unit);
    TFinally restore([&] { FUnit = old; });
    OnNewUnitSymbol.Send(old.get(), *unit);
    restore.Dismiss();
    return {};
}

void TUnitManager::Validate() {
    // The parse outside a hold of the lock, which would keep it from giving way to the main thread.
    CheckParsed();
    auto lock = Lock();
    if (!HasError())
        return;
    if (Source())
        Source()->ShowSource(ErrorPos());
    throw EModuleError(ErrorMessage());
}

std::optional<TUnitParse> TUnitManager::LastParseOf(std::string_view text) const {
    const auto lock = TryLock();
    // The ownership test has to come first, because the other conditions read state that the lock
    // protects.
    if (!lock.owns_lock() || !IsParsed() || !FUnit || !FScanner.IsScannedText(text))
        return std::nullopt;
    std::scoped_lock asked(FAskedLock);
    return TUnitParse{FUnit, FModuleTarget, FHeader, ErrorMessage(), ErrorPos(), AwaitsUnitNames(), FUnitNamesAsked};
}

bool TUnitManager::UnitNamesOutdated() const {
    TUnitNamesAsked asked;
    {
        std::scoped_lock lock(FAskedLock);
        asked = FUnitNamesAsked;
    }
    // Outside the lock: the finder may read the unit on this thread.
    return asked.Outdated();
}

std::shared_ptr<TUnitSymbol> TUnitManager::UnitSymbol() const {
    auto lock = Lock();
    return FUnit;
}

std::shared_ptr<TUnitSymbol> TUnitManager::ParsedUnit() {
    CheckParsed();
    return UnitSymbol();
}

TClassSymbol* TUnitManager::FindClass(std::string_view className) {
    const auto unit = ParsedUnit();
    return unit ? unit->FindClass(className) : nullptr;
}

TMethodSymbol* TUnitManager::FindMethodByName(std::string_view className, std::string_view methodName) {
    const auto unit = ParsedUnit();
    if (!unit)
        return nullptr;
    if (className.empty())
        return unit->Procedures.FindSymbol(methodName);
    const TClassSymbol* symbol = unit->FindClass(className);
    return symbol ? symbol->Methods.FindSymbol(methodName) : nullptr;
}

TUnitManager::TMethodAt TUnitManager::FindMethodAndOwner(int position) {
    const auto unit = ParsedUnit();
    if (!unit)
        return {};
    // Class methods are tried before the unit's own routines. If neither matches, the signature in
    // the answer is null.
    const TMethodAt method = MethodAt(unit->Classes, position);
    return method.Signature ? method : TMethodAt{SignatureAt(unit->Procedures, position)};
}

TSourcePositionType TUnitManager::FindSourcePositionType(int position) const {
    // A part that starts at 0 is absent, and the end is exclusive: a part from 120 to 150 holds
    // 149 but not 150.
    for (const auto& [type, start, end] : PartsOf(UnitSymbol().get()))
        if (start > 0 && start <= position && position < end)
            return type;
    return TSourcePositionType::None;
}

int TUnitManager::GetSourcePositionLocation(TSourcePositionType type) const {
    for (const TSourcePart& part : PartsOf(UnitSymbol().get()))
        if (part.Type == type)
            return part.Start;
    return -1;
}

TOTARegions TUnitManager::GetRegions() {
    // Parsed before the lock is held, as Validate does; what the lock then holds still comes from one parse.
    if (!SourceIsValid())
        return {};
    auto lock = Lock();
    if (!FUnit)
        return {};
    std::vector<TFoldRange> ranges = FoldRangesOf(*FUnit);
    for (const TFoldRange& comment : FComments) {
        // Only a comment whose last character lies on a later line than its first folds.
        const auto first = FScanner.SourcePosToLineCol(comment.Start),
                   last = FScanner.SourcePosToLineCol(comment.End - 1);
        if (first && last && last->Line > first->Line)
            ranges.push_back(comment);
    }
    // The negated end puts the longer of two ranges with the same start first: 10 to 50 has the
    // key (10, -50), which sorts before (10, -20). Ranges that agree in both keep their order,
    // those of the unit before comments.
    std::ranges::stable_sort(ranges, {}, [](const TFoldRange& range) { return std::pair(range.Start, -range.End); });
    TOTARegions regions;
    for (TFoldRange& range : ranges) {
        const auto start = FScanner.SourcePosToLineCol(range.Start), stop = FScanner.SourcePosToLineCol(range.End);
        // One position that cannot be mapped empties the whole answer, so the caller gets either
        // all regions or none.
        if (!start || !stop)
            return {};
        regions.push_back({range.Kind, *start, *stop, std::move(range.Title)});
    }
    return regions;
}

TOTAErrors TUnitManager::GetErrors() {
    if (!SourceIsValid())
        return {};
    auto lock = Lock();
    TOTAErrors errors;
    for (const TSyntaxError& error : SyntaxErrors()) {
        const auto start = FScanner.SourcePosToLineCol(error.Start);
        if (!start)
            continue;
        // A mark never spans lines.
        auto stop = FScanner.SourcePosToLineCol(error.End);
        if (!stop || stop->Line != start->Line)
            stop = TOTACharPos{start->Line, start->CharIndex + 1};
        errors.push_back({error.Message, *start, *stop});
    }
    return errors;
}

}  // namespace pellam
