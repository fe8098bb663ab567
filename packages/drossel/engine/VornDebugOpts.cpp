/*
 * Holds the options of a debugger and moves them between the settings, the debugger manager and
 * the code that asks for them. InitDebugOptions creates the one global object, whose constructor
 * gathers the default language exceptions and registers the event-log kinds before LoadOptions
 * lays the stored values over them. AddDefaultExceptions appends groups of exception codes to that
 * object later, so it has to run after InitDebugOptions. Most setters end in Changed, which sends
 * an event or, between BeginUpdate and EndUpdate, notes that one is due. GlobalOptionsChanged goes
 * the other way: it takes the event-log choices back from the manager and saves them.
 */
#include "drossel/engine/VornDebugOpts.h"

#include "base/Format.h"
#include "base/IniFile.h"
#include "plugin-api/DebugManager.h"
#include "plugin-api/Debugger.h"
#include "plugin-api/Personalities.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/services/AppStrs.h"

namespace drossel {
namespace {

constexpr std::string_view Key = TVornDebugOptions::BaseRegKey;
// The subkeys hang below Key, so the colours are stored under "Debugging\Olvanta Debuggers\Event
// Log Colors". LoadOptions, SaveOptions and AddDefaultExceptions build their paths from these same
// constants; a changed text cuts users off from what they stored.
const std::string ColorsKey = std::string(Key) + "\\Event Log Colors";
const std::string LangExKey = std::string(Key) + "\\Language Exception Classes";
const std::string EvaluatorsKey = std::string(Key) + "\\Evaluators";
const std::string ExceptionCodesKey = std::string(Key) + "\\ExceptionCodes";
// Stored in the same key as the ranges of a group, so AddDefaultExceptions has to skip this name
// when it reads the ranges.
constexpr std::string_view ExpandedValue = "ExceptionTypeExpanded";

// The manager finds switches and colours by these texts, so the constructor, LoadOptions and
// GlobalOptionsChanged must use the same ones.
constexpr std::string_view OutputMessages = "Output Messages", WindowsMessages = "Windows Messages",
                           BreakpointStackDump = "Breakpoint Stack Dump";

// Owned by the InitDebugOptions and DoneDebugOptions pair and null outside it. InitCount is the
// number of InitDebugOptions calls not yet matched.
TVornDebugOptions* Global = nullptr;
int InitCount = 0;

// A stored text that is no colour counts like a missing one: the fallback text is parsed instead,
// and clWindow is the last resort.
TColor ReadColor(const TCustomIniFile& ini, std::string_view name, std::string_view fallback) {
    return TryStringToColor(ini.ReadString(ColorsKey, name, fallback))
        .value_or(TryStringToColor(fallback).value_or(clWindow));
}

/// The low eight bits of a stored number, as the older settings have it; a text that is no number sets the flag.
bool ReadIgnoreFlag(std::string_view text) {
    const auto value = TryStrToInt(Trim(text));
    // With the mask, "256" reads as not ignored, since its low byte is 0, while "1" and "-1" read
    // as ignored.
    return !value || (*value & 0xFF) != 0;
}

/// The pieces between "," and ";", without the blanks and tabs around them; empty pieces are left out.
TStrings SplitCodes(std::string_view text) {
    TStrings parts;
    size_t start = 0;
    // The last piece ends at text.size(), which sets start one past it and ends the loop. "1, 0;"
    // gives "1" and "0"; the empty piece after the semicolon is dropped, and an empty text gives
    // an empty list.
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(",;", start), text.size());
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.remove_suffix(1);
        if (!part.empty())
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

/// "stop,run handled" as stored for a range; a value of fewer than two parts leaves the range as it is.
void ReadRangeSwitches(std::string_view value, TExceptionRange& range) {
    // "0,1" means do not stop and run as handled. A part that is no number counts as 1 for
    // stopping and as 0 for handling; parts after the second are ignored.
    const TStrings parts = SplitCodes(value);
    if (parts.size() < 2)
        return;
    range.StopOnEx = StrToIntDef(parts[0], 1) != 0;
    range.RunHandled = StrToIntDef(parts[1], 0) != 0;
}

/// A range that the settings name by its codes, "low,high".
TExceptionRange StoredRange(std::string_view name) {
    TExceptionRange range{.Name = std::string(name), .DisplayName = std::string(name)};
    // Codes are read as signed decimals and then taken as unsigned, so "-1073741819" becomes
    // 0xC0000005. A name that does not split into exactly two pieces leaves both bounds at 0. The
    // switches stay off until the caller applies ReadRangeSwitches.
    if (const TStrings codes = SplitCodes(name); codes.size() == 2) {
        range.LowVal = static_cast<uint32_t>(StrToIntDef(codes[0], 2147483647));
        range.HiVal = static_cast<uint32_t>(StrToIntDef(codes[1], -2147483647 - 1));
    }
    return range;
}

/// The language exceptions that older versions listed among the defaults, for classes that no program built here has,
/// in the order in which they stored them, right after the defaults that remain, and in the state they had.
struct TRetiredDefault {
    std::string_view Name;
    bool Ignored;
};
// RetiredDefaultsStored compares this table position by position with the stored entries, so both
// the order and the states here are part of the test.
constexpr TRetiredDefault RetiredDefaults[] = {
    {"Microsoft DAO Exceptions", true},
    {"System.Threading.SynchronizationLockException", true},
    {"System.Threading.ThreadAbortException", true},
};

/// Which of the stored language exceptions are retired defaults as an older version stored them: the whole run of
/// them in their order, with nothing before it but the defaults that remain, each in its default's state. One that the
/// user set otherwise is the user's, and so is an entry of the same name stored anywhere else.
std::vector<bool> RetiredDefaultsStored(const std::vector<std::pair<std::string, std::string>>& stored,
                                        std::span<const TLanguageException> defaults) {
    // One flag for each stored entry, at the same index, all false at first; the early returns
    // below therefore mean that nothing is retired.
    std::vector<bool> retired(stored.size());
    size_t first = 0;
    // Steps over the leading entries that are still defaults, in whatever order they come. The
    // first other name is where the retired run must start.
    while (first < stored.size() &&
           std::ranges::any_of(
               defaults,
               [&](const TLanguageException& entry) { return SameText(entry.ExceptionName, stored[first].first); }))
        ++first;
    // Also keeps the indexing below within the list, since first + index can reach no further than
    // the entries counted here.
    if (stored.size() - first < std::size(RetiredDefaults))
        return retired;
    // The names are checked as a whole before a single entry is marked: one that differs means the
    // run was not stored as a block, and all entries are kept.
    for (size_t index = 0; index < std::size(RetiredDefaults); ++index)
        if (!SameText(stored[first + index].first, RetiredDefaults[index].Name))
            return retired;
    // States are judged one by one. With two remaining defaults followed by the three retired
    // names stored as 1, 0 and 1, first is 2, entries 2 and 4 are retired, and entry 3 stays
    // because its state differs from the table's.
    for (size_t index = 0; index < std::size(RetiredDefaults); ++index)
        retired[first + index] = ReadIgnoreFlag(stored[first + index].second) == RetiredDefaults[index].Ignored;
    return retired;
}

}  // namespace

std::span<const TExceptionRange> TExceptionRangeList::GetListForItem(std::string_view name) const {
    // The comparison is exact, unlike the SameText used for stored names. The span points into
    // this list, so it must not be kept across a change of the list, such as SetExceptionList
    // makes.
    const auto found = std::ranges::find(*this, name, &TExceptionRangeListItem::Name);
    return found == end() ? std::span<const TExceptionRange>() : found->List;
}

TVornDebugOptions::TVornDebugOptions(IOTAProcess* process) : FProcessObject(process) {
    InitOptionsLists();
    // A process copy stops here, with its exception defaults filled in, because the kinds are
    // registered once for the global options.
    if (process || !DebuggerManagerServices)
        return;
    // The kernel here reports no window messages and no calls between objects of other processes: the event log offers
    // neither a switch nor colours for them. The switch stored for window messages is kept as it was, and plug-ins
    // still set and read it by its name.
    DebuggerManagerServices->AddEventLogOptionType(OutputMessages);
    // LoadOptions and GlobalOptionsChanged touch the window-message switch under the same
    // condition, so that they do not ask for a kind that was not registered here.
    if (tavrin::DebugMgr)
        tavrin::DebugMgr->AddUnlistedEventLogOptionType(WindowsMessages);
    for (std::string_view kind : {"Output Debug String", "Exception Raised", "Breakpoint Stack Dump"})
        DebuggerManagerServices->AddEventLogColorType(kind);
}

// Collects the default language exceptions of the personalities that have a debugger trait. When
// two offer the same display name, whatever its case, the first one wins and its ignore state
// counts.
void TVornDebugOptions::InitOptionsLists() {
    // Set before the early return, so that without personality services the count says that there
    // are no defaults.
    FDefLangExCount = 0;
    const auto personalities = PersonalityServices();
    if (!personalities)
        return;
    for (const std::string& personality : personalities->GetPersonalities()) {
        const auto trait = personalities->FindTrait<IOTADebuggerTrait>(personality);
        if (!trait)
            continue;
        for (const TDefaultLanguageException& entry : trait->GetDefaultLanguageExceptions()) {
            const bool known = std::ranges::any_of(FExceptionClassesList, [&](const TLanguageException& e) {
                return SameText(e.DisplayName, entry.DisplayName);
            });
            if (!known)
                FExceptionClassesList.push_back({std::string(entry.ExceptionClassName), std::string(entry.DisplayName),
                                                 Split(entry.TypeNames, ";"), entry.Ignored});
        }
    }
    // Right because the list held nothing but defaults until now. Later code appends user entries
    // behind them, which keeps the first FDefLangExCount entries the defaults.
    FDefLangExCount = static_cast<int>(FExceptionClassesList.size());
}

void TVornDebugOptions::EndUpdate() {
    // Updates nest: after two BeginUpdate calls and several changes, the first EndUpdate sends
    // nothing and the second sends one event. An EndUpdate without a BeginUpdate does nothing. The
    // count must be 0 before Changed is called, or Changed would only set the flag again.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
        FChanged = false;
        Changed();
    }
}

