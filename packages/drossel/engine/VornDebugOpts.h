#pragma once

#include <map>
#include <memory>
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
namespace drossel {

class TProcess;

/// A language exception class that the user can tell the debugger to pass over.
struct TLanguageException {
    std::string ExceptionName;
    std::string DisplayName;
    /// The class names that the entry matches.
    TStrings TypeNames;
    bool IgnoreException = false;

    bool operator==(const TLanguageException&) const = default;
};

enum class TDisassemblyViewType { Integrated, Standalone };

class TVornDebugOptions : public virtual TObject {
public:
    /// The settings key of the options, below the IDE's base key.
    static constexpr std::string_view BaseRegKey = "Debugging\\Olvanta Debuggers";

    /// Without a process: the global options, which register their event-log kinds with the debugger manager.
    explicit TVornDebugOptions(TProcess* process = nullptr);

    /// Folds the changes inside into one signal.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    /// The global options tell their listeners; a process copy tells its process.
    void Changed();
    void Assign(const TVornDebugOptions& source);

    void LoadOptions(const TCustomIniFile& ini);
    /// Writes nothing for a process copy.
    void SaveOptions(TCustomIniFile& ini) const;
    /// Takes the event-log switches and colours back from the debugger manager, then saves to the settings.
    void GlobalOptionsChanged();

    /// Whether a language exception of the class stops the program. Decisions are remembered per class name.
    bool ShouldStopOnException(std::string_view className, bool caseSensitive);

    TProcess* ProcessObject() const { return FProcessObject; }

    const std::vector<TLanguageException>& ExceptionClasses() const { return FExceptionClasses; }
    void SetExceptionClasses(std::vector<TLanguageException> list);
    /// Marks a class to be passed over, adding a user entry for it when none matches it.
    void IgnoreExceptionClass(std::string_view className);

    /// Each changes the option and signals, but only when the value differs.
    bool LogOdsMessages() const { return FLogOdsMessages; }
    void SetLogOdsMessages(bool value) { Set(FLogOdsMessages, value); }
    bool LogWindowMessages() const { return FLogWindowMessages; }
    void SetLogWindowMessages(bool value) { Set(FLogWindowMessages, value); }
    bool StopOnLanguageExceptions() const { return FStopOnLanguageExceptions; }
    void SetStopOnLanguageExceptions(bool value) { Set(FStopOnLanguageExceptions, value); }
    bool DebugSpawnedProcesses() const { return FDebugSpawnedProcesses; }
    void SetDebugSpawnedProcesses(bool value) { Set(FDebugSpawnedProcesses, value); }
    bool IgnoreNonUserBreakpoints() const { return FIgnoreNonUserBreakpoints; }
    void SetIgnoreNonUserBreakpoints(bool value) { Set(FIgnoreNonUserBreakpoints, value); }
    bool AllowUtf8OutputDebugString() const { return FAllowUtf8OutputDebugString; }
    void SetAllowUtf8OutputDebugString(bool value) { Set(FAllowUtf8OutputDebugString, value); }
    bool IsClassDerivedCaching() const { return FIsClassDerivedCaching; }
    void SetIsClassDerivedCaching(bool value) { Set(FIsClassDerivedCaching, value); }
    bool ViewCPUOnException() const { return FViewCPUOnException; }
    void SetViewCPUOnException(bool value) { Set(FViewCPUOnException, value); }
    bool InspectorsShowInherited() const { return FInspectorsShowInherited; }
    void SetInspectorsShowInherited(bool value) { Set(FInspectorsShowInherited, value); }
    int DefaultInspectorRangeCount() const { return FDefaultInspectorRangeCount; }
    void SetDefaultInspectorRangeCount(int value) { Set(FDefaultInspectorRangeCount, value); }
    TDisassemblyViewType DisViewType() const { return FDisViewType; }
    void SetDisViewType(TDisassemblyViewType value) { Set(FDisViewType, value); }
    const std::string& DebugSymbolSearchPath() const { return FDebugSymbolSearchPath; }
    void SetDebugSymbolSearchPath(std::string value) { Set(FDebugSymbolSearchPath, std::move(value)); }
    const std::string& DebugSourcePath() const { return FDebugSourcePath; }
    void SetDebugSourcePath(std::string value) { Set(FDebugSourcePath, std::move(value)); }
    TColor LogBreakpointStackColorFG() const { return FLogBreakpointStackColorFG; }
    TColor LogBreakpointStackColorBG() const { return FLogBreakpointStackColorBG; }
    void SetLogBreakpointStackColors(TColor foreground, TColor background);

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

    TProcess* FProcessObject;
    std::vector<TLanguageException> FExceptionClasses;
    bool FInspectorsShowInherited = true;
    bool FLogWindowMessages = false;
    bool FLogOdsMessages = true;
    TColor FLogBreakpointStackColorFG = 0x2080FF, FLogBreakpointStackColorBG = clWindow;
    bool FStopOnLanguageExceptions = true;
    bool FViewCPUOnException = false;
    bool FDebugSpawnedProcesses = false;
    std::string FDebugSymbolSearchPath, FDebugSourcePath;
    std::map<std::string, bool, TLessText> FShouldStopCache;
    int FDefaultInspectorRangeCount = 131072;
    TDisassemblyViewType FDisViewType = TDisassemblyViewType::Integrated;
    bool FIgnoreNonUserBreakpoints = false;
    bool FAllowUtf8OutputDebugString = true;
    bool FIsClassDerivedCaching = false;
    int FUpdateCount = 0;
    bool FChanged = false;
};

/// The personalities' language exceptions, which every new copy of the options starts with.
void AddDefaultLanguageExceptions(std::vector<TLanguageException> list);

/// The global options; there between the first InitDebugOptions and the last DoneDebugOptions.
TVornDebugOptions* GlobalVornDebuggerOptions();
/// Counted: the first creates and loads the global options.
void InitDebugOptions();
void DoneDebugOptions();

}  // namespace drossel
