#pragma once

#include <array>

#include "base/Event.h"
#include "plugin-api/DebugManager.h"

namespace tavrin {

/// The colours of the event log, by the type of a line.
class TLogColors {
public:
    TLogColors();

    TLogColor& operator[](TLogItemType type) { return FColors[static_cast<size_t>(type)]; }
    const TLogColor& operator[](TLogItemType type) const { return FColors[static_cast<size_t>(type)]; }
    bool operator==(const TLogColors&) const = default;

    /// A text that is no colour leaves the colour as it is.
    void LoadOptions(const TCustomIniFile& ini);
    void SaveOptions(TCustomIniFile& ini) const;

private:
    std::array<TLogColor, LogItemTypeCount> FColors;
};

/// What the colour options call the type. Empty for one that only some debuggers use, until one of them adds it.
std::string_view LogColorName(TLogItemType type);

/// A view that can be closed when debugging ends.
struct TAutoCloseEditorView {
    std::string ViewIdent;
    /// Empty while only its stored setting is known.
    std::string ViewDisplayName;
    bool AutoClose = false;
    bool operator==(const TAutoCloseEditorView&) const = default;
};

inline constexpr char ImplicitlyOpenedFilesView[] = "Implicitly Opened Editor Files";

/// The values of TDebugMgrOptions.
struct TDebugSettings {
    bool IntegratedDebugging = true;
    bool MapMarrow32Keys = false;
    bool ReadOnlyOnRun = false;
    bool RearrangeLocalMenu = false;
    bool PromptToRebuild = true;
    bool AutoCompleteExpressionDialogs = true;
    bool AllowSideEffectsInWatches = false;

    int LogLength = 100;
    bool LogUnlimited = true;
    bool LogClearOnStartup = true;
    bool LogAutoScroll = true;
    bool LogIncludeProcessInfo = true;
    bool LogProcessMessages = true, LogBPMessages = true, LogThreadMessages = true, LogModuleMessages = true;
    bool UseLogColors = true;
    TLogColors LogColors;

    std::vector<TAutoCloseEditorView> AutoCloseDebuggerViews{
        {ImplicitlyOpenedFilesView, "Files implicitly opened while debugging", true}};
    /// What debuggers add, in the order of adding. It is not stored.
    std::vector<std::pair<std::string, bool>> AdditionalEventLogTypes;
    /// Those of them that the options page does not offer.
    std::vector<std::string> UnlistedEventLogTypes;
    std::vector<std::pair<std::string, TLogColor>> AdditionalEventLogColors;

    bool operator==(const TDebugSettings&) const = default;
};

/// The debugger's options: the global ones, or the copy that one process has.
///     if (options->LogAutoScroll) ...          options.Set(&TDebugSettings::LogLength, 200);
class TDebugMgrOptions {
public:
    explicit TDebugMgrOptions(Ref<IOTAProcess> process = {}) : FProcess(std::move(process)) {}

    /// Empty for the global options.
    const Ref<IOTAProcess>& Process() const { return FProcess; }
    const TDebugSettings& Values() const { return FValues; }
    const TDebugSettings* operator->() const { return &FValues; }

    /// These announce what differs.
    void Assign(TDebugSettings values);
    template <class T>
    void Set(T TDebugSettings::* field, std::type_identity_t<T> value) {
        TDebugSettings values = FValues;
        values.*field = std::move(value);
        Assign(std::move(values));
    }

    /// The changes between these are announced as one.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();

    /// Announces nothing.
    void LoadOptions(const TCustomIniFile& ini);
    void SaveOptions(TCustomIniFile& ini) const;

    /// Setting or getting what was never added throws EListError. An unlisted switch is kept for plug-ins that set
    /// or read it, but the options page does not offer it.
    void AddEventLogOptionType(std::string_view name, bool listed = true);
    void SetEventLogOption(std::string_view name, bool value);
    bool GetEventLogOption(std::string_view name) const;
    void AddEventLogColorType(std::string_view name);
    void SetEventLogColorOption(std::string_view name, TLogColor colors);
    TLogColor GetEventLogColorOption(std::string_view name) const;

    /// A stored setting holds over `autoClose`.
    void AddAutoCloseViewType(std::string_view viewIdent, std::string_view displayName, bool autoClose);
    void SetAutoCloseViewOption(std::string_view viewIdent, bool value);
    bool GetAutoCloseViewOption(std::string_view viewIdent) const;

    /// They were edited for their process alone.
    bool LocalOverRide = false;
    /// The user has said whether the global options are to replace these.
    bool OverridePrompted = false;

    TEvent<> OnChanged;
    /// ReadOnlyOnRun is announced by this alone.
    TEvent<> OnReadOnlyChanged;

private:
    Ref<IOTAProcess> FProcess;
    TDebugSettings FValues;
    int FUpdateCount = 0;
    bool FChanged = false;
};

}  // namespace tavrin