void TVornDebugOptions::Changed() {
    FChanged = true;
    if (FUpdateCount > 0)
        return;
    // Cleared before sending, so that a listener that opens and closes an update without changing
    // anything does not set off a second event.
    FChanged = false;
    if (FProcessObject)
        EvProcessOptionsChanged.Send();
    else
        EvVornDebugOptionsChanged.Send();
}

// An option is copied only if it is listed here, so a new one needs its own line. The process, the
// listeners and the remembered stop decisions are not copied; the setter of the class list drops
// those decisions when the list differs.
void TVornDebugOptions::Assign(const TVornDebugOptions& source) {
    BeginUpdate();
    SetExceptionList(source.FExceptionList);
    SetExceptionClassesList(source.FExceptionClassesList);
    // These three are assigned directly: a difference in them alone sends no event.
    FDefLangExCount = source.FDefLangExCount;
    FEvaluatorList = source.FEvaluatorList;
    FConstantEvaluator = source.FConstantEvaluator;
    SetInspectorsStayOnTop(source.FInspectorsStayOnTop);
    SetInspectorsShowInherited(source.FInspectorsShowInherited);
    SetInspectorsShowQualNames(source.FInspectorsShowQualNames);
    SetInspectorsSortByName(source.FInspectorsSortByName);
    SetDebugSpawnedProcesses(source.FDebugSpawnedProcesses);
    SetAllowCOMCrossProcessStepping(source.FAllowCOMCrossProcessStepping);
    SetDisableMultipleEvaluators(source.FDisableMultipleEvaluators);
    SetLogWindowMessages(source.FLogWindowMessages);
    SetLogOdsMessages(source.FLogOdsMessages);
    SetLogBreakpointStackColorFG(source.FLogBreakpointStackColorFG);
    SetLogBreakpointStackColorBG(source.FLogBreakpointStackColorBG);
    SetLogAppDomainMessages(source.FLogAppDomainMessages);
    SetLogMDAMessages(source.FLogMDAMessages);
    SetLogAppDomainCreatedColorFG(source.FLogAppDomainCreatedColorFG);
    SetLogAppDomainCreatedColorBG(source.FLogAppDomainCreatedColorBG);
    SetLogAppDomainDeletedColorFG(source.FLogAppDomainDeletedColorFG);
    SetLogAppDomainDeletedColorBG(source.FLogAppDomainDeletedColorBG);
    SetLogMDAColorFG(source.FLogMDAColorFG);
    SetLogMDAColorBG(source.FLogMDAColorBG);
    SetStopOnLanguageExceptions(source.FStopOnLanguageExceptions);
    SetDebugSymbolSearchPath(source.FDebugSymbolSearchPath);
    SetDebugSourcePath(source.FDebugSourcePath);
    SetDefaultInspectorRangeCount(source.FDefaultInspectorRangeCount);
    SetDisViewType(source.FDisViewType);
    SetIgnoreNonUserBreakpoints(source.FIgnoreNonUserBreakpoints);
    SetAllowUTF8EncodedOutputDebugString(source.FAllowUTF8EncodedOutputDebugString);
    SetDisassemblyCaching(source.FDisassemblyCaching);
    SetIsClassDerivedCaching(source.FIsClassDerivedCaching);
    EndUpdate();
}

