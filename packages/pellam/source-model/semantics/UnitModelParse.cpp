#include "pellam/source-model/semantics/UnitModelParse.h"

#include <algorithm>
#include <functional>

#include "base/Memory.h"
#include "base/Text.h"

#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/semantics/RoutineHeadings.h"
#include "pellam/source-model/semantics/UnitSymbolModel.h"
#include "pellam/source-model/semantics/UnitSymbolModelLocals.h"
#include "pellam/source-model/semantics/UnitSymbolModelWalker.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam::semantics {
namespace {

using namespace ormic::insight;

/// A text that is only read, as the module whose source it is. Its parse scans the text in place.
class TReadOnlyText : public IModule, public ISource, public IReader {
public:
    TReadOnlyText(const std::string& text, std::string fileName) : FText(text), FFileName(std::move(fileName)) {}

    Ref<ISource> GetSource() override { return this; }
    Ref<IReader> GetReader() override { return this; }
    std::string GetText(int position, int count) override {
        const size_t from = std::min(size_t(std::max(position, 0)), FText.size());
        return FText.substr(from, size_t(std::max(count, 0)));
    }
    std::optional<int64_t> TextSize() override { return int64_t(FText.size()); }
    const std::string* HeldText() override { return &FText; }
    Ref<IWriter> GetWriter() override { throw EModuleError("The text that code insight reads cannot be written."); }
    Ref<IWriter> GetUndoableWriter() override { return GetWriter(); }
    std::string GetFileName() override { return FFileName; }
    bool GetReadOnly() override { return true; }
    int GetRightMargin() override { return 80; }
    std::string Indent(int count) override { return std::string(size_t(2 * std::max(count, 0)), ' '); }
    void SaveTo(std::string_view) override { GetWriter(); }
    void ShowSource(int) override {}
    void ShowText(int, int) override {}

private:
    const std::string& FText;
    std::string FFileName;
};

TUnitKind UnitKindOf(TModuleTarget target) {
    switch (target) {
        case TModuleTarget::Unit: return TUnitKind::Unit;
        case TModuleTarget::Library: return TUnitKind::Library;
        case TModuleTarget::Package: return TUnitKind::Package;
        default: return TUnitKind::Program;
    }
}

void CollectBodies(const std::vector<TCodeSymbol>& symbols, std::vector<const TCodeSymbol*>& bodies) {
    for (const TCodeSymbol& symbol : symbols) {
        if (symbol.Routine && symbol.Routine->BodyBegin) {
            bodies.push_back(&symbol);
            if (symbol.Routine->Locals)
                CollectBodies(symbol.Routine->Locals->Symbols, bodies);
        }
        if (symbol.Definition && symbol.IsType())
            CollectBodies(symbol.Definition->Members, bodies);
    }
}

/// What the IDE's own parser finds in the text, with the tree of symbols that it alone holds, to take apart; given
/// `taker`, the routines that it takes as they are read are not in that tree.
TUnitParse ParseOf(const std::string& source, const std::string& fileName, std::shared_ptr<TUnitSymbol>& tree,
                   TRoutineTaker* taker = nullptr) {
    auto manager = New<TUnitManager>(New<TReadOnlyText>(source, fileName));
    manager->TakeRoutinesAsRead(taker);
    manager->CheckParsed();
    tree = manager->UnitSymbol();
    if (auto parse = manager->LastParseOf(source))
        return std::move(*parse);
    return {tree,
            manager->ModuleTarget(),
            manager->Header(),
            manager->ErrorMessage(),
            manager->ErrorPos(),
            manager->AwaitsUnitNames()};
}

/// A unit larger than this gives the memory of its parse back before its tokens are made: the parse's blocks are
/// small and freed in the middle of the heap, which the process would otherwise keep (a unit of 1,000,000 lines kept
/// 140 MB that nothing used).
constexpr size_t LargeUnit = 4 << 20;

using TTokenize = std::function<std::shared_ptr<const TSourceTokens>()>;

/// The model of `source`, from `given`, a parse of that text, or else from a parse of its own, which is taken apart as
/// the model is made; that of a large unit makes the model of its routines as they are read. The text is cut into
/// tokens (`tokenize`, which may take the text) only once the model is made and a parse of its own is gone: a unit of
/// 1,000,000 lines held its parse (85 MB), its model (81 MB) and its tokens (42 MB) at once, and then its parse
/// (95 MB) before its model.
TParsedUnit ModelOf(const std::string& source, const std::string& fileName, const TUnitParse* given,
                    const TTokenize& tokenize) {
    std::optional<TUnitParse> own;
    std::shared_ptr<TUnitSymbol> ownTree;
    std::optional<TModelAsParsed> asParsed;
    if (!given) {
        // A routine takes some 20 bytes of text at the least.
        if (source.size() > LargeUnit) {
            asParsed.emplace(source, fileName, source.size() / 20, true);
            own.emplace(ParseOf(source, fileName, ownTree, &*asParsed));
            // A later routine of a name read before found none in the parse: read it again whole.
            if (asParsed->Spoilt()) {
                asParsed.reset();
                own.reset();
                ownTree.reset();
                GiveBackFreedMemory();
            }
        }
        if (!own)
            own.emplace(ParseOf(source, fileName, ownTree));
    }
    const TUnitParse& parse = given ? *given : *own;
    auto unit = std::make_shared<TCodeUnit>();
    const std::shared_ptr<const TUnitSymbol>& symbol = parse.Unit;
    const bool isUnit = parse.Target == TModuleTarget::Unit;
    // The parse and this function's copy of it are the only holders of a tree of its own.
    const bool ownOnly = symbol && own && ownTree == symbol && ownTree.use_count() == 2;
    if (asParsed && symbol)
        *unit = asParsed->Finish(*symbol, ownOnly ? ownTree.get() : nullptr, isUnit);
    else if (ownOnly)
        *unit = ModelTakingApart(*ownTree, isUnit, source, fileName, true);
    else if (symbol)
        *unit = ModelOfUnitSymbol(*symbol, isUnit, source, fileName, true);
    asParsed.reset();
    const bool parsedUnit = symbol != nullptr;
    const int implementationStart = symbol ? symbol->ImplementationStartPos : 0;
    const int initializationStart = symbol ? symbol->InitializationStartPos : 0;
    const int unitEnd = symbol ? symbol->UnitEndPos : 0;
    if (own) {
        ownTree.reset();
        own->Unit.reset();
        if (source.size() > LargeUnit)
            GiveBackFreedMemory();
    }

    TParsedUnit parsed;
    parsed.Tokens = tokenize();
    // The parameters that the routines leave in the text are read from its tokens.
    if (const auto* headings = dynamic_cast<const TRoutineHeadings*>(unit->Headings.get()))
        headings->ReadFrom(parsed.Tokens);
    const std::string& text = parsed.Tokens->Text();
    unit->FileName = fileName;
    unit->Kind = UnitKindOf(parse.Target);
    const TModelWalker walker(text, fileName);
    if (parse.Header.Valid)
        unit->Declared = walker.Spot(parse.Header.NamePos);
    // The first error in the declarations; those that the statements' check finds are the editor's to show.
    if (!parse.ErrorMessage.empty()) {
        unit->Error = parse.ErrorMessage;
        unit->ErrorAt = walker.Spot(std::max(parse.ErrorPos, 1));
    }

    // In the modes that the IDE compiles in, the compiler uses objpas before the unit's own uses: it makes Integer
    // a LongInt. Only the plain, Turbo, Mac and ISO modes go without it.
    constexpr std::string_view PlainModes[] = {"fpc", "tp", "macpas", "iso", "extendedpascal"};
    const bool objPas = std::ranges::find(PlainModes, std::string_view(parsed.Tokens->Mode())) == std::end(PlainModes);
    if (objPas && !SameIdent(unit->Name, "System") && !SameIdent(unit->Name, "objpas"))
        unit->Interface.Uses.insert(unit->Interface.Uses.begin(), TUsedUnit{"objpas", {}, {}});
    unit->Link();

    CollectBodies(unit->Interface.Symbols, parsed.Bodies);
    CollectBodies(unit->Implementation.Symbols, parsed.Bodies);
    std::ranges::sort(parsed.Bodies, {}, [](const TCodeSymbol* body) { return body->Routine->DeclBegin; });
    parsed.ImplementationPos =
        implementationStart > 0 && unit->Kind == TUnitKind::Unit ? implementationStart : int(text.size());
    if (parsedUnit && unit->Kind != TUnitKind::Unit && initializationStart > 0) {
        parsed.MainBlockBegin = initializationStart;
        // Up to the final "end", before its ".".
        int end = unitEnd > 0 ? unitEnd - 1 : int(text.size());
        while (end > 0 && (text[size_t(end)] == '.' || IsBlank(text[size_t(end)])))
            --end;
        parsed.MainBlockEnd = unitEnd > 0 ? std::max(end - 2, initializationStart) : end;
    }
    parsed.Unit = std::move(unit);
    parsed.ReadLocals = ReadRoutineLocals;
    // The tokens are cut by a scan of their own, whose conditions may have been told otherwise.
    parsed.AwaitsUnitNames = parse.AwaitsUnitNames || parsed.Tokens->AwaitsUnitNames();
    parsed.UnitNamesAsked = parse.UnitNamesAsked;
    parsed.UnitNamesAsked.Add(parsed.Tokens->UnitNamesAsked());
    return parsed;
}

/// The model of a text already cut into tokens.
TParsedUnit ModelOfTokens(std::shared_ptr<const TSourceTokens> tokens, const std::string& fileName,
                          const TUnitParse* given) {
    const std::string& source = tokens->Text();
    return ModelOf(source, fileName, given, [&] { return tokens; });
}

}  // namespace

