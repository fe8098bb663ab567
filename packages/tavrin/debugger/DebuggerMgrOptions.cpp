#include "base/Format.h"
#include "tavrin/debugger/DebugProcessOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/BackgroundCompile.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr char MarrowKeymap[] = "Quorvel.Marrow32";

bool IsLogged(TLogItemType type, const TDebugSettings& options) {
    switch (type) {
        case TLogItemType::BreakpointHit:
        case TLogItemType::ExceptionFirstTry: return options.LogBPMessages;
        case TLogItemType::ProcessStart:
        case TLogItemType::ProcessExit: return options.LogProcessMessages;
        case TLogItemType::ThreadStart:
        case TLogItemType::ThreadExit: return options.LogThreadMessages;
        case TLogItemType::ModuleLoad:
        case TLogItemType::ModuleUnload: return options.LogModuleMessages;
        default: return true;
    }
}

std::string WithProcessInfo(std::string_view text, IOTAProcess& process) {
    const std::string info =
        process.GetExeName().empty() ? std::to_string(process.GetOSProcessId()) : ProcessDisplayName(process);
    return Concat({text, text.find_first_of(CRLF) == text.npos ? " " : CRLF, info});
}

TModalResult AskToOverwriteOptions(IOTAProcess& process) {
    return MessageDlg(Format("The options for %s have been set locally.  Do you want to overwrite these local options "
                             "with the global debugger options?",
                             ProcessDisplayName(process)),
                      TMsgDlgType::Confirmation, {Yes, No, NoToAll, YesToAll, Help}, 5006);
}

}  // namespace

void TDebuggerMgr::AddLogStr(std::string_view text, TLogItemType type, Ref<INTALogItem> item,
                             const Ref<IOTAProcess>& process) {
    const TDebugSettings& options = FindProcessOptions(process).Values();
    if (!IsLogged(type, options) || DebugOptions->LogLength <= 0)
        return;
    const bool withInfo = process && options.LogIncludeProcessInfo;
    FLogStringList.push_back({withInfo ? WithProcessInfo(text, *process) : std::string(text), type, std::move(item)});
    while (!DebugOptions->LogUnlimited && std::ssize(FLogStringList) > DebugOptions->LogLength)
        FLogStringList.pop_front();
    EvLogStringListChanged.Send();
}

void TDebuggerMgr::ClearLog() {
    FLogStringList.clear();
    EvLogStringListChanged.Send();
}

void TDebuggerMgr::AddEventLogOptionType(std::string_view name) {
    DebugOptions.AddEventLogOptionType(name);
    for (const TLiveProcess& live : FProcesses)
        live.Options->AddEventLogOptionType(name);
}

void TDebuggerMgr::SetEventLogOption(std::string_view name, bool value, const Ref<IOTAProcess>& process) {
    FindProcessOptions(process).SetEventLogOption(name, value);
}

bool TDebuggerMgr::GetEventLogOption(std::string_view name, const Ref<IOTAProcess>& process) {
    return FindProcessOptions(process).GetEventLogOption(name);
}

void TDebuggerMgr::SetEventLogColorOption(std::string_view name, TLogColor colors) {
    DebugOptions.SetEventLogColorOption(name, colors);
}

TLogColor TDebuggerMgr::GetEventLogColorOption(std::string_view name) {
    return DebugOptions.GetEventLogColorOption(name);
}

void TDebuggerMgr::AddAutoCloseViewType(std::string_view viewType, std::string_view description, bool byDefault) {
    DebugOptions.AddAutoCloseViewType(viewType, description, byDefault);
}

bool TDebuggerMgr::GetAutoCloseViewOption(std::string_view viewType) {
    return DebugOptions.GetAutoCloseViewOption(viewType);
}

std::shared_ptr<TDebugMgrOptions> TDebuggerMgr::LocalOptions(const Ref<IOTAProcess>& process) const {
    for (const TLiveProcess& live : FProcesses)
        if (live.Options->Process() == process)
            return live.Options;
    return nullptr;
}

TDebugMgrOptions& TDebuggerMgr::FindProcessOptions(const Ref<IOTAProcess>& process) {
    const auto local = LocalOptions(process);
    return local ? *local : DebugOptions;
}

void TDebuggerMgr::EditProcessProperties(const Ref<IOTAProcess>& process) {
    // A build in the background is stopped first, if the user agrees, and the dialog shows once its thread has ended,
    // unless the process has ended meanwhile; the window goes on until then.
    if (GetBackgroundCompileActive()) {
        static const bool waiter = false;
        return CancelBackgroundCompileThen(
            [process] {
                if (DebugMgr && (!process || DebugMgr->LocalOptions(process)))
                    DebugMgr->EditProcessProperties(process);
            },
            &waiter, true);
    }
    // Held here, since the process may end while the dialog is open.
    const auto local = LocalOptions(process);
    EditDebugOptions(local ? *local : DebugOptions, AddinDebuggerOptions(process));
}

TStrings TDebuggerMgr::AddinDebuggerOptions(const Ref<IOTAProcess>& process) {
    TStrings classes;
    for (const auto& debugger : process ? std::vector{OwningDebugger(process)} : GetDebuggers())
        if (const auto native = Supports<INTADebugger>(debugger))
            std::ranges::move(native->GetDebuggerOptionsAddinClasses(process), std::back_inserter(classes));
    return classes;
}

void TDebuggerMgr::DebugOptionsChanged() {
    for (const auto& debugger : GetDebuggers())
        debugger->DebugOptionsChanged(nullptr);
    EvDebugOptionsChanged.Send();
    if (FProcesses.empty())
        return;
    UseMarrowKeys(DebugOptions->MapMarrow32Keys);
    PassOptionsToProcesses();
}

void TDebuggerMgr::PassOptionsToProcesses() {
    TModalResult answer = TModalResult::None;
    for (const TLiveProcess& live : std::vector(FProcesses)) {
        TDebugMgrOptions& options = *live.Options;
        if (options.LocalOverRide) {
            if (std::exchange(options.OverridePrompted, true))
                continue;
            if (answer != YesToAll && answer != NoToAll)
                answer = AskToOverwriteOptions(*options.Process());
            if (answer != Yes && answer != YesToAll)
                continue;
            options.LocalOverRide = false;
        }
        options.Assign(DebugOptions.Values());
        if (const auto debugger = OwningDebugger(options.Process()))
            debugger->ReplaceProcessOptionsWithGlobal(options.Process());
    }
}

void TDebuggerMgr::DebugReadOnlyOptionChanged() {
    if (!FProcesses.empty())
        DebugMarkAllReadOnly(DebugOptions->ReadOnlyOnRun);
}

void TDebuggerMgr::UseMarrowKeys(bool use) {
    if (use == FOriginalKeymap.has_value())
        return;
    TEnvironmentOptions& environment = EnvironmentOptions();
    if (use) {
        FOriginalKeymap = environment.EditorEmulation.Value();
        environment.EditorEmulation.Set(MarrowKeymap);
    } else {
        environment.EditorEmulation.Set(*std::exchange(FOriginalKeymap, {}));
        environment.EditorOptions.SavePropValues();
    }
}

}  // namespace tavrin