void TVornDebugOptions::SetExceptionList(const TExceptionRangeList& list) {
    // An equal list sends no event and leaves spans handed out by GetListForItem valid.
    if (list == FExceptionList)
        return;
    FExceptionList.Assign(list);
    Changed();
}

void TVornDebugOptions::SetExceptionClassesList(std::vector<TLanguageException> list) {
    if (list == FExceptionClassesList)
        return;
    // The remembered decisions follow from the list, so they must go whenever it is replaced. An
    // equal list returns above and keeps them.
    FShouldStopOnExceptionCache.clear();
    FExceptionClassesList = std::move(list);
    Changed();
}

void TVornDebugOptions::IgnoreExceptionClass(std::string_view className) {
    // Works on a copy and hands it to the setter, which compares it with the current list, drops
    // the remembered decisions and signals. Changing the list in place would skip all of that; a
    // class that is already ignored changes nothing.
    auto list = FExceptionClassesList;
    auto found = std::ranges::find_if(list, [&](const TLanguageException& entry) {
        return std::ranges::any_of(entry.TypeNames, [&](const std::string& name) { return SameText(name, className); });
    });
    // Marking the first match is enough, because ShouldStopOnException lets a single ignoring
    // match decide.
    if (found != list.end())
        found->IgnoreException = true;
    else
        list.push_back({std::string(className), std::string(className), {std::string(className)}, true});
    SetExceptionClassesList(std::move(list));
}

