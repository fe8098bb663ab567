/*
 * Turns requests such as renaming the module or adding to a uses clause into text edits at the
 * positions of the manager's last parse. Changes to the module name and the uses clauses validate
 * first, so that those positions match the text, then queue their edits inside Edit, which commits
 * them in one go and marks the parse outdated. The cached managers of the same module are told as
 * well, since they may hold parses of their own. The searches for an ancestor class and for
 * comments scan the source directly and need no parse.
 */
#include "pellam/source-model/updaters/PascalCodeUpdater.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/UpdaterLists.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

constexpr int InvalidIdentHelp = 5135, ReservedWordHelp = 5140;

[[noreturn]] void InvalidIdent(std::string_view name) {
    throw EModuleError(Format("'%s' is not a valid identifier", name), InvalidIdentHelp);
}

}  // namespace

void ValidateIdent(std::string_view name) {
    if (!IsValidIdent(name) && !IsValidIdentEx(name))
        InvalidIdent(name);
    // A reserved word can be well formed as an identifier, so it needs a check of its own.
    if (IsPascalReservedWord(name))
        throw EModuleError(Format("'%s' is a reserved word", name), ReservedWordHelp);
}

void ValidateModuleName(std::string_view name) {
    for (const auto& part : Split(name, ".")) {
        // Tested here before ValidateIdent does the same, so that the error shows the whole dotted
        // name and not just the part that failed. In `Forms.2nd` the second part fails and the
        // message quotes `Forms.2nd`.
        if (!IsValidIdent(part) && !IsValidIdentEx(part))
            InvalidIdent(name);
        ValidateIdent(part);
    }
}

TPascalCodeUpdater::TPascalCodeUpdater(Ref<TPascalCodeManager> codeManager, bool toldOfChanges)
    : TCodeUpdater(codeManager->Source()), FCodeManager(codeManager), FSource(codeManager->Source()) {
    if (!toldOfChanges)
        FCodeManager->Modified();
}

// An edit through this manager would leave the parse of another one in the cache stale. The
// GetCurrent getters give null when the cache holds a different module, and they create nothing.
void TPascalCodeUpdater::Modified() {
    FCodeManager->Modified();
    if (const auto cached = ManagerCache().GetCurrentCodeManager(FCodeManager->Module()))
        cached->Modified();
    if (const auto cached = ManagerCache().GetCurrentUnitManager(FCodeManager->Module()))
        cached->Modified();
}

void TPascalCodeUpdater::ModuleClosed() {
    ManagerCache().Clear();
}

// With `start` equal to `end` this only inserts, and with an empty text it only deletes. Nothing
// changes until the queue is committed, so call it from within Edit.
void TPascalCodeUpdater::Replace(int start, int end, std::string_view text, TAddType addType) {
    if (start < end)
        Delete(start, end);
    if (!text.empty())
        Add(start, text, addType);
}

void TPascalCodeUpdater::Edit(const std::function<void()>& queueEdits, TCommitKind kind) {
    // Runs on each way out: when queueing or committing throws, no edit is left over for the next
    // operation. Positions read before an Edit no longer fit the text after it and have to be read
    // anew.
    TFinally done([this] {
        Clear();
        // The qualified call keeps an override in a derived updater from running here.
        TPascalCodeUpdater::Modified();
    });
    queueEdits();
    CommitUpdates(kind);
}

void TPascalCodeUpdater::SetModuleName(std::string_view name) {
    Validate();
    if (const TModuleHeader header = FCodeManager->Header(); header.NameLen > 0 && header.Name != name)
        Edit([&] { Replace(header.NamePos, header.NamePos + header.NameLen, name); });
}

// Finds `TBase` in `TThing = class(TBase)`. A mention of the class in another context fails one of
// the token tests, and the search goes on from there. The result is empty when no declaration
// matches.
std::string TPascalCodeUpdater::GetAncestorClassName(std::string_view className) {
    TPascalScanner scanner;
    scanner.StartScanner(FSource);
    while (scanner.ScanFindSymbol(className)) {
        if (scanner.NextToken() != '=' || scanner.NextSymbol() != tk::Class || scanner.NextToken() != '(' ||
            scanner.NextToken() != tk::Ident)
            continue;
        std::string ancestor = scanner.GetTokenIdent();
        if (TTokenSet{')', ','}.Has(scanner.NextToken()))
            return ancestor;
    }
    return {};
}

TStrings TPascalCodeUpdater::GetAdditionalFiles() {
    TStrings files;
    for (const auto& extension : FCodeManager->GetAdditionalFileExt())
        files.push_back(ChangeFileExt(FSource->GetFileName(), extension));
    return files;
}

// Uses clauses

TStrings TPascalCodeUpdater::GetUsedInterfaceUnits() {
    // An invalid source gives an empty list and no error, so an empty answer does not prove that
    // the clause is empty.
    return SourceIsValid() ? GetTableUnits(FCodeManager->Uses.Symbols) : TStrings{};
}

TStrings TPascalCodeUpdater::GetUsedImplementationUnits() {
    return SourceIsValid() ? GetTableUnits(FCodeManager->Imports.Symbols) : TStrings{};
}

