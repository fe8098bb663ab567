#include "tavrin/debugger/DebugMgrOpts.h"

#include <bitset>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/IniFile.h"

namespace tavrin {
namespace {

constexpr char DebuggingSection[] = "Debugging";
constexpr char AutoCloseSection[] = "Debugging\\AutoCloseViews";
constexpr char ColorsSection[] = "Debugging\\Event Log Colors";

struct TLogKind {
    std::string_view Stem;
    TLogColor Colors;
    std::string_view DisplayName;
    /// It is offered only after a debugger has added it.
    bool OnRequest = false;
};

/// In the order of TLogItemType.
constexpr TLogKind LogKinds[LogItemTypeCount] = {
    {"Default Log Color", {}, "Default Color"},
    {"Output Debug String", {clNavy}, "Output Debug String", true},
    {"WM Sent", {0xF99198}, "Windows Message Sent", true},
    {"WM Posted", {clWhite, clGray}, "Windows Message Posted", true},
    {"Ole Client Start", {}, "Ole Client Start", true},
    {"Ole Server Start", {}, "Ole Server Start", true},
    {"Ole Client End", {}, "Ole Client End", true},
    {"Breakpoint Hit", {clRed}, "Breakpoint Hit"},
    {"Breakpoint Evaluation", {0x8080FF}, "Breakpoint Evaluation"},
    {"Breakpoint Message", {0x0000D9}, "Breakpoint Message"},
    {"Process Start", {clGray}, "Process Start"},
    {"Process End", {clGray}, "Process Exit"},
    {"Thread Start", {clMaroon}, "Thread Start"},
    {"Thread End", {clMaroon}, "Thread Exit"},
    {"Module Load", {clBlue}, "Module Load"},
    {"Module Unload", {clBlue}, "Module Unload"},
    {"Exception First Try", {clTeal}, "Exception Raised", true},
};

std::bitset<LogItemTypeCount> RequestedKinds;

constexpr std::pair<const char*, TColor TLogColor::*> StoredColors[] = {{" FG", &TLogColor::ForegroundColor},
                                                                        {" BG", &TLogColor::BackgroundColor}};

constexpr std::pair<const char*, bool TDebugSettings::*> StoredSwitches[] = {
    {"Integrated Debugging", &TDebugSettings::IntegratedDebugging},
    {"DisableEdit", &TDebugSettings::ReadOnlyOnRun},
    {"Marrow32Keys", &TDebugSettings::MapMarrow32Keys},
    {"RearrangeMenu", &TDebugSettings::RearrangeLocalMenu},
    {"PromptToRebuildDuringDebugging", &TDebugSettings::PromptToRebuild},
    {"AutoCompleteExpressionDialogs", &TDebugSettings::AutoCompleteExpressionDialogs},
    {"Allow Side Effects in Watches", &TDebugSettings::AllowSideEffectsInWatches},
    {"LogUnlimited", &TDebugSettings::LogUnlimited},
    {"LogClearOnStartup", &TDebugSettings::LogClearOnStartup},
    {"LogAutoScroll", &TDebugSettings::LogAutoScroll},
    {"LogIncludeProcessInfo", &TDebugSettings::LogIncludeProcessInfo},
    {"Use Log Colors", &TDebugSettings::UseLogColors},
};

/// The bits of "LogOptions".
constexpr std::pair<int, bool TDebugSettings::*> LogOptionBits[] = {{1, &TDebugSettings::LogProcessMessages},
                                                                    {2, &TDebugSettings::LogBPMessages},
                                                                    {4, &TDebugSettings::LogThreadMessages},
                                                                    {8, &TDebugSettings::LogModuleMessages}};

int LogOptions(const TDebugSettings& values) {
    int bits = 0;
    for (const auto& [bit, field] : LogOptionBits)
        bits |= values.*field ? bit : 0;
    return bits;
}

auto* FindNamed(auto& pairs, std::string_view name) {
    const auto found = std::ranges::find_if(pairs, [name](const auto& pair) { return pair.first == name; });
    return found == pairs.end() ? nullptr : &found->second;
}

auto& Named(auto& pairs, std::string_view name) {
    auto* value = FindNamed(pairs, name);
    if (!value)
        throw EListError(Format("The event log has no option '%s'", name));
    return *value;
}

auto* FindView(auto& views, std::string_view ident) {
    const auto found = std::ranges::find(views, ident, &TAutoCloseEditorView::ViewIdent);
    return found == views.end() ? nullptr : &*found;
}

}  // namespace

TLogColors::TLogColors() {
    std::ranges::transform(LogKinds, FColors.begin(), &TLogKind::Colors);
}

void TLogColors::LoadOptions(const TCustomIniFile& ini) {
    for (size_t kind = 0; kind < LogItemTypeCount; ++kind)
        for (const auto& [suffix, field] : StoredColors)
            if (const auto color =
                    TryStringToColor(ini.ReadString(ColorsSection, Concat({LogKinds[kind].Stem, suffix}))))
                FColors[kind].*field = *color;
}

void TLogColors::SaveOptions(TCustomIniFile& ini) const {
    for (size_t kind = 0; kind < LogItemTypeCount; ++kind)
        for (const auto& [suffix, field] : StoredColors)
            ini.WriteString(ColorsSection, Concat({LogKinds[kind].Stem, suffix}), ColorToString(FColors[kind].*field));
}

std::string_view LogColorName(TLogItemType type) {
    const auto kind = static_cast<size_t>(type);
    return !LogKinds[kind].OnRequest || RequestedKinds[kind] ? LogKinds[kind].DisplayName : "";
}

void TDebugMgrOptions::Assign(TDebugSettings values) {
    const bool readOnlyChanged = std::exchange(FValues.ReadOnlyOnRun, values.ReadOnlyOnRun) != values.ReadOnlyOnRun;
    const bool restChanged = values != FValues;
    FValues = std::move(values);
    if (readOnlyChanged)
        OnReadOnlyChanged.Send();
    if (restChanged)
        Changed();
}

void TDebugMgrOptions::EndUpdate() {
    if (--FUpdateCount == 0 && FChanged)
        Changed();
}

void TDebugMgrOptions::Changed() {
    FChanged = FUpdateCount > 0;
    if (!FChanged)
        OnChanged.Send();
}

void TDebugMgrOptions::LoadOptions(const TCustomIniFile& ini) {
    for (const auto& [name, field] : StoredSwitches)
        FValues.*field = ini.ReadBool(DebuggingSection, name, FValues.*field);
    FValues.LogLength = std::max(0, ini.ReadInteger(DebuggingSection, "LogLength", FValues.LogLength));
    const int bits = ini.ReadInteger(DebuggingSection, "LogOptions", LogOptions(FValues));
    for (const auto& [bit, field] : LogOptionBits)
        FValues.*field = bits & bit;

    for (const std::string& ident : ini.ReadSection(AutoCloseSection)) {
        AddAutoCloseViewType(ident, {}, false);
        bool& autoClose = FindView(FValues.AutoCloseDebuggerViews, ident)->AutoClose;
        autoClose = ini.ReadBool(AutoCloseSection, ident, autoClose);
    }
    FValues.LogColors.LoadOptions(ini);
}

void TDebugMgrOptions::SaveOptions(TCustomIniFile& ini) const {
    for (const auto& [name, field] : StoredSwitches)
        ini.WriteBool(DebuggingSection, name, FValues.*field);
    ini.WriteInteger(DebuggingSection, "LogLength", FValues.LogLength);
    ini.WriteInteger(DebuggingSection, "LogOptions", LogOptions(FValues));
    for (const auto& view : FValues.AutoCloseDebuggerViews)
        ini.WriteBool(AutoCloseSection, view.ViewIdent, view.AutoClose);
    FValues.LogColors.SaveOptions(ini);
}

void TDebugMgrOptions::AddEventLogOptionType(std::string_view name, bool listed) {
    if (!FindNamed(FValues.AdditionalEventLogTypes, name))
        FValues.AdditionalEventLogTypes.emplace_back(name, false);
    if (!listed && std::ranges::find(FValues.UnlistedEventLogTypes, name) == FValues.UnlistedEventLogTypes.end())
        FValues.UnlistedEventLogTypes.emplace_back(name);
}

void TDebugMgrOptions::SetEventLogOption(std::string_view name, bool value) {
    Named(FValues.AdditionalEventLogTypes, name) = value;
}

bool TDebugMgrOptions::GetEventLogOption(std::string_view name) const {
    return Named(FValues.AdditionalEventLogTypes, name);
}

void TDebugMgrOptions::AddEventLogColorType(std::string_view name) {
    const auto* kind = std::ranges::find(LogKinds, name, &TLogKind::DisplayName);
    if (kind != std::end(LogKinds) && kind->OnRequest)
        RequestedKinds.set(kind - LogKinds);
    else if (!FindNamed(FValues.AdditionalEventLogColors, name))
        FValues.AdditionalEventLogColors.emplace_back(name, TLogColor{});
}

void TDebugMgrOptions::SetEventLogColorOption(std::string_view name, TLogColor colors) {
    Named(FValues.AdditionalEventLogColors, name) = colors;
}

TLogColor TDebugMgrOptions::GetEventLogColorOption(std::string_view name) const {
    return Named(FValues.AdditionalEventLogColors, name);
}

void TDebugMgrOptions::AddAutoCloseViewType(std::string_view viewIdent, std::string_view displayName, bool autoClose) {
    auto* view = FindView(FValues.AutoCloseDebuggerViews, viewIdent);
    if (!view)
        FValues.AutoCloseDebuggerViews.push_back({std::string(viewIdent), std::string(displayName), autoClose});
    else if (view->ViewDisplayName.empty())
        view->ViewDisplayName = displayName;
}

void TDebugMgrOptions::SetAutoCloseViewOption(std::string_view viewIdent, bool value) {
    auto* view = FindView(FValues.AutoCloseDebuggerViews, viewIdent);
    if (view && std::exchange(view->AutoClose, value) != value)
        Changed();
}

bool TDebugMgrOptions::GetAutoCloseViewOption(std::string_view viewIdent) const {
    const auto* view = FindView(FValues.AutoCloseDebuggerViews, viewIdent);
    return view && view->AutoClose;
}

}  // namespace tavrin
