#include "pellam/source-model/scanner/Conditionals.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "base/Threads.h"
#include "compiler/CompilerModes.h"
#include "compiler/TargetSymbols.h"
#include "pellam/source-model/scanner/CompileTimeExpression.h"
#include "plugin-api/Personalities.h"

namespace pellam {
namespace {

constexpr std::string_view ManagedPersonality = "SarvikDotNet.Personality";

TFindProjectDefines Finder;
// Never destroyed, as a scan on a worker thread may still read them while the IDE ends.
std::mutex& KnownDefinesLock = *new std::mutex;
std::map<std::string, TProjectDefines>& KnownDefines = *new std::map<std::string, TProjectDefines>;

std::optional<TProjectDefines> ProjectDefinesOf(const std::string& fileName) {
    if (fileName.empty())
        return std::nullopt;
    if (!IsMainThread()) {
        std::scoped_lock lock(KnownDefinesLock);
        const auto known = KnownDefines.find(fileName);
        return known == KnownDefines.end() ? std::nullopt : std::optional(known->second);
    }
    auto project = Finder ? Finder(fileName) : std::nullopt;
    std::scoped_lock lock(KnownDefinesLock);
    if (project)
        KnownDefines[fileName] = *project;
    else
        KnownDefines.erase(fileName);
    return project;
}

std::string PersonalityOfServices() {
    auto services = PersonalityServices();
    if (!services)
        return sDefaultPersonality;
    const std::string current = services->GetCurrentPersonality();
    if (SameText(current, sSarvikPersonality) || SameText(current, ManagedPersonality))
        return current;
    for (std::string_view personality : {std::string_view(sSarvikPersonality), ManagedPersonality})
        if (services->PersonalityExists(personality))
            return std::string(personality);
    return sDefaultPersonality;
}

// What the main thread found last. The personalities are the main thread's, and may be gone while a worker still
// scans; never destroyed, for the same reason as the defines above.
std::mutex& KnownPersonalityLock = *new std::mutex;
std::string& KnownPersonality = *new std::string(sDefaultPersonality);

std::string DefaultPersonality() {
    if (!IsMainThread()) {
        std::scoped_lock lock(KnownPersonalityLock);
        return KnownPersonality;
    }
    std::string personality = PersonalityOfServices();
    std::scoped_lock lock(KnownPersonalityLock);
    KnownPersonality = personality;
    return personality;
}

/// The word that a directive names: a symbol, or a macro before its value.
std::string_view FirstWord(std::string_view text) {
    size_t length = 0;
    while (length < text.size() && (IsAsciiLetter(text[length]) || IsDigit(text[length]) || text[length] == '_' ||
                                    static_cast<unsigned char>(text[length]) >= 0x80))
        ++length;
    return text.substr(0, length);
}

constexpr std::string_view UnicodeStringsSymbol = "FPC_UNICODESTRINGS";

/// The long names of the switches that have a letter too.
constexpr struct {
    std::string_view Name;
    char Letter;
} LongSwitchNames[] = {
    {"BOOLEVAL", 'B'},     {"ASSERTIONS", 'C'},      {"DEBUGINFO", 'D'},    {"LONGSTRINGS", 'H'},
    {"IOCHECKS", 'I'},     {"WRITEABLECONST", 'J'},  {"LOCALSYMBOLS", 'L'}, {"TYPEINFO", 'M'},
    {"OPENSTRINGS", 'P'},  {"OVERFLOWCHECKS", 'Q'},  {"RANGECHECKS", 'R'},  {"STACKCHECKS", 'S'},
    {"TYPEDADDRESS", 'T'}, {"VARSTRINGCHECKS", 'V'}, {"STACKFRAMES", 'W'},  {"EXTENDEDSYNTAX", 'X'},
};

}  // namespace

void TConditionals::Apply(std::string_view directive, std::string_view argument) {
    auto is = [directive](std::string_view name) { return SameText(directive, name); };
    const std::string_view symbol = FirstWord(argument);
    // IFC, ELIFC, ELSEC and ENDC are the forms of the Mac Pascal syntax mode.
    if (is("IFDEF"))
        Push(IsDefined(symbol));
    else if (is("IFNDEF"))
        Push(!IsDefined(symbol));
    else if (is("IF") || is("IFC"))
        Push(Active() && Holds(argument));
    else if (is("IFOPT"))
        Push(SwitchIs(argument));
    else if (is("ELSEIF") || is("ELIFC"))
        NextBranch(!FCondStack.empty() && !FCondStack.back().Taken && Holds(argument));
    else if (is("ELSE") || is("ELSEC"))
        NextBranch(true);
    else if (is("ENDIF") || is("IFEND") || is("ENDC"))
        Pop();
    else if (is("MODE") && Active())
        SetMode(symbol);
    else if (is("MODESWITCH") && Active())
        SetModeSwitch(argument);
    else if (is("DEFINE") && Active() && !symbol.empty())
        Define(argument);
    else if (is("UNDEF") && Active()) {
        RemoveSymbol(symbol);
        FMacros.erase(std::string(symbol));
    } else if (Active())
        SetSwitches(directive, argument);
}

bool TConditionals::SetSwitches(std::string_view directive, std::string_view argument) {
    if (directive.size() == 1) {
        // {$R+,Q-}: the directive's letter, then each further letter after a comma.
        std::string_view rest = argument;
        char letter = AsciiUpper(directive.front());
        for (;;) {
            if (letter < 'A' || letter > 'Z' || rest.empty() || (rest.front() != '+' && rest.front() != '-'))
                return false;
            FSwitches.set(letter - 'A', rest.front() == '+');
            rest = TrimView(rest.substr(1));
            if (rest.size() < 3 || rest.front() != ',')
                return true;
            rest = TrimView(rest.substr(1));
            letter = AsciiUpper(rest.front());
            rest = rest.substr(1);
        }
    }
    const auto named =
        std::ranges::find_if(LongSwitchNames, [&](const auto& name) { return SameText(name.Name, directive); });
    if (named == std::end(LongSwitchNames))
        return false;
    const std::string_view value = FirstWord(argument);
    if (argument.starts_with('+') || argument.starts_with('-'))
        FSwitches.set(named->Letter - 'A', argument.front() == '+');
    else if (SameText(value, "ON") || SameText(value, "OFF"))
        FSwitches.set(named->Letter - 'A', SameText(value, "ON"));
    else
        return false;
    return true;
}

bool TConditionals::SwitchIs(std::string_view argument) const {
    const std::string_view text = TrimView(argument);
    if (text.size() < 2 || !IsAsciiLetter(text[0]) || (text[1] != '+' && text[1] != '-'))
        return false;
    return FSwitches.test(AsciiUpper(text[0]) - 'A') == (text[1] == '+');
}

bool TConditionals::Holds(std::string_view expression) const {
    TCompileTimeNames names;
    names.Defined = [this](std::string_view name) { return IsDefined(name); };
    names.Declared = Declared;
    names.Value = [this](std::string_view name) -> std::optional<std::string> {
        if (const auto macro = FMacros.find(std::string(name)); macro != FMacros.end())
            return macro->second;
        for (const auto& [constant, value] : ormic::TargetConstants)
            if (SameText(constant, name))
                return std::string(value);
        return Constant ? Constant(name) : std::nullopt;
    };
    return EvaluateCondition(expression, names).value_or(false);
}

void TConditionals::SetMode(std::string_view mode) {
    const ormic::TCompilerModes& modes = ormic::CompilerModes();
    for (const ormic::TCompilerMode& each : modes.Modes())
        for (const std::string& symbol : each.Symbols)
            RemoveSymbol(symbol);
    const ormic::TCompilerMode* named = modes.Find(mode);
    if (!named)
        return;
    // A mode brings its own kind of string; the other switches stay as they are.
    if (named->LongStrings)
        FSwitches.set('H' - 'A', *named->LongStrings);
    for (const std::string& symbol : named->Symbols)
        AddSymbol(symbol);
}

void TConditionals::SetModeSwitch(std::string_view argument) {
    const std::string_view name = FirstWord(argument);
    if (!SameText(name, "UNICODESTRINGS"))
        return;
    const std::string_view rest = TrimView(argument.substr(name.size()));
    if (rest.starts_with('-') || StartsText(rest, "OFF"))
        RemoveSymbol(UnicodeStringsSymbol);
    else
        AddSymbol(UnicodeStringsSymbol);
}

void TConditionals::AddSymbol(std::string_view symbol) {
    if (const auto undefined = FUndefined.find(symbol); undefined != FUndefined.end())
        FUndefined.erase(undefined);
    if (!FDefaults || !FDefaults->contains(symbol))
        FDefined.emplace(symbol);
}

void TConditionals::RemoveSymbol(std::string_view symbol) {
    if (const auto defined = FDefined.find(symbol); defined != FDefined.end())
        FDefined.erase(defined);
    if (FDefaults && FDefaults->contains(symbol))
        FUndefined.emplace(symbol);
}

void TConditionals::Define(std::string_view argument) {
    const std::string_view symbol = FirstWord(argument);
    AddSymbol(symbol);
    // `{$DEFINE Name := Text}` gives the macro a value.
    std::string_view rest = TrimView(argument.substr(symbol.size()));
    if (rest.starts_with(":="))
        FMacros[std::string(symbol)] = Trim(rest.substr(2));
    else
        FMacros.erase(std::string(symbol));
}

void TConditionals::Push(bool condition) {
    // Inside skipped code no branch is compiled, whatever its condition.
    const bool active = Active() && condition;
    FCondStack.push_back({active, active || !Active()});
    FInactiveLevels += !active;
}

void TConditionals::NextBranch(bool condition) {
    if (FCondStack.empty())
        return;
    TLevel& level = FCondStack.back();
    const bool active = !level.Taken && condition;
    FInactiveLevels += int(!active) - int(!level.Active);
    level.Active = active;
    level.Taken = level.Taken || active;
}

void TConditionals::Pop() {
    if (FCondStack.empty())
        return;
    FInactiveLevels -= !FCondStack.back().Active;
    FCondStack.pop_back();
}

void SetProjectDefinesFinder(TFindProjectDefines finder) {
    Finder = std::move(finder);
    std::scoped_lock lock(KnownDefinesLock);
    KnownDefines.clear();
}

namespace {
/// Never destroyed: a scan on a worker thread, such as the reading of the run-time library's sources behind the
/// debugger, may still ask while the IDE ends.
struct TScanFinder {
    std::mutex Lock;
    Ref<IUnitNamesFinder> Finder;
    const std::shared_ptr<const TTextSet> None = std::make_shared<const TTextSet>();
};
TScanFinder& ScanFinder() {
    static auto& finder = *new TScanFinder;
    return finder;
}
}  // namespace

void SetUnitNamesFinder(Ref<IUnitNamesFinder> finder) {
    std::scoped_lock lock(ScanFinder().Lock);
    ScanFinder().Finder = std::move(finder);
}

std::shared_ptr<const TTextSet> UnitNamesOf(std::string_view unitName, std::string_view fileName) {
    Ref<IUnitNamesFinder> finder;
    {
        std::scoped_lock lock(ScanFinder().Lock);
        finder = ScanFinder().Finder;
    }
    return finder ? finder->Find(unitName, fileName) : ScanFinder().None;
}

void TUnitNamesAsked::Note(std::string_view unitName, std::string_view fileName,
                           std::shared_ptr<const TTextSet> names) {
    const auto same = [&](const TAsked& asked) {
        return SameText(asked.UnitName, unitName) && asked.FileName == fileName;
    };
    if (std::ranges::none_of(FAsked, same))
        FAsked.push_back({std::string(unitName), std::string(fileName), std::move(names)});
}

void TUnitNamesAsked::Add(const TUnitNamesAsked& other) {
    // Told otherwise at another moment, either answer may be the one that no longer holds.
    for (const TAsked& asked : other.FAsked)
        if (std::ranges::none_of(FAsked, [&](const TAsked& known) {
                return SameText(known.UnitName, asked.UnitName) && known.FileName == asked.FileName &&
                       known.Names == asked.Names;
            }))
            FAsked.push_back(asked);
}

bool TUnitNamesAsked::Outdated() const {
    // The finder keeps one set for a unit until what it declares changes.
    return std::ranges::any_of(
        FAsked, [](const TAsked& asked) { return UnitNamesOf(asked.UnitName, asked.FileName) != asked.Names; });
}

namespace {

/// What the default symbols depend on. The target is this machine's alone, whose symbols are fixed.
struct TCondSymsKey {
    const ormic::TCompilerMode* Mode;
    bool Managed;
    TStrings Defines;
    auto operator<=>(const TCondSymsKey&) const = default;
};

TTextSet BuildCondSyms(const TCondSymsKey& key) {
    TTextSet symbols(std::begin(ormic::TargetSymbols), std::end(ormic::TargetSymbols));
    symbols.insert({"ORMIC150", "CONDITIONALEXPRESSIONS"});
    if (key.Mode)
        symbols.insert(key.Mode->Symbols.begin(), key.Mode->Symbols.end());
    if (key.Managed)
        symbols.insert({"CIL", "MANAGEDCODE", "CLR"});
    else
        symbols.insert({"NATIVECODE", "ASSEMBLER", "UNICODE"});
    symbols.insert(key.Defines.begin(), key.Defines.end());
    return symbols;
}

/// The sets built lately, one for each key. Never destroyed, as a scan on a worker thread may still ask while the
/// IDE ends.
struct TCondSymsCache {
    /// The projects of a session have a few keys between them; more are dropped all at once.
    static constexpr size_t MostKeys = 16;
    std::mutex Lock;
    std::map<TCondSymsKey, std::shared_ptr<const TTextSet>> Sets;
};
TCondSymsCache& CondSymsCache() {
    static auto& cache = *new TCondSymsCache;
    return cache;
}

std::unique_ptr<TKeptJob>& CompilerModesReader() {
    static std::unique_ptr<TKeptJob> reader;
    return reader;
}

}  // namespace

void InitConditionals() {
    CompilerModesReader() = SharedWorkers().Run("Compiler modes", [](const TKeptJob&) { ormic::CompilerModes(); });
}

void DoneConditionals() {
    CompilerModesReader().reset();
}

std::shared_ptr<const TTextSet> DefaultCondSyms(std::string_view fileName) {
    const auto project = ProjectDefinesOf(std::string(fileName));
    // The compiler runs in the mode that the IDE's -Sd switch selects until a file names a mode of its own.
    TCondSymsKey key{ormic::CompilerModes().SelectedBy('d'),
                     SameText(project ? project->Personality : DefaultPersonality(), ManagedPersonality),
                     project ? project->Defines : TStrings{}};
    TCondSymsCache& cache = CondSymsCache();
    const std::scoped_lock lock(cache.Lock);
    if (const auto known = cache.Sets.find(key); known != cache.Sets.end())
        return known->second;
    if (cache.Sets.size() >= TCondSymsCache::MostKeys)
        cache.Sets.clear();
    auto symbols = std::make_shared<const TTextSet>(BuildCondSyms(key));
    cache.Sets.emplace(std::move(key), symbols);
    return symbols;
}

}  // namespace pellam