TStrings TPascalCodeUpdater::GetUsedPackages() {
    if (!SourceIsValid())
        return {};
    const bool onlyThoseUsed = AppIniFile().ReadBool("Compiling", "Smart Use Libs", true);
    const auto isUsed = [this](const std::string& unit) { return Imports(unit); };
    TStrings names;
    for (const auto& package : Packages().Items()) {
        // With the setting on, one imported unit is enough to want its package. With it off, the
        // imports play no part and only design-time packages are left out.
        const bool wanted = onlyThoseUsed ? std::ranges::any_of(package->Info().Contains, isUsed)
                                          : !package->Info().Flags.DesigntimeOnly();
        if (wanted && IndexText(package->GetSymbolFileName(), names) < 0)
            names.push_back(package->GetSymbolFileName());
    }
    return names;
}

bool TPascalCodeUpdater::Imports(std::string_view unitName) {
    FCodeManager->CheckParsed();
    return FCodeManager->Uses.Symbols.Contains(unitName) || FCodeManager->Imports.Symbols.Contains(unitName);
}

void TPascalCodeUpdater::ImportUnit(std::string_view unitName, bool toInterface) {
    if (unitName.empty())
        return;
    Validate();
    // A program or library has one uses clause, whichever section the caller names.
    if (FCodeManager->HasOneUsesClause())
        toInterface = true;
    const TUsesClause& target = toInterface ? FCodeManager->Uses : FCodeManager->Imports;
    const TUsesClause& other = toInterface ? FCodeManager->Imports : FCodeManager->Uses;
    const auto section = [](bool isInterface) { return isInterface ? "INTERFACE" : "IMPLEMENTATION"; };
    if (other.Symbols.Contains(unitName))
        throw Exception(
            Format("Unit \"%s\" is already listed in the %s uses section", unitName, section(!toInterface)));
    if (target.InsertPos == 0)
        throw EParseError(
            Format("Location of %s uses section not found. Could not import unit.", section(toInterface)));
    // A unit that the target clause already lists is no error, so the call may be repeated.
    if (!target.Symbols.Contains(unitName))
        Edit([&] { AddToClause({std::string(unitName)}, target); });
}

void TPascalCodeUpdater::EnsureUnitsUsed(const TStrings& unitNames) {
    // Also true for an empty list, so a call with nothing to add returns before Validate can
    // throw.
    if (std::ranges::all_of(unitNames, &std::string::empty))
        return;
    Validate();
    // A unit that both clauses name does not compile.
    TStrings wanted = unitNames;
    // ImportUnit throws for a unit of the other clause, while this drops it and adds the rest.
    std::erase_if(wanted, [this](const auto& name) { return FCodeManager->Imports.Symbols.Contains(name); });
    Edit([&] { DoEnsureUnitsUsed(wanted, FCodeManager->Uses); });
}

void TPascalCodeUpdater::DoEnsureUnitsUsed(const TStrings& unitNames, const TUsesClause& clause) {
    TStrings missing;
    for (const auto& name : unitNames) {
        // `Vcl.Forms` counts as present when the clause lists `Forms`. For a name without a dot,
        // rfind gives npos, which wraps to 0 when 1 is added, so the whole name is looked up
        // again.
        const bool present = clause.Symbols.Contains(name) || clause.Symbols.Contains(name.substr(name.rfind('.') + 1));
        if (!name.empty() && !present && IndexText(name, missing) < 0)
            missing.push_back(name);
    }
    if (clause.InsertPos > 0 && !missing.empty())
        AddToClause(missing, clause);
}

void TPascalCodeUpdater::AddToClause(const TStrings& unitNames, const TUsesClause& clause) {
    constexpr int Indent = 2;
    const std::string list = Join(unitNames, ",| ");
    // An empty clause is written whole, with its keyword and semicolon. Otherwise the text begins
    // with a comma and has no semicolon, so InsertPos must lie right behind the last name.
    Add(clause.InsertPos, clause.Symbols.Empty() ? "\r\n\r\n" + FormatText("uses " + list + ";", 0, Indent)
                                                 : FormatText(",| " + list, clause.InsertCol, Indent));
}

TStrings TPascalCodeUpdater::FilterUsedUnits(const TStrings& unitNames) {
    const std::string ownName = GetModuleName();
    TStrings needed = unitNames;
    std::erase_if(needed, [&](std::string_view name) {
        // Tries `A.B.C`, then `B.C`, then `C`. On the last part find gives npos, so min picks the
        // size less 1, and the 1 added removes the rest and ends the loop.
        for (; !name.empty(); name.remove_prefix(std::min(name.find('.'), name.size() - 1) + 1))
            if (Imports(name) || IndexText(name, {ownName, "System", "Quorvel.Sarvik.System"}) >= 0)
                return true;
        return false;
    });
    return needed;
}

// To-do items

bool TPascalCodeUpdater::CanAddTodo(std::string_view fileName) {
    return SameFileName(fileName, FSource->GetFileName());
}

// Does not validate: the caller's positions must fit the text as it is now.
void TPascalCodeUpdater::UpdateText(int start, int end, std::string_view text) {
    Edit([&] { Replace(start, end, text); }, TCommitKind::Undoable);
}

void TPascalCodeUpdater::ParseItems(const std::function<void(std::string_view, int)>& report) {
    constexpr size_t TooLongForAnItem = 4096;
    TPascalToDoScanner scanner;
    scanner.StartScanner(FSource);
    while (scanner.NextTokenComment() != tk::EndOfFile)
        if (scanner.Token() == tk::Comment && scanner.TokenText().size() < TooLongForAnItem)
            report(scanner.TokenText(), scanner.GetTokenPos());
}

}  // namespace pellam
