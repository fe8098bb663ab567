#include "drossel/engine/VornDebugOpts.h"

#include "base/Format.h"
#include "base/IniFile.h"
#include "plugin-api/DebugManager.h"
#include "tavrin/services/AppStrs.h"

namespace drossel {
namespace {

constexpr std::string_view Key = TVornDebugOptions::BaseRegKey;
const std::string ColorsKey = std::string(Key) + "\\Event Log Colors";
const std::string LangExKey = std::string(Key) + "\\Language Exception Classes";

constexpr std::string_view OutputMessages = "Output Messages", WindowsMessages = "Windows Messages",
                           BreakpointStackDump = "Breakpoint Stack Dump";

std::vector<TLanguageException>& Defaults() {
    static std::vector<TLanguageException> defaults;
    return defaults;
}

TVornDebugOptions* Global = nullptr;
int InitCount = 0;

TColor ReadColor(const TCustomIniFile& ini, std::string_view name, std::string_view fallback) {
    return TryStringToColor(ini.ReadString(ColorsKey, name, fallback))
        .value_or(TryStringToColor(fallback).value_or(clWindow));
}

/// The low eight bits of a stored number, as the older settings have it; a text that is no number sets the flag.
bool ReadIgnoreFlag(std::string_view text) {
    const auto value = TryStrToInt(Trim(text));
    return !value || (*value & 0xFF) != 0;
}

}  // namespace

void AddDefaultLanguageExceptions(std::vector<TLanguageException> list) {
    for (auto& entry : list) {
        const bool known = std::ranges::any_of(
            Defaults(), [&](const TLanguageException& e) { return SameText(e.DisplayName, entry.DisplayName); });
        if (!known)
            Defaults().push_back(std::move(entry));
    }
}

TVornDebugOptions::TVornDebugOptions(TProcess* process) : FProcessObject(process), FExceptionClasses(Defaults()) {
    if (process || !DebuggerManagerServices)
        return;
    DebuggerManagerServices->AddEventLogOptionType(OutputMessages);
    DebuggerManagerServices->AddEventLogOptionType(WindowsMessages);
    for (std::string_view kind : {"Output Debug String", "Windows Message Sent", "Windows Message Posted",
                                  "Ole Client Start", "Ole Server Start", "Ole Client End", "Exception Raised",
                                  "Breakpoint Stack Dump"})
        DebuggerManagerServices->AddEventLogColorType(kind);
}

void TVornDebugOptions::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
        FChanged = false;
        Changed();
    }
}

void TVornDebugOptions::Changed() {
    FChanged = true;
    if (FUpdateCount > 0)
        return;
    FChanged = false;
    if (FProcessObject)
        EvProcessOptionsChanged.Send();
    else
        EvVornDebugOptionsChanged.Send();
}

void TVornDebugOptions::Assign(const TVornDebugOptions& source) {
    BeginUpdate();
    if (FExceptionClasses != source.FExceptionClasses) {
        FExceptionClasses = source.FExceptionClasses;
        FShouldStopCache.clear();
        Changed();
    }
    SetInspectorsShowInherited(source.FInspectorsShowInherited);
    SetDebugSpawnedProcesses(source.FDebugSpawnedProcesses);
    SetLogWindowMessages(source.FLogWindowMessages);
    SetLogOdsMessages(source.FLogOdsMessages);
    SetLogBreakpointStackColors(source.FLogBreakpointStackColorFG, source.FLogBreakpointStackColorBG);
    SetStopOnLanguageExceptions(source.FStopOnLanguageExceptions);
    SetViewCPUOnException(source.FViewCPUOnException);
    SetDebugSymbolSearchPath(source.FDebugSymbolSearchPath);
    SetDebugSourcePath(source.FDebugSourcePath);
    SetDefaultInspectorRangeCount(source.FDefaultInspectorRangeCount);
    SetDisViewType(source.FDisViewType);
    SetIgnoreNonUserBreakpoints(source.FIgnoreNonUserBreakpoints);
    SetAllowUtf8OutputDebugString(source.FAllowUtf8OutputDebugString);
    SetIsClassDerivedCaching(source.FIsClassDerivedCaching);
    EndUpdate();
}