TParsedUnit ParseUnitModel(std::string text, const std::string& fileName, const TUnitParse* parse) {
    return ParseUnitModel(std::make_shared<const std::string>(std::move(text)), fileName, parse);
}

TParsedUnit ParseUnitModel(std::shared_ptr<const std::string> text, const std::string& fileName,
                           const TUnitParse* parse) {
    const size_t size = text->size();
    // The tokens take the text once the model is made.
    auto parsed =
        ModelOf(*text, fileName, parse, [&] { return std::make_shared<TSourceTokens>(std::move(text), fileName); });
    // What cutting the text up and linking the model freed would stay with the process too.
    if (size > LargeUnit)
        GiveBackFreedMemory();
    return parsed;
}

TParsedUnit ParseUnitModelAfterEdit(const TParsedUnit& previous, std::shared_ptr<const std::string> text,
                                    const std::string& fileName, const TUnitParse* parse) {
    // A model whose conditions were told otherwise than the units now declare is no start for the next.
    if (!previous.Unit || previous.Unit->FileName != fileName || previous.AwaitsUnitNames ||
        previous.UnitNamesAsked.Outdated())
        return ParseUnitModel(std::move(text), fileName, parse);
    TKeptAfterEdit kept = KeepAfterEdit(previous, text);
    if (kept.Parsed)
        return std::move(*kept.Parsed);
    return kept.Tokens ? ModelOfTokens(std::move(kept.Tokens), fileName, parse)
                       : ParseUnitModel(std::move(text), fileName, parse);
}

TParsedUnit ParseUnitModelAfterEdit(const TParsedUnit& previous, std::string text, const std::string& fileName,
                                    const TUnitParse* parse) {
    return ParseUnitModelAfterEdit(previous, std::make_shared<const std::string>(std::move(text)), fileName, parse);
}

}  // namespace pellam::semantics
