#include "base/Format.h"
#include "tavrin/debugger/DebugProcessOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/services/BackgroundCompile.h"
#include "ui/Dialogs.h"

namespace tavrin {

void TDebuggerMgr::AddLogStr(std::string_view text, TLogItemType type, Ref<INTALogItem> item,
                             const Ref<IOTAProcess>& process) {
    FEventLog.Add(text, type, std::move(item), process, FindProcessOptions(process).Values());
}

void TDebuggerMgr::AddEventLogOptionType(std::string_view name) {
    DebugOptions.AddEventLogOptionType(name);
    FProcesses.AddEventLogOptionType(name);
}

void TDebuggerMgr::AddUnlistedEventLogOptionType(std::string_view name) {
    DebugOptions.AddEventLogOptionType(name, false);
    FProcesses.AddEventLogOptionType(name, false);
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

void TDebuggerMgr::EditProcessProperties(const Ref<IOTAProcess>& process) {
    // A build in the background is stopped first, if the user agrees, and the dialog shows once its thread has ended,
    // unless the process has ended meanwhile; the window goes on until then.
    if (GetBackgroundCompileActive()) {
        static const bool waiter = false;
        return CancelBackgroundCompileThen(
            [process] {
                if (DebugMgr && (!process || DebugMgr->FProcesses.Local(process)))
                    DebugMgr->EditProcessProperties(process);
            },
            &waiter, true);
    }
    // Held here, since the process may end while the dialog is open.
    const auto local = FProcesses.Local(process);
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
    if (FProcesses.Empty())
        return;
    FKeymap.Use(DebugOptions->MapMarrow32Keys);
    FProcesses.TakeGlobalOptions();
}

void TDebuggerMgr::DebugReadOnlyOptionChanged() {
    if (!FProcesses.Empty())
        DebugMarkAllReadOnly(DebugOptions->ReadOnlyOnRun);
}

}  // namespace tavrin
