#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/Text.h"
#include "ui/Colors.h"

inline namespace tessel {
class TCustomIniFile;
}

/// The options of the native debugger. One global copy holds what the user set; each debugged process holds a
/// private copy that starts as the global one and is never saved.
inline namespace dravel {
struct IOTAProcess;
}

namespace drossel {

/// A language exception class that the user can tell the debugger to pass over.
struct TLanguageException {
    /// The name under which the entry is stored.
    std::string ExceptionName;
    /// What the option page shows; no two entries of a list share it.
    std::string DisplayName;
    /// The class names that the entry matches.
    TStrings TypeNames;
    bool IgnoreException = false;

    bool operator==(const TLanguageException&) const = default;
};

/// One range of operating-system exception codes, or signal numbers.
struct TExceptionRange {
    /// Also the name under which its settings are stored.
    std::string Name;
    std::string DisplayName;
    uint32_t LowVal = 0, HiVal = 0;
    /// The debugger stops when one of the range is raised.
    bool StopOnEx = false;
    /// The program goes on as if it had handled it.
    bool RunHandled = false;
    std::string EnableConfirmationMessage;

    bool operator==(const TExceptionRange&) const = default;
};

/// The ranges of one kind of exception, which a debugger adds with AddDefaultExceptions.
struct TExceptionRangeListItem {
    /// Names its settings key.
    std::string Name;
    std::string DisplayName;
    std::vector<TExceptionRange> List;
    bool DisplayHex = false;
    /// As the options view last showed the group.
    bool Expanded = false;

    bool operator==(const TExceptionRangeListItem&) const = default;
};

/// Copies are deep; two lists are equal when their groups agree field by field, in order.
class TExceptionRangeList : public std::vector<TExceptionRangeListItem> {
public:
    void Assign(const TExceptionRangeList& source) { *this = source; }
    /// The ranges of the first group of exactly that name; empty when there is none.
    std::span<const TExceptionRange> GetListForItem(std::string_view name) const;
};

enum class TDisassemblyViewType { dvtIntegrated, dvtStandalone };

class TVornDebugOptions : public virtual TObject {
public:
    /// The settings key of the options, below the IDE's base key.
    static constexpr std::string_view BaseRegKey = "Debugging\\Olvanta Debuggers";

    /// Without a process: the global options, which register their event-log kinds with the debugger manager.
    /// Either way the list of language exceptions starts with those of the personalities.
    explicit TVornDebugOptions(IOTAProcess* process = nullptr);

    /// Folds the changes inside into one signal.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    /// The global options tell their listeners; a process copy tells its process.
    void Changed();
    /// Everything but the two switches of what happens at an exception stop, which stay with each copy.
    void Assign(const TVornDebugOptions& source);

    void LoadOptions(const TCustomIniFile& ini);
    /// Writes nothing for a process copy.
    void SaveOptions(TCustomIniFile& ini) const;
    /// Takes the event-log switches and colours back from the debugger manager, where the user edits them (a
    /// process's copy takes that process's switches), then saves to the settings.
    void GlobalOptionsChanged();

    /// Whether a language exception of the class stops the program. Decisions are remembered per class name until
    /// the list changes or `generation` does: a kernel that knows the class hierarchy raises it when it learns more.
    /// `derives(className, typeName)`, when given, answers whether the class derives from the type.
    bool ShouldStopOnException(std::string_view className, bool caseSensitive, uint32_t generation = 0,
                               const std::function<bool(std::string_view, std::string_view)>& derives = {});

    IOTAProcess* ProcessObject() const { return FProcessObject; }
    IOTAProcess* GetProcessObject() const { return FProcessObject; }

    /// A debugger adds the groups of exception codes that it knows, with what the user stored for them.
    static void AddDefaultExceptions(std::string_view name, std::string_view displayName,
                                     std::span<const TExceptionRange> ranges, bool displayHex);

    const TExceptionRangeList& ExceptionList() const { return FExceptionList; }
    void SetExceptionList(const TExceptionRangeList& list);

    const std::vector<TLanguageException>& ExceptionClassesList() const { return FExceptionClassesList; }
    void SetExceptionClassesList(std::vector<TLanguageException> list);
    /// How many of the first language exceptions came from the personalities.
    int DefLangExCount() const { return FDefLangExCount; }
    /// Marks a class to be passed over, adding a user entry for it when none matches it.
    void IgnoreExceptionClass(std::string_view className);