std::string TVornDebugOptions::GetEvaluator(int id) const {
    const auto found = std::ranges::find(FEvaluatorList, id, &std::pair<std::string, int>::second);
    return found == FEvaluatorList.end() ? std::string() : found->first;
}

// Most values fall back on the current one, so a setting that is not stored leaves the option
// alone. The inherited switch, the inspector range, the log switches and the colours fall back on
// fixed defaults instead. The update pair turns the whole load into at most one event.
void TVornDebugOptions::LoadOptions(const TCustomIniFile& ini) {
    BeginUpdate();
    SetStopOnLanguageExceptions(ini.ReadBool(Key, "Break On Language Exceptions", FStopOnLanguageExceptions));
    SetInspectorsStayOnTop(ini.ReadBool(Key, "InspectorsStayOnTop", FInspectorsStayOnTop));
    SetInspectorsShowQualNames(ini.ReadBool(Key, "InspectorsShowQualNames", FInspectorsShowQualNames));
    SetInspectorsShowInherited(ini.ReadBool(Key, "InspectorsShowInherited", true));
    SetInspectorsSortByName(ini.ReadBool(Key, "InspectorsSortByName", FInspectorsSortByName));
    SetViewCPUOnException(ini.ReadBool(Key, "ViewCPUOnException", FViewCPUOnException));
    SetInspectXObjectOnException(ini.ReadBool(Key, "InspectExceptionObject", FInspectXObjectOnException));
    SetDebugSpawnedProcesses(ini.ReadBool(Key, "Debug Spawned Processes", FDebugSpawnedProcesses));
    SetAllowCOMCrossProcessStepping(
        ini.ReadBool(Key, "Allow COM Cross-process Stepping", FAllowCOMCrossProcessStepping));
    SetDisableMultipleEvaluators(ini.ReadBool(Key, "Disable Multiple Evaluators", FDisableMultipleEvaluators));
    SetDebugSymbolSearchPath(ini.ReadString(Key, "Debug Symbols Search Path", FDebugSymbolSearchPath));
    SetDebugSourcePath(ini.ReadString(Key, "Debug Source Path", FDebugSourcePath));
    SetDefaultInspectorRangeCount(ini.ReadInteger(Key, "DefaultInspectorRange", 131072));
    // Any stored number other than 0 selects the standalone view.
    SetDisViewType(ini.ReadInteger(Key, "Disassembly View Type", static_cast<int>(FDisViewType)) != 0
                       ? TDisassemblyViewType::dvtStandalone
                       : TDisassemblyViewType::dvtIntegrated);
    SetIgnoreNonUserBreakpoints(ini.ReadBool(Key, "Ignore Non-User Breakpoints", FIgnoreNonUserBreakpoints));
    SetAllowUTF8EncodedOutputDebugString(
        ini.ReadBool(Key, "Allow UTF8-encoded data in OutputDebugStringA calls", FAllowUTF8EncodedOutputDebugString));
    SetDisassemblyCaching(ini.ReadBool(Key, "Allow Disassembly Caching", FDisassemblyCaching));
    SetIsClassDerivedCaching(ini.ReadBool(Key, "IsClassDerived Caching", FIsClassDerivedCaching));

    // Bit 1 is window messages and bit 2 is output debug strings, as SaveOptions packs them. The
    // default of 2 logs the debug strings but not the window messages.
    const int logOptions = ini.ReadInteger(Key, "Win32LogOptions", 2);
    SetLogWindowMessages(logOptions & 1);
    SetLogOdsMessages(logOptions & 2);
    // The manager has to learn the loaded values, because GlobalOptionsChanged reads them back
    // from it and would otherwise overwrite them with whatever the manager held.
    if (DebuggerManagerServices) {
        DebuggerManagerServices->SetEventLogOption(OutputMessages, FLogOdsMessages, nullptr);
        if (tavrin::DebugMgr)
            DebuggerManagerServices->SetEventLogOption(WindowsMessages, FLogWindowMessages, nullptr);
    }
    SetLogBreakpointStackColorFG(ReadColor(ini, "Breakpoint Stack FG", "$2080FF"));
    SetLogBreakpointStackColorBG(ReadColor(ini, "Breakpoint Stack BG", "clWindow"));
    if (DebuggerManagerServices)
        DebuggerManagerServices->SetEventLogColorOption(BreakpointStackDump,
                                                        {FLogBreakpointStackColorFG, FLogBreakpointStackColorBG});

    // Bit 1 is application domains and bit 2 is managed debug assistants; the default of 3 turns
    // both on.
    const int dotNetOptions = ini.ReadInteger(Key, "DotNetLogOptions", 3);
    SetLogAppDomainMessages(dotNetOptions & 1);
    SetLogMDAMessages(dotNetOptions & 2);
    SetLogAppDomainCreatedColorFG(ReadColor(ini, "Application Domain Created FG", "clGreen"));
    SetLogAppDomainCreatedColorBG(ReadColor(ini, "Application Domain Created BG", "clWindow"));
    SetLogAppDomainDeletedColorFG(ReadColor(ini, "Application Domain Deleted FG", "clMoneyGreen"));
    SetLogAppDomainDeletedColorBG(ReadColor(ini, "Application Domain Deleted BG", "clWindow"));
    SetLogMDAColorFG(ReadColor(ini, "Managed Debug Assistant FG", "clFuchsia"));
    SetLogMDAColorBG(ReadColor(ini, "Managed Debug Assistant BG", "clWindow"));

    // Starts from the present list, so a default without a stored entry keeps its state.
    auto classes = FExceptionClassesList;
    const auto stored = ini.ReadSectionValues(LangExKey);
    // The count is capped at the size of the list, since SetExceptionClassesList can put in a
    // shorter list without touching FDefLangExCount.
    const std::vector<bool> retired = RetiredDefaultsStored(
        stored,
        std::span(FExceptionClassesList).first(std::min<size_t>(FDefLangExCount, FExceptionClassesList.size())));
    for (size_t index = 0; index < stored.size(); ++index) {
        // A retired entry does not enter the list, so the next SaveOptions, which erases the
        // section and writes the list, leaves it out of the settings.
        if (retired[index])
            continue;
        const auto& [name, value] = stored[index];
        auto found = std::ranges::find_if(
            classes, [&](const TLanguageException& entry) { return SameText(entry.ExceptionName, name); });
        // An unknown name becomes a user entry that matches just the class of that name. It goes
        // to the end to keep the defaults in front. A name stored twice finds the entry again, and
        // the later value wins.
        if (found == classes.end())
            found = classes.insert(classes.end(), {name, name, {name}, false});
        found->IgnoreException = ReadIgnoreFlag(value);
    }
    SetExceptionClassesList(std::move(classes));

    FConstantEvaluator = ini.ReadString(EvaluatorsKey, "");
    FEvaluatorList.clear();
    for (const auto& [name, value] : ini.ReadSectionValues(EvaluatorsKey))
        if (const int id = StrToIntDef(value, -1); !name.empty() && id > -1)
            FEvaluatorList.emplace_back(name, id);
    EndUpdate();
}