void TVornDebugOptions::SetLogBreakpointStackColors(TColor foreground, TColor background) {
    if (foreground == FLogBreakpointStackColorFG && background == FLogBreakpointStackColorBG)
        return;
    FLogBreakpointStackColorFG = foreground;
    FLogBreakpointStackColorBG = background;
    Changed();
}

void TVornDebugOptions::SetExceptionClasses(std::vector<TLanguageException> list) {
    if (list == FExceptionClasses)
        return;
    FShouldStopCache.clear();
    FExceptionClasses = std::move(list);
    Changed();
}

void TVornDebugOptions::IgnoreExceptionClass(std::string_view className) {
    auto list = FExceptionClasses;
    auto found = std::ranges::find_if(list, [&](const TLanguageException& entry) {
        return std::ranges::any_of(entry.TypeNames, [&](const std::string& name) { return SameText(name, className); });
    });
    if (found != list.end())
        found->IgnoreException = true;
    else
        list.push_back({std::string(className), std::string(className), {std::string(className)}, true});
    SetExceptionClasses(std::move(list));
}

void TVornDebugOptions::LoadOptions(const TCustomIniFile& ini) {
    BeginUpdate();
    SetStopOnLanguageExceptions(ini.ReadBool(Key, "Break On Language Exceptions", FStopOnLanguageExceptions));
    SetInspectorsShowInherited(ini.ReadBool(Key, "InspectorsShowInherited", true));
    SetViewCPUOnException(ini.ReadBool(Key, "ViewCPUOnException", FViewCPUOnException));
    SetDebugSpawnedProcesses(ini.ReadBool(Key, "Debug Spawned Processes", FDebugSpawnedProcesses));
    SetDebugSymbolSearchPath(ini.ReadString(Key, "Debug Symbols Search Path", FDebugSymbolSearchPath));
    SetDebugSourcePath(ini.ReadString(Key, "Debug Source Path", FDebugSourcePath));
    SetDefaultInspectorRangeCount(ini.ReadInteger(Key, "DefaultInspectorRange", 131072));
    SetDisViewType(static_cast<TDisassemblyViewType>(
        ini.ReadInteger(Key, "Disassembly View Type", static_cast<int>(FDisViewType)) != 0));
    SetIgnoreNonUserBreakpoints(ini.ReadBool(Key, "Ignore Non-User Breakpoints", FIgnoreNonUserBreakpoints));
    SetAllowUtf8OutputDebugString(
        ini.ReadBool(Key, "Allow UTF8-encoded data in OutputDebugStringA calls", FAllowUtf8OutputDebugString));
    SetIsClassDerivedCaching(ini.ReadBool(Key, "IsClassDerived Caching", FIsClassDerivedCaching));

    const int logOptions = ini.ReadInteger(Key, "Win32LogOptions", 2);
    SetLogWindowMessages(logOptions & 1);
    SetLogOdsMessages(logOptions & 2);
    if (DebuggerManagerServices) {
        DebuggerManagerServices->SetEventLogOption(OutputMessages, FLogOdsMessages, nullptr);
        DebuggerManagerServices->SetEventLogOption(WindowsMessages, FLogWindowMessages, nullptr);
    }
    SetLogBreakpointStackColors(ReadColor(ini, "Breakpoint Stack FG", "$2080FF"),
                                ReadColor(ini, "Breakpoint Stack BG", "clWindow"));
    if (DebuggerManagerServices)
        DebuggerManagerServices->SetEventLogColorOption(BreakpointStackDump,
                                                        {FLogBreakpointStackColorFG, FLogBreakpointStackColorBG});

    auto classes = FExceptionClasses;
    for (const auto& [name, value] : ini.ReadSectionValues(LangExKey)) {
        auto found = std::ranges::find_if(
            classes, [&](const TLanguageException& entry) { return SameText(entry.ExceptionName, name); });
        if (found == classes.end())
            found = classes.insert(classes.end(), {name, name, {name}, false});
        found->IgnoreException = ReadIgnoreFlag(value);
    }
    SetExceptionClasses(std::move(classes));
    EndUpdate();
}