    /// The name of the evaluator of that identifier; empty when there is none.
    std::string GetEvaluator(int id) const;
    int GetEvaluatorCount() const { return static_cast<int>(FEvaluatorList.size()); }
    int EvaluatorCount() const { return GetEvaluatorCount(); }
    const std::string& ConstantEvaluator() const { return FConstantEvaluator; }
    void SetConstantEvaluator(std::string value) { FConstantEvaluator = std::move(value); }

    /// Each changes the option and signals, but only when the value differs.
    bool InspectorsStayOnTop() const { return FInspectorsStayOnTop; }
    void SetInspectorsStayOnTop(bool value) { Set(FInspectorsStayOnTop, value); }
    bool InspectorsShowInherited() const { return FInspectorsShowInherited; }
    void SetInspectorsShowInherited(bool value) { Set(FInspectorsShowInherited, value); }
    bool InspectorsShowQualNames() const { return FInspectorsShowQualNames; }
    void SetInspectorsShowQualNames(bool value) { Set(FInspectorsShowQualNames, value); }
    bool InspectorsSortByName() const { return FInspectorsSortByName; }
    void SetInspectorsSortByName(bool value) { Set(FInspectorsSortByName, value); }
    bool LogWindowMessages() const { return FLogWindowMessages; }
    void SetLogWindowMessages(bool value) { Set(FLogWindowMessages, value); }
    bool LogOdsMessages() const { return FLogOdsMessages; }
    void SetLogOdsMessages(bool value) { Set(FLogOdsMessages, value); }
    bool LogAppDomainMessages() const { return FLogAppDomainMessages; }
    void SetLogAppDomainMessages(bool value) { Set(FLogAppDomainMessages, value); }
    bool LogMDAMessages() const { return FLogMDAMessages; }
    void SetLogMDAMessages(bool value) { Set(FLogMDAMessages, value); }
    TColor LogBreakpointStackColorFG() const { return FLogBreakpointStackColorFG; }
    void SetLogBreakpointStackColorFG(TColor value) { Set(FLogBreakpointStackColorFG, value); }
    TColor LogBreakpointStackColorBG() const { return FLogBreakpointStackColorBG; }
    void SetLogBreakpointStackColorBG(TColor value) { Set(FLogBreakpointStackColorBG, value); }
    TColor LogAppDomainCreatedColorFG() const { return FLogAppDomainCreatedColorFG; }
    void SetLogAppDomainCreatedColorFG(TColor value) { Set(FLogAppDomainCreatedColorFG, value); }
    TColor LogAppDomainCreatedColorBG() const { return FLogAppDomainCreatedColorBG; }
    void SetLogAppDomainCreatedColorBG(TColor value) { Set(FLogAppDomainCreatedColorBG, value); }
    TColor LogAppDomainDeletedColorFG() const { return FLogAppDomainDeletedColorFG; }
    void SetLogAppDomainDeletedColorFG(TColor value) { Set(FLogAppDomainDeletedColorFG, value); }
    TColor LogAppDomainDeletedColorBG() const { return FLogAppDomainDeletedColorBG; }
    void SetLogAppDomainDeletedColorBG(TColor value) { Set(FLogAppDomainDeletedColorBG, value); }
    TColor LogMDAColorFG() const { return FLogMDAColorFG; }
    void SetLogMDAColorFG(TColor value) { Set(FLogMDAColorFG, value); }
    TColor LogMDAColorBG() const { return FLogMDAColorBG; }
    void SetLogMDAColorBG(TColor value) { Set(FLogMDAColorBG, value); }
    bool StopOnLanguageExceptions() const { return FStopOnLanguageExceptions; }
    void SetStopOnLanguageExceptions(bool value) { Set(FStopOnLanguageExceptions, value); }
    /// These two are plain values: they signal nothing.
    bool ViewCPUOnException() const { return FViewCPUOnException; }
    void SetViewCPUOnException(bool value) { FViewCPUOnException = value; }
    bool InspectXObjectOnException() const { return FInspectXObjectOnException; }
    void SetInspectXObjectOnException(bool value) { FInspectXObjectOnException = value; }
    bool DebugSpawnedProcesses() const { return FDebugSpawnedProcesses; }
    void SetDebugSpawnedProcesses(bool value) { Set(FDebugSpawnedProcesses, value); }
    bool AllowCOMCrossProcessStepping() const { return FAllowCOMCrossProcessStepping; }
    void SetAllowCOMCrossProcessStepping(bool value) { Set(FAllowCOMCrossProcessStepping, value); }
    bool DisableMultipleEvaluators() const { return FDisableMultipleEvaluators; }
    void SetDisableMultipleEvaluators(bool value) { Set(FDisableMultipleEvaluators, value); }
    const std::string& DebugSymbolSearchPath() const { return FDebugSymbolSearchPath; }
    void SetDebugSymbolSearchPath(std::string value) { Set(FDebugSymbolSearchPath, std::move(value)); }
    const std::string& DebugSourcePath() const { return FDebugSourcePath; }
    void SetDebugSourcePath(std::string value) { Set(FDebugSourcePath, std::move(value)); }
    int DefaultInspectorRangeCount() const { return FDefaultInspectorRangeCount; }
    void SetDefaultInspectorRangeCount(int value) { Set(FDefaultInspectorRangeCount, value); }
    TDisassemblyViewType DisViewType() const { return FDisViewType; }
    void SetDisViewType(TDisassemblyViewType value) { Set(FDisViewType, value); }
    bool IgnoreNonUserBreakpoints() const { return FIgnoreNonUserBreakpoints; }
    void SetIgnoreNonUserBreakpoints(bool value) { Set(FIgnoreNonUserBreakpoints, value); }
    bool AllowUTF8EncodedOutputDebugString() const { return FAllowUTF8EncodedOutputDebugString; }
    void SetAllowUTF8EncodedOutputDebugString(bool value) { Set(FAllowUTF8EncodedOutputDebugString, value); }
    bool DisassemblyCaching() const { return FDisassemblyCaching; }
    void SetDisassemblyCaching(bool value) { Set(FDisassemblyCaching, value); }
    bool IsClassDerivedCaching() const { return FIsClassDerivedCaching; }
    void SetIsClassDerivedCaching(bool value) { Set(FIsClassDerivedCaching, value); }