void TVornDebugOptions::SaveOptions(TCustomIniFile& ini) const {
    if (FProcessObject)
        return;
    ini.WriteString(ColorsKey, "Breakpoint Stack FG", ColorToString(FLogBreakpointStackColorFG));
    ini.WriteString(ColorsKey, "Breakpoint Stack BG", ColorToString(FLogBreakpointStackColorBG));
    // Packed as LoadOptions unpacks it: window messages on and debug strings off give 1, both on
    // give 3.
    ini.WriteInteger(Key, "Win32LogOptions", (FLogWindowMessages ? 1 : 0) + (FLogOdsMessages ? 2 : 0));
    for (const auto& [name, color] : {std::pair{"Application Domain Created FG", FLogAppDomainCreatedColorFG},
                                      {"Application Domain Created BG", FLogAppDomainCreatedColorBG},
                                      {"Application Domain Deleted FG", FLogAppDomainDeletedColorFG},
                                      {"Application Domain Deleted BG", FLogAppDomainDeletedColorBG},
                                      {"Managed Debug Assistant FG", FLogMDAColorFG},
                                      {"Managed Debug Assistant BG", FLogMDAColorBG}})
        ini.WriteString(ColorsKey, name, ColorToString(color));
    ini.WriteInteger(Key, "DotNetLogOptions", (FLogAppDomainMessages ? 1 : 0) + (FLogMDAMessages ? 2 : 0));

    ini.WriteBool(Key, "Break On Language Exceptions", FStopOnLanguageExceptions);
    ini.WriteBool(Key, "InspectorsStayOnTop", FInspectorsStayOnTop);
    ini.WriteBool(Key, "InspectorsShowQualNames", FInspectorsShowQualNames);
    ini.WriteBool(Key, "InspectorsShowInherited", FInspectorsShowInherited);
    ini.WriteBool(Key, "InspectorsSortByName", FInspectorsSortByName);

    ini.EraseSection(ExceptionCodesKey);
    for (const auto& group : FExceptionList) {
        // The same path as in AddDefaultExceptions, which is where these values are read back, not
        // in LoadOptions.
        const std::string groupKey = Concat({ExceptionCodesKey, "\\", group.Name});
        ini.WriteBool(groupKey, ExpandedValue, group.Expanded);
        for (const auto& range : group.List)
            ini.WriteString(groupKey, range.Name, Format("%d,%d", range.StopOnEx ? 1 : 0, range.RunHandled ? 1 : 0));
    }

    // Erased first, so that a class no longer in the list does not come back at the next load. The
    // list order puts the defaults ahead of the user's entries.
    ini.EraseSection(LangExKey);
    for (const auto& entry : FExceptionClassesList)
        ini.WriteString(LangExKey, entry.ExceptionName, Format("%d", entry.IgnoreException ? 1 : 0));

    ini.WriteBool(Key, "ViewCPUOnException", FViewCPUOnException);
    ini.WriteBool(Key, "InspectExceptionObject", FInspectXObjectOnException);
    ini.WriteBool(Key, "Debug Spawned Processes", FDebugSpawnedProcesses);
    ini.WriteBool(Key, "Allow COM Cross-process Stepping", FAllowCOMCrossProcessStepping);
    ini.WriteBool(Key, "Disable Multiple Evaluators", FDisableMultipleEvaluators);
    ini.WriteString(Key, "Debug Symbols Search Path", FDebugSymbolSearchPath);
    ini.WriteString(Key, "Debug Source Path", FDebugSourcePath);
    ini.WriteInteger(Key, "DefaultInspectorRange", FDefaultInspectorRangeCount);
    ini.WriteInteger(Key, "Disassembly View Type", static_cast<int>(FDisViewType));
    ini.WriteBool(Key, "Ignore Non-User Breakpoints", FIgnoreNonUserBreakpoints);
    ini.WriteBool(Key, "Allow UTF8-encoded data in OutputDebugStringA calls", FAllowUTF8EncodedOutputDebugString);
}

