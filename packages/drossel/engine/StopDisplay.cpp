/*
 * Turns a debugger's stop into something the user sees, reaching the debugger through the
 * callbacks of FHost. Showing a place may take two rounds: the first asks for the thread's
 * position and returns at once, and the callback starts the method again when the position has
 * come. The CPU view is asked before the editor, and also takes the stops that have no source
 * file.
 */
#include "drossel/engine/StopDisplay.h"

#include "base/Format.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "drossel/engine/CpuViewStops.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

constexpr int TooManyExceptionsHelpContext = 3375;

}  // namespace

// True also covers a place that is still being read, so the caller must not take it as already on
// the screen.
bool TStopDisplay::ShowCurrentLocation() {
    if (FHost.Evaluator.Held())
        return false;
    // Where the thread stands is read without waiting: it shows once it has come, while the thread is still the one
    // shown and stands still.
    if (TThread* thread = FHost.CurrentThread();
        thread && !thread->CodePosReady([this, owner = TWeak<TThread>(thread)] {
            TProcess* process = FHost.CurrentProcess();
            if (owner.Get() && owner.Get() == FHost.CurrentThread() && process &&
                IsPausedState(process->GetProcessState()))
                ShowCurrentLocation();
        }))
        return true;
    const TOTASourceLocation location = FHost.CurrentLocation();
    const auto view = Service<ICpuViewStops>();
    if (view && view->ShowStop(location))
        return true;
    // Without a source file the editor has nothing to open. Only the CPU view can show the stop
    // then, and without that view the answer is false.
    if (location.FileName.empty()) {
        if (!view)
            return false;
        view->ShowExecutionPoint();
        return true;
    }
    tavrin::ShowStopInEditor(location.FileName, location.Line);
    return true;
}

bool TStopDisplay::ShowFault() {
    TThread* thread = FHost.CurrentThread();
    if (!thread)
        return false;
    // This flag picks the text, the buttons and the help topic together. Both texts take the same
    // two arguments in the same order.
    const bool tooMany = thread->VornThread().GetStopFlags() & vorn::stop::FaultOther;
    TMessageBox box;
    box.Text =
        Format(tooMany ? "Project %s raised too many consecutive exceptions: '%s'. Process Stopped. Use Step or Run "
                         "to continue."
                       : "Project %s faulted with message: '%s'. Process Stopped. Use Step or Run to continue.",
               FHost.CurrentProcess()->GetExeName(), thread->DoGetExceptionMessage());
    box.Type = TMsgDlgType::Error;
    box.Caption = "Debugger Fault Notification";
    box.Buttons = tooMany ? Ok | Help : TButtons(Ok);
    box.HelpContext = tooMany ? TooManyExceptionsHelpContext : 0;
    FHost.ShowMessage(box);
    return true;
}

}  // namespace drossel