    /// Sent when the global options change.
    TEvent<> EvVornDebugOptionsChanged;
    /// Sent when a process copy changes.
    TEvent<> EvProcessOptionsChanged;

private:
    template <class T, class V>
    void Set(T& field, V&& value) {
        if (field == value)
            return;
        field = std::forward<V>(value);
        Changed();
    }
    void InitOptionsLists();

    IOTAProcess* FProcessObject;
    TExceptionRangeList FExceptionList;
    std::vector<TLanguageException> FExceptionClassesList;
    /// Names and identifiers.
    std::vector<std::pair<std::string, int>> FEvaluatorList;
    std::string FConstantEvaluator;
    bool FInspectorsStayOnTop = false;
    bool FInspectorsShowInherited = true;
    bool FInspectorsShowQualNames = false;
    bool FInspectorsSortByName = false;
    bool FLogWindowMessages = false;
    bool FLogOdsMessages = true;
    bool FLogAppDomainMessages = true;
    bool FLogMDAMessages = true;
    TColor FLogBreakpointStackColorFG = 0x2080FF, FLogBreakpointStackColorBG = clWindow;
    TColor FLogAppDomainCreatedColorFG = clGreen, FLogAppDomainCreatedColorBG = clWindow;
    TColor FLogAppDomainDeletedColorFG = clMoneyGreen, FLogAppDomainDeletedColorBG = clWindow;
    TColor FLogMDAColorFG = clFuchsia, FLogMDAColorBG = clWindow;
    bool FStopOnLanguageExceptions = true;
    bool FViewCPUOnException = false;
    bool FInspectXObjectOnException = false;
    bool FDebugSpawnedProcesses = false;
    bool FAllowCOMCrossProcessStepping = false;
    bool FDisableMultipleEvaluators = false;
    std::string FDebugSymbolSearchPath, FDebugSourcePath;
    int FDefLangExCount = 0;
    /// By class name: the generation at which it was decided, and whether to stop.
    std::map<std::string, std::pair<uint32_t, bool>, TLessText> FShouldStopOnExceptionCache;
    int FDefaultInspectorRangeCount = 131072;
    TDisassemblyViewType FDisViewType = TDisassemblyViewType::dvtIntegrated;
    bool FIgnoreNonUserBreakpoints = false;
    bool FAllowUTF8EncodedOutputDebugString = true;
    bool FDisassemblyCaching = true;
    bool FIsClassDerivedCaching = false;
    int FUpdateCount = 0;
    bool FChanged = false;
};

/// The global options; there between the first InitDebugOptions and the last DoneDebugOptions.
TVornDebugOptions* GlobalVornDebuggerOptions();
/// Counted: the first creates and loads the global options.
void InitDebugOptions();
void DoneDebugOptions();

}  // namespace drossel