void TVornDebugOptions::GlobalOptionsChanged() {
    if (!DebuggerManagerServices)
        return;
    // A process's copy takes the switches that the user set for that process.
    const Ref<IOTAProcess> process = FProcessObject;
    // Both switches and both colours may change here; the pair makes that one event. It is sent
    // before the settings are written.
    BeginUpdate();
    SetLogOdsMessages(DebuggerManagerServices->GetEventLogOption(OutputMessages, process));
    if (tavrin::DebugMgr)
        SetLogWindowMessages(DebuggerManagerServices->GetEventLogOption(WindowsMessages, process));
    // The colours are asked for without a process, so a process copy gets the same ones as the
    // global options.
    const auto colors = DebuggerManagerServices->GetEventLogColorOption(BreakpointStackDump);
    SetLogBreakpointStackColorFG(colors.ForegroundColor);
    SetLogBreakpointStackColorBG(colors.BackgroundColor);
    EndUpdate();
    if (tavrin::HasAppIniFile())
        SaveOptions(tavrin::AppIniFile());
}

void TVornDebugOptions::AddDefaultExceptions(std::string_view name, std::string_view displayName,
                                             std::span<const TExceptionRange> ranges, bool displayHex) {
    // Without the global options there is nothing to add to, and the call is dropped.
    if (!Global)
        return;
    TExceptionRangeListItem item{
        .Name = std::string(name), .DisplayName = std::string(displayName), .DisplayHex = displayHex};
    // The confirmation message is left empty rather than taken over from the caller's range.
    for (const TExceptionRange& range : ranges)
        item.List.push_back(
            {range.Name, range.DisplayName, range.LowVal, range.HiVal, range.StopOnEx, range.RunHandled, {}});
    if (tavrin::HasAppIniFile()) {
        const TCustomIniFile& ini = tavrin::AppIniFile();
        const std::string groupKey = Concat({ExceptionCodesKey, "\\", name});
        item.Expanded = ini.ReadBool(groupKey, ExpandedValue, false);
        for (const auto& [valueName, value] : ini.ReadSectionValues(groupKey)) {
            if (SameText(valueName, ExpandedValue))
                continue;
            // Stored switches override the debugger's defaults by name. A name that the debugger
            // did not supply is a range in its own right, whose codes StoredRange takes from the
            // name: "5,9" covers 5 to 9.
            auto found = std::ranges::find_if(
                item.List, [&](const TExceptionRange& range) { return SameText(range.Name, valueName); });
            if (found == item.List.end())
                found = item.List.insert(item.List.end(), StoredRange(valueName));
            ReadRangeSwitches(value, *found);
        }
    }
    // Goes through a copy and the setter, so that listeners hear of the new group. A group of the
    // same name is not replaced; GetListForItem returns the earlier one.
    TExceptionRangeList list = Global->ExceptionList();
    list.push_back(std::move(item));
    Global->SetExceptionList(list);
}