void TVornDebugOptions::SaveOptions(TCustomIniFile& ini) const {
    if (FProcessObject)
        return;
    ini.WriteString(ColorsKey, "Breakpoint Stack FG", ColorToString(FLogBreakpointStackColorFG));
    ini.WriteString(ColorsKey, "Breakpoint Stack BG", ColorToString(FLogBreakpointStackColorBG));
    ini.WriteInteger(Key, "Win32LogOptions", (FLogWindowMessages ? 1 : 0) + (FLogOdsMessages ? 2 : 0));
    ini.WriteBool(Key, "Break On Language Exceptions", FStopOnLanguageExceptions);
    ini.WriteBool(Key, "InspectorsShowInherited", FInspectorsShowInherited);
    ini.EraseSection(LangExKey);
    for (const auto& entry : FExceptionClasses)
        ini.WriteString(LangExKey, entry.ExceptionName, Format("%d", entry.IgnoreException ? 1 : 0));
    ini.WriteBool(Key, "ViewCPUOnException", FViewCPUOnException);
    ini.WriteBool(Key, "Debug Spawned Processes", FDebugSpawnedProcesses);
    ini.WriteString(Key, "Debug Symbols Search Path", FDebugSymbolSearchPath);
    ini.WriteString(Key, "Debug Source Path", FDebugSourcePath);
    ini.WriteInteger(Key, "DefaultInspectorRange", FDefaultInspectorRangeCount);
    ini.WriteInteger(Key, "Disassembly View Type", static_cast<int>(FDisViewType));
    ini.WriteBool(Key, "Ignore Non-User Breakpoints", FIgnoreNonUserBreakpoints);
    ini.WriteBool(Key, "Allow UTF8-encoded data in OutputDebugStringA calls", FAllowUtf8OutputDebugString);
}

void TVornDebugOptions::GlobalOptionsChanged() {
    if (!DebuggerManagerServices)
        return;
    BeginUpdate();
    SetLogOdsMessages(DebuggerManagerServices->GetEventLogOption(OutputMessages, nullptr));
    SetLogWindowMessages(DebuggerManagerServices->GetEventLogOption(WindowsMessages, nullptr));
    const auto colors = DebuggerManagerServices->GetEventLogColorOption(BreakpointStackDump);
    SetLogBreakpointStackColors(colors.ForegroundColor, colors.BackgroundColor);
    EndUpdate();
    if (tavrin::HasAppIniFile())
        SaveOptions(tavrin::AppIniFile());
}

bool TVornDebugOptions::ShouldStopOnException(std::string_view className, bool caseSensitive) {
    if (const auto cached = FShouldStopCache.find(std::string(className)); cached != FShouldStopCache.end())
        return cached->second;
    bool stop = true;
    for (const auto& entry : FExceptionClasses) {
        for (const auto& typeName : entry.TypeNames)
            if (caseSensitive ? typeName == className : SameText(typeName, className))
                stop = !entry.IgnoreException;
        if (!stop)
            break;
    }
    FShouldStopCache[std::string(className)] = stop;
    return stop;
}

TVornDebugOptions* GlobalVornDebuggerOptions() {
    return Global;
}

void InitDebugOptions() {
    if (!Global) {
        Global = new TVornDebugOptions;
        if (tavrin::HasAppIniFile())
            Global->LoadOptions(tavrin::AppIniFile());
        InitCount = 0;
    }
    ++InitCount;
}

void DoneDebugOptions() {
    if (InitCount > 0 && --InitCount == 0) {
        delete Global;
        Global = nullptr;
    }
}

}  // namespace drossel
