/*
 * Drains the events that the kernel recorded of one process and turns each into at most one line
 * of text with an item type. Update runs the loop and writes through Add, which passes the line to
 * the debugger manager. An event that the options leave out is still taken from the kernel, so
 * turning an option on later does not bring it back.
 */
#include "drossel/engine/DebuggerEventLog.h"

#include "base/Format.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/ProgramConsole.h"
#include "drossel/engine/VornDebugOpts.h"
#include "drossel/messages/WinMsg.h"
#include "plugin-api/Services.h"

namespace drossel {

void TDebuggerEventLog::Add(std::string_view text, TLogItemType type, TProcess* process, Ref<INTALogItem> item) {
    if (DebuggerManagerServices)
        DebuggerManagerServices->AddLogStr(text, type, std::move(item), process);
}

void TDebuggerEventLog::Update(TProcess* process) {
    if (!process)
        process = FHost.CurrentProcess();
    // A process object with id 0 is left before its kernel process or options are asked for.
    if (!process || process->FProcessId == 0)
        return;
    vorn::IVornProc& proc = process->VornProcess();
    const TVornDebugOptions& options = process->DebugOptions();
    vorn::TLogEvent event;
    while (proc.GetNextLogEvent(event)) {
        using enum vorn::TLogEventType;
        // Both start afresh for each event. A line still empty after the switch means that the
        // event is not logged.
        std::string line;
        TLogItemType type = TLogItemType::Default;
        switch (event.Type) {
        case DebugOutput:
            if (options.LogOdsMessages()) {
                // Text with a line break starts on a line of its own: "a" gives "Debug Output: a",
                // while "a\nb" puts a break after the colon.
                const bool multiLine = event.Text.find_first_of("\r\n") != std::string::npos;
                line = Format("Debug Output:%s%s", multiLine ? "\r\n" : " ", event.Text);
                type = TLogItemType::OutputDebugString;
            }
            break;
        case ProcessStart:
            line = vorn::IsValidAddr(event.BaseAddress)
                       ? Format("Process Start: %s. Base Address: %s.", event.Text, AddrToString(event.BaseAddress))
                       : Format("Process Start: %s.", event.Text);
            type = TLogItemType::ProcessStart;
            break;
        case ProcessExit:
            line = Format("Process Exit: %s.", event.Text);
            type = TLogItemType::ProcessExit;
            // The console learns of the end here, as the event is read, even when no debugger
            // manager takes the line. The run named is the one current at that moment.
            if (const auto console = Service<TProgramConsole>())
                console->Ended(console->CurrentRun(), event.Text,
                               {.ExitCode = event.ExitCode, .Signal = event.ExitSignal});
            break;
        case ThreadStart:
            line = Format("Thread Start: Thread ID: %d.", event.ThreadId);
            type = TLogItemType::ThreadStart;
            break;
        case ThreadExit:
            line = Format("Thread Exit: Thread ID: %d.", event.ThreadId);
            type = TLogItemType::ThreadExit;
            break;
        case ModuleLoad:
            line = Format("Module Load: %s. %s. Base Address: %s.", event.Text,
                          event.HasDbgInfo ? "Has Debug Info" : "No Debug Info", AddrToString(event.BaseAddress));
            type = TLogItemType::ModuleLoad;
            break;
        case ModuleUnload:
            line = Format("Module Unload: %s.", event.Text);
            type = TLogItemType::ModuleUnload;
            break;
        case Signal:
            line = Format("Signal: %s.", event.Text);
            // Signals share the item type of first-try exceptions.
            type = TLogItemType::ExceptionFirstTry;
            break;
        case WindowMessage:
            if (options.LogWindowMessages()) {
                line = crack_message(event.MessageSent, event.Hwnd, event.MsgNum, event.WParam, event.LParam);
                type = event.MessageSent ? TLogItemType::WMSent : TLogItemType::WMPosted;
            }
            break;
        }
        if (!line.empty())
            Add(line, type, process);
    }
}

}  // namespace drossel