// Stops unless a matching entry is marked as ignored. The StopOnLanguageExceptions switch plays no
// part here.
bool TVornDebugOptions::ShouldStopOnException(std::string_view className, bool caseSensitive, uint32_t generation,
                                              const std::function<bool(std::string_view, std::string_view)>& derives) {
    if (const auto cached = FShouldStopOnExceptionCache.find(std::string(className));
        cached != FShouldStopOnExceptionCache.end()) {
        // A decision from another generation, older or newer, is thrown away and made again, since
        // derives may now answer differently.
        if (cached->second.first == generation)
            return cached->second.second;
        FShouldStopOnExceptionCache.erase(cached);
    }
    // A class that no entry matches stops the program.
    bool stop = true;
    for (const auto& entry : FExceptionClassesList) {
        for (const auto& typeName : entry.TypeNames) {
            // With an ignored entry for EBase, a class EChild that derives from it yields false. A
            // matching entry that is not ignored leaves stop true and the search goes on, so one
            // ignoring match outweighs it wherever it stands. Without derives, only the names are
            // compared.
            const bool same = caseSensitive ? typeName == className : SameText(typeName, className);
            if (same || (derives && derives(className, typeName)))
                stop = !entry.IgnoreException;
            if (!stop)
                break;
        }
        if (!stop)
            break;
    }
    FShouldStopOnExceptionCache[std::string(className)] = {generation, stop};
    return stop;
}

TVornDebugOptions* GlobalVornDebuggerOptions() {
    return Global;
}

void InitDebugOptions() {
    // Later calls just count. Without a settings file the global options keep the values they were
    // built with.
    if (!Global) {
        Global = new TVornDebugOptions;
        if (tavrin::HasAppIniFile())
            Global->LoadOptions(tavrin::AppIniFile());
        InitCount = 0;
    }
    ++InitCount;
}

void DoneDebugOptions() {
    // After two InitDebugOptions calls, the second DoneDebugOptions deletes the object; a surplus
    // call does nothing. Nothing is saved here, so changes that did not go through SaveOptions are
    // lost, and pointers from GlobalVornDebuggerOptions must no longer be used.
    if (InitCount > 0 && --InitCount == 0) {
        delete Global;
        Global = nullptr;
    }
}

}  // namespace drossel
