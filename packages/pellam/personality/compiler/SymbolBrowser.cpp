#include "pellam/personality/compiler/SymbolBrowser.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_set>

#include "base/Files.h"
#include "base/FolderListings.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/Compilation.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/SymbolBrowserParts.h"
#include "pellam/source-model/managers/ModuleRegions.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/semantics/Resolver.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/ModuleIntf.h"

namespace pellam {

using namespace ormic::insight;
using browsing::CompiledUnitFolders;

namespace {

constexpr std::string_view UnitExtensions[] = {".pas", ".pp", ".p"};

/// A text larger than this is never read while a question waits: the question is asked again once it has been read
/// behind, where an edit inside a routine's statements only moves its model. Reading one of 16 MB held the window for
/// seconds.
constexpr int64_t LargestSourceReadWhileWaiting = int64_t{4} << 20;

Ref<IOTAModule> OpenModule(const std::string& fileName) {
    const auto modules = Service<IOTAModuleServices>();
    return modules ? modules->FindModule(fileName) : nullptr;
}

/// A file's name as the open modules' names are compared with it (SameFileName), a backslash read as "/".
std::string ComparedFileName(std::string_view fileName) {
    std::string compared(fileName);
    std::ranges::replace(compared, '\\', '/');
    return compared;
}

/// The files of the open modules, each its own and those that belong with it, as compared.
std::unordered_set<std::string> OpenModuleFiles() {
    std::unordered_set<std::string> files;
    const auto modules = Service<IOTAModuleServices>();
    const int count = modules ? modules->GetModuleCount() : 0;
    for (int index = 0; index < count; ++index)
        if (const auto module = modules->GetModule(index)) {
            files.insert(ComparedFileName(module->GetFileName()));
            for (const auto& file : module->GetAssociatedFilesFromModule())
                files.insert(ComparedFileName(file));
        }
    files.erase(std::string());
    return files;
}

/// The text of an open module's buffer, else of the file.
/// The text of an open module's buffer is shared with it where it can be: the declarations of a large unit then
/// hold no copy of its text beside the editor's.
std::shared_ptr<const std::string> ReadSource(const std::string& fileName) {
    if (const auto module = OpenModule(fileName))
        if (const auto own = Supports<IModule>(dynamic_cast<TObject*>(module.Get())))
            if (const auto source = own->GetSource()) {
                const auto reader = source->GetReader();
                if (auto shared = reader->SharedText())
                    return shared;
                return std::make_shared<const std::string>(ReadAllText(*reader));
            }
    if (!FileExists(fileName))
        return nullptr;
    try {
        return std::make_shared<const std::string>(ReadDocumentFile(fileName));
    } catch (const std::exception&) {
        return nullptr;
    }
}

/// What the parse of an open module's buffer that folding and error insight read found, where it read that text.
std::optional<TUnitParse> EditorParseOf(const std::string& fileName, std::string_view text) {
    const auto module = OpenModule(fileName);
    const auto own = module ? Supports<IModule>(dynamic_cast<TObject*>(module.Get())) : nullptr;
    const auto regions = own ? Supports<IOTAModuleRegions>(own) : nullptr;
    const auto* handler = dynamic_cast<const TModuleRegions*>(regions.Get());
    return handler ? handler->Manager().LastParseOf(text) : std::nullopt;
}

/// The folders that "-Fu" options name, in their order.
std::vector<std::string> UnitFolders(std::string_view options) {
    std::vector<std::string> folders;
    size_t at = 0;
    while ((at = options.find("-Fu", at)) != std::string_view::npos) {
        const bool starts = at == 0 || options[at - 1] == ' ';
        at += 3;
        if (!starts)
            continue;
        std::string folder;
        if (at < options.size() && (options[at] == '"' || options[at] == '\'')) {
            const char quote = options[at++];
            const size_t end = options.find(quote, at);
            folder = std::string(options.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            at = end == std::string_view::npos ? options.size() : end + 1;
        } else {
            const size_t end = options.find(' ', at);
            folder = std::string(options.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            at = end == std::string_view::npos ? options.size() : end;
        }
        for (const auto& part : Split(folder, ";"))
            if (!part.empty())
                folders.push_back(part);
    }
    return folders;
}

TKibitzKind KindOf(semantics::TPositionKind kind) {
    using enum semantics::TPositionKind;
    switch (kind) {
        case None: return TKibitzKind::None;
        case Error: return TKibitzKind::Error;
        case Member: return TKibitzKind::Field;
        case Argument: return TKibitzKind::Argument;
        case Type: return TKibitzKind::Type;
        case Expr: return TKibitzKind::Expr;
        case Stmt: return TKibitzKind::Stmt;
        case ConstExpr: return TKibitzKind::ConstExpr;
        case ClassDecl: return TKibitzKind::Token;
        case Section: return TKibitzKind::TokenClass;
        case ProcDecl: return TKibitzKind::ProcDecl;
        case UnitName: return TKibitzKind::Namespace;
    }
    return TKibitzKind::None;
}

}  // namespace

std::vector<std::string> browsing::CompiledUnitFolders(std::string_view options) {
    static const TStrings installed = ormic::InstalledUnitFolders();
    std::vector<std::string> folders = UnitFolders(options);
    folders.insert(folders.end(), installed.begin(), installed.end());
    return folders;
}

/// Where one compile's look-ups of unit sources find files. A unit is looked for under two spellings and three
/// extensions in each folder, nearly always in vain: each folder is listed once and the open modules' files, which
/// a unit never saved is among, are asked of the module services once, for the whole compile, where each name tried
/// asked the disk and then every open module.
struct TSymbolBrowser::TUnitFiles {
    bool Has(const std::string& file) {
        if (FDisk.FileExists(file))
            return true;
        if (!FOpen)
            FOpen = OpenModuleFiles();
        return FOpen->contains(ComparedFileName(file));
    }

private:
    TFolderListings FDisk;
    std::optional<std::unordered_set<std::string>> FOpen;
};

TSymbolBrowser::TSymbolBrowser() : FReader(ReadSource), FParseFinder(EditorParseOf) {}

TSymbolBrowser::~TSymbolBrowser() {
    FAlive.reset();
    if (FSourceReading) {
        FSourceReading->Worker->Terminate();
        FSourceReading.reset();
    }
    if (!FReadAheadWorker)
        return;
    {
        std::lock_guard lock(FReadAheadLock);
        FReadAheadWorker->Terminate();
    }
    FReadAheadArrived.notify_all();
    FReadAheadWorker.reset();
}

void TSymbolBrowser::SetCompiledUnits(std::shared_ptr<ICompiledUnitSource> source) {
    std::lock_guard lock(FLock);
    FCompiled = std::move(source);
    FCompiledSet = true;
}

void TSymbolBrowser::SetParseFinder(TParseFinder finder) {
    std::lock_guard lock(FLock);
    FParseFinder = std::move(finder);
}

void TSymbolBrowser::SetSourceReader(TSourceReader reader) {
    std::lock_guard lock(FLock);
    FReader = reader ? TSharedReader([reader = std::move(reader)](const std::string& fileName) {
        auto text = reader(fileName);
        return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
    })
                     : TSharedReader(ReadSource);
    FCache.clear();
    ++FReaderGeneration;
}

std::shared_ptr<const semantics::TParsedUnit> TSymbolBrowser::Parse(const std::string& fileName) {
    auto text = FReader(fileName);
    if (!text)
        return nullptr;
    const size_t hash = std::hash<std::string>{}(*text);
    auto& cached = FCache[fileName];
    const bool same = cached && cached->Hash == hash && cached->Size == text->size();
    if (same && !cached->Parsed->AwaitsUnitNames && !cached->Parsed->UnitNamesAsked.Outdated())
        return cached->Parsed;
    // A parse whose conditions asked what compiled units declare before they were read, or what a used unit
    // declares now otherwise, is done again whole.
    if (same)
        cached.reset();
    auto entry = std::make_shared<TCachedUnit>();
    entry->Hash = hash;
    entry->Size = text->size();
    // After an edit only what it touched is read again. The symbols of the earlier parse then move with the text,
    // which only a parse that nobody else holds may do: a list that still shows them keeps them as they were.
    const std::optional<TUnitParse> editors = FParseFinder ? FParseFinder(fileName, *text) : std::nullopt;
    // The editor's parse may not yet have heard that a used unit declares otherwise.
    const TUnitParse* parse = editors && !editors->UnitNamesAsked.Outdated() ? &*editors : nullptr;
    // A large text takes long enough to read that the window would hang meanwhile, as one too large for the
    // background parser always does: it is read behind, and the question is asked again once it has been. One whose
    // declarations are being read behind already is not read twice.
    if (std::ssize(*text) > LargestSourceReadWhileWaiting) {
        if (const auto behind = FReadBehind.find(fileName); behind != FReadBehind.end() && behind->second == hash)
            FSendsWhenReadBehind = true;
        else
            ReadLargeSource(fileName, std::move(text), hash, std::move(cached));
        FCache.erase(fileName);
        FReadsSource = true;
        return nullptr;
    }
    entry->Parsed = std::make_shared<semantics::TParsedUnit>(
        cached && cached->Parsed.use_count() == 1
            ? semantics::ParseUnitModelAfterEdit(*cached->Parsed, std::move(text), fileName, parse)
            : semantics::ParseUnitModel(std::move(text), fileName, parse));
    cached = entry;
    return entry->Parsed;
}

std::shared_ptr<const TCodeUnit> TSymbolBrowser::FindUnit(std::string_view unitName, const TKibitzRequest& request) {
    // A source's conditions may take another branch once the units that they asked about have been read, as those of
    // the file itself may: the answer waits for them too.
    const auto declarations = [this](const std::shared_ptr<const semantics::TParsedUnit>& parsed) {
        FAwaitsCompiled = FAwaitsCompiled || parsed->AwaitsUnitNames;
        return parsed->Unit;
    };
    // A unit of the project, then a source beside the file or in the unit folders, then a compiled one.
    for (const auto& u : request.Units)
        if (SameIdent(u.UnitName, unitName) && !u.FileName.empty())
            if (auto parsed = Parse(u.FileName))
                return declarations(parsed);
    std::vector<std::string> folders;
    for (const auto& file : {request.StopSrc, request.FileName})
        if (!file.empty())
            folders.push_back(ExtractFilePath(file));
    if (!FUnitFiles)
        FUnitFiles = std::make_shared<TUnitFiles>();
    const auto searchPath = UnitFolders(request.Options);
    folders.insert(folders.end(), searchPath.begin(), searchPath.end());
    for (const auto& folder : folders)
        for (auto extension : UnitExtensions)
            for (const std::string& name : {std::string(unitName), IdentKey(unitName)}) {
                const std::string file = JoinPath(folder, name + std::string(extension));
                if (FUnitFiles->Has(file))
                    if (auto parsed = Parse(file))
                        return declarations(parsed);
            }
    const auto compiled = FCompiledSet ? FCompiled : DefaultCompiledUnitSource();
    std::shared_ptr<const TCodeUnit> unit;
    bool reading = false;
    if (compiled) {
        try {
            const auto compiledPath = CompiledUnitFolders(request.Options);
            unit = compiled->Find(unitName, compiledPath);
            reading = !unit && compiled->Reading(unitName);
            if (reading)
                FAwaitsCompiled = true;
            else if (!unit)
                // The unit may have arrived between the two questions: then it is there now.
                unit = compiled->Find(unitName, compiledPath);
        } catch (const std::exception&) {
            unit = nullptr;
        }
    }
    if (!unit && !reading &&
        std::ranges::none_of(FUnitsNotFound, [&](const std::string& name) { return SameIdent(name, unitName); }))
        FUnitsNotFound.emplace_back(unitName);
    return unit;
}

std::unique_ptr<semantics::TResolver> TSymbolBrowser::ResolverFor(const TKibitzRequest& request, int& position) {
    // What the disk and the open modules held is asked again by each compile.
    FUnitFiles.reset();
    const std::string file = request.StopSrc.empty() ? request.FileName : request.StopSrc;
    auto parsed = file.empty() ? nullptr : Parse(file);
    if (!parsed)
        return nullptr;
    position = parsed->Tokens->PositionOf(request.StopLine, request.StopCol);
    // Its conditions may take another branch once the units that they asked about have been read.
    FAwaitsCompiled = FAwaitsCompiled || parsed->AwaitsUnitNames;
    return std::make_unique<semantics::TResolver>(
        *parsed, [this, request](std::string_view name) { return FindUnit(name, request); });
}

void TSymbolBrowser::BeginRequest(const TKibitzRequest& request) {
    FLastRequest = request;
    FAwaitsCompiled = false;
    FReadsSource = false;
    FUnitsNotFound.clear();
    FValid.clear();
    FTypeArguments.clear();
    FUnitNames = std::make_shared<std::deque<TCodeSymbol>>();
    FOverloads.clear();
}

TKibitzResult TSymbolBrowser::Kibitz(const TKibitzRequest& request) {
    std::lock_guard lock(FLock);
    BeginRequest(request);
    FExtraUnits.clear();
    int position = 0;
    // Let go before the file is read again: the model that the last answer came from is then kept and moved with an
    // edit, unless a list still holds it.
    FResolver.reset();
    FHeldUnit.reset();
    FResolver = ResolverFor(request, position);
    TKibitzResult result;
    if (!FResolver) {
        result.Kind = TKibitzKind::Error;
        return result;
    }
    auto answer = FResolver->At(position);
    result.Kind = KindOf(answer.Kind);
    result.PartialIden = answer.Partial;
    result.Symbol = answer.Kind == semantics::TPositionKind::Argument ? answer.Proc : answer.Symbol;
    result.Proc = answer.Proc;
    result.FormalInx = answer.ParamIndex;
    result.ScopeCnt = answer.Scopes;
    const auto& tokens = *FResolver->Unit().Tokens;
    for (const int at : answer.ParamStarts)
        result.ParamPos.push_back({tokens.LineOf(at), tokens.ColumnOf(at)});
    FValid = std::move(answer.Symbols);
    FTypeArguments = std::move(answer.TypeArguments);
    FOverloads = std::move(answer.Overloads);
    if (answer.Kind == semantics::TPositionKind::UnitName)
        ListUnitNames(request, answer.UnitPrefix, answer.Partial);
    return result;
}

std::shared_ptr<const void> TSymbolBrowser::HoldSymbols() {
    std::lock_guard lock(FLock);
    using THeld = std::tuple<std::shared_ptr<semantics::TResolver>, std::shared_ptr<const TCodeUnit>,
                             std::shared_ptr<std::deque<TCodeSymbol>>, std::vector<std::shared_ptr<const TCodeUnit>>>;
    return std::make_shared<const THeld>(FResolver, FHeldUnit, FUnitNames, FExtraUnits);
}

bool TSymbolBrowser::AwaitsCompiledUnits() {
    std::lock_guard lock(FLock);
    // The locals of a routine are read as they are asked, by the last compile's resolver.
    return FAwaitsCompiled || FReadsSource || (FResolver && FResolver->AwaitsUnitNames());
}

std::vector<std::string> TSymbolBrowser::UnitsNotFound() {
    std::lock_guard lock(FLock);
    return FUnitsNotFound;
}

std::shared_ptr<ICompiledUnitSource> TSymbolBrowser::CompiledUnits() {
    std::lock_guard lock(FLock);
    return FCompiledSet ? FCompiled : DefaultCompiledUnitSource();
}

void TSymbolBrowser::ListUnitNames(const TKibitzRequest& request, std::string_view prefix, std::string_view partial) {
    // What the unit names already, but for the name being typed, and the unit itself are not offered again, nor
    // System, which every unit uses without naming it: fpc takes it named for a duplicate identifier.
    const TCodeUnit& own = *FResolver->Unit().Unit;
    std::set<std::string> offered{IdentKey(own.Name), IdentKey("System")};
    for (const auto* uses : {&own.Interface.Uses, &own.Implementation.Uses})
        for (const TUsedUnit& used : *uses)
            if (!SameIdent(used.Name, std::string(prefix) + std::string(partial)))
                offered.insert(IdentKey(used.Name));
    auto offer = [&](std::string_view name, const std::string& file) {
        // After "System." only the names that go on from it, without it.
        if (name.size() <= prefix.size() || !SameIdent(name.substr(0, prefix.size()), prefix))
            return;
        if (!offered.insert(IdentKey(name)).second)
            return;
        TCodeSymbol& unit = FUnitNames->emplace_back();
        unit.Kind = TSymbolKind::Unit;
        unit.Name = name.substr(prefix.size());
        unit.Declared.File = file;
        FValid.push_back(&unit);
    };
    for (const auto& u : request.Units)
        offer(u.UnitName, u.FileName);
    const auto compiled = CompiledUnits();
    if (!compiled)
        return;
    // The folders that a compile searches for units, then the compiler's own.
    std::vector<std::string> folders;
    for (const auto& file : {request.StopSrc, request.FileName})
        if (!file.empty())
            folders.push_back(ExcludeTrailingPathDelimiter(ExtractFilePath(file)));
    const auto searchPath = CompiledUnitFolders(request.Options);
    folders.insert(folders.end(), searchPath.begin(), searchPath.end());
    try {
        // Null on the main thread while the folders are being listed; the source's notice tells when to ask again.
        if (const auto names = compiled->UnitNames(folders))
            for (const std::string& name : *names)
                offer(name, {});
    } catch (const std::exception&) {
        // The project's own units are still offered.
    }
}

TSymList TSymbolBrowser::GetValidSymbols(const TKibitzResult& result) {
    std::lock_guard lock(FLock);
    TSymList valid = FValid;
    constexpr TKibitzKind TakesExtraUnits[] = {TKibitzKind::Type,      TKibitzKind::Expr,     TKibitzKind::Stmt,
                                               TKibitzKind::ConstExpr, TKibitzKind::Argument, TKibitzKind::StdArg};
    const bool takesExtraUnits = std::ranges::find(TakesExtraUnits, result.Kind) != std::end(TakesExtraUnits);
    if (!FResolver || result.ExtraUnits.empty() || !takesExtraUnits)
        return valid;
    const TCodeUnit& own = *FResolver->Unit().Unit;
    std::set<std::string> used{IdentKey(own.Name)};
    for (const auto* uses : {&own.Interface.Uses, &own.Implementation.Uses})
        for (const TUsedUnit& unit : *uses)
            used.insert(IdentKey(unit.Name));
    for (const std::string& listed : SplitList(result.ExtraUnits)) {
        const std::string name = Trim(listed);
        if (name.empty() || !used.insert(IdentKey(name)).second)
            continue;
        auto unit = FindUnit(name, FLastRequest);
        if (!unit)
            continue;
        for (const TCodeSymbol& symbol : unit->Interface.Symbols)
            valid.push_back(&symbol);
        FExtraUnits.push_back(std::move(unit));
    }
    return valid;
}

TSymList TSymbolBrowser::KibitzGetOverloads(const TKibitzResult& result) {
    std::lock_guard lock(FLock);
    return result.Kind == TKibitzKind::Argument ? FOverloads : TSymList{};
}

PSymbol TSymbolBrowser::GetUnitSymbol(std::string_view options, std::string_view fileName, std::string_view unitName) {
    std::lock_guard lock(FLock);
    TKibitzRequest request;
    request.Options = options;
    request.FileName = fileName;
    int position = 0;
    // The last answer's symbols end here, as with a compile: let go of them before the file is read again, so that
    // an edit since may move its model with the text.
    FValid.clear();
    FOverloads.clear();
    FTypeArguments.clear();
    FResolver.reset();
    FHeldUnit.reset();
    auto resolver = ResolverFor(request, position);
    if (!resolver) {
        // Without a source to start from, the unit is looked for as the compile would, and held here until the
        // next question, whether or not its provider keeps it.
        FHeldUnit = FindUnit(unitName, request);
        return FHeldUnit ? &FHeldUnit->Symbol : nullptr;
    }
    FResolver = std::move(resolver);
    FLastRequest = request;
    const TCodeUnit* unit = FResolver->FindUnit(unitName);
    return unit ? &unit->Symbol : nullptr;
}

PSymbol TSymbolBrowser::FindSymbolAt(const TKibitzRequest& request) {
    std::lock_guard lock(FLock);
    BeginRequest(request);
    int position = 0;
    FResolver.reset();
    FHeldUnit.reset();
    FResolver = ResolverFor(request, position);
    if (!FResolver)
        return nullptr;
    semantics::TResolver::TTypeArguments bound;
    const PSymbol symbol = FResolver->SymbolAt(position, &bound);
    if (symbol && !bound.empty())
        FTypeArguments[symbol] = std::move(bound);
    return symbol;
}

}  // namespace pellam
