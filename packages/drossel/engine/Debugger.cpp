/*
 * Builds the abstract debugger out of its parts and ties its lifetime to the shared kernel
 * session. The constructor hands the parts callbacks and references through which they reach one
 * another, the process list above all, and the concrete debugger's virtual methods.
 * AfterConstruction then starts the session, joins the list of engine debuggers and subscribes to
 * events; BeforeDestruction undoes this in an order that keeps the kernel until the processes have
 * ended. The free functions lead from the IDE's interfaces back to the engine's debugger and its
 * code positions.
 */
#include "drossel/engine/Debugger.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/DebugCommandStates.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/SourceLocations.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

/// Turns a kernel failure into an exception with its text, and the system's reason when the kernel has one.
void VornError(vorn::TResult result) {
    const uint16_t error = vorn::ErrCode(result);
    int helpContext = 0;
    std::string text = VornErrorMessage(error, &helpContext);
    std::string osText;
    int osError = 0;
    // The system's reason is added only when GetOsError reports one, giving "text: reason";
    // otherwise the kernel's message stands alone.
    if (vorn::TDebugKernel* kernel = DebuggerKernel(); kernel && kernel->GetOsError(osText, osError))
        text = Format("%s: %s", text, osText);
    throw vorn::EVornError(text);
}

// The range test relies on the order in which TProcessState declares its values: a state placed
// between Running and ResFault would count as started. Exception is tested on its own.
bool HasStarted(TProcessState state) {
    return (state >= TProcessState::Running && state <= TProcessState::ResFault) || state == TProcessState::Exception;
}

}  // namespace

// Gives null for an empty reference and for a debugger that is not a TDebugger, so callers must
// test the result.
TDebugger* EngineDebugger(const Ref<IOTADebugger>& debugger) {
    return dynamic_cast<TDebugger*>(debugger.Get());
}

TDebugger* GetCurrentVornDebugger() {
    return DebuggerManagerServices ? EngineDebugger(DebuggerManagerServices->GetCurrentDebugger()) : nullptr;
}

// The check that the program has started applies only when no process is given; a caller that
// names one gets its position looked up whatever its state.
vorn::TCodePos GetCodePos(std::string_view fileName, int line, TProcess* process) {
    if (!process) {
        TDebugger* debugger = GetCurrentVornDebugger();
        if (!debugger || !HasStarted(debugger->GetProcessState()))
            return {};
        process = debugger->ProcessList().Current();
    }
    return process ? CodePosInProcess(*process, fileName, line) : vorn::TCodePos{};
}

// Several callbacks and references name members that are declared, and so built, after the part
// that receives them. A part must therefore only store them in its constructor and use them once
// the whole debugger stands.
TDebugger::TDebugger()
    : OnShowError([](std::string_view text) { ShowError(text); }),
      OnShowMessage([](const TMessageBox& box) { TMessageBox(box).Show(); }),
      FProcessList(
          {.Activate =
               [this] {
                   // FActive is set when the manager calls Activated, so a debugger that is
                   // already active does not ask again. The command line's callback below asks
                   // without this test.
                   if (!FActive && DebuggerManagerServices)
                       DebuggerManagerServices->ActivateDebugger(this);
               },
           .CurrentChanged = [this](TProcess* process) { FNotices.CurrentProcessChanged(process); },
           .StateChanged = [this](TProcess* process, TProcessState state) { FNotices.StateChanged(process, state); },
           .Created =
               [this](TProcess& process) {
                   FNotices.ProcessCreated(process);
                   FOptions.TakeGlobal(process);
               }}),
      FEnding({.Owner = this,
               .Processes = [this]() -> const std::vector<Ref<TProcess>>& { return FProcessList.Items(); },
               .Current = [this] { return FProcessList.Current(); },
               .MakeCurrent = [this](TProcess* process) { FProcessList.SetProcess(process); },
               .ShowResetError =
                   [this](uint16_t error) {
                       // OnShowError is read when the error occurs, not when the callback is made,
                       // so a handler put in its place later is the one called.
                       OnShowError(
                           Format("Debugger fatal error during process reset: '%s'. Please save your work "
                                  "and restart %s.",
                                  VornErrorMessage(error), tavrin::fnBaseExeName()));
                   },
               .Restart = [this] { FCommandLine.Restart(); },
               .ProcessDestroyed = EvProcessDestroyed}),
      FCommandLine(
          {.Owner = this,
           .Switch = [this] { return DoGetCommandLineSwitch(); },
           .Activate =
               [this] {
                   if (DebuggerManagerServices)
                       DebuggerManagerServices->ActivateDebugger(this);
               },
           .Attach = [this](uint32_t osProcessId) { FRunControl.AttachProcess(osProcessId, {}, {}, true, false); },
           .Load = [this](const TRunStart& start) { FRunControl.CreateProcess(start); },
           .RunToMain = [this](const TRunStart& start) { FRunControl.Run(nullptr, TOTARunMode::RunToMain, start); }}),
      FRunControl(
          {.Owner = this,
           .Debugger = FOwning,
           .Processes = FProcessList,
           .Evaluator = FEvaluator,
           .Notifiers = FNotifiers,
           .CreateProcessObject = [this] { return DoCreateProcessObject(); },
           .Platform = [this] { return GetPlatform(); },
           .CanLaunchLocally = [this] { return DoGetCanLaunchLocally(); },
           .DebugAs = [this] { return DoGetDebugAs(); },
           .UnitFolders = [this] { return DoGetUnitFolders(); },
           .DeclaredSpelling = [this] { return DoGetDeclaredSpelling([this] { FNotices.DeclaredSpellingChanged(); }); },
           // A property that a watch or a hint could not read while its class's declarations were on their
           // way is read again. The reader tells it on its own thread, maybe as the debugger goes: it names the
           // debugger only by a weak pointer made here.
           .UnitInterfacesRead =
               [owner = TWeak<TDebugger>(this)] {
                   // The weak pointer is resolved only inside the posted call: if the debugger has
                   // gone by then, Get gives null and the notice is dropped.
                   Post(nullptr, [owner] {
                       if (TDebugger* debugger = owner.Get())
                           debugger->FNotices.DeclaredSpellingChanged();
                   });
               },
           .SupportedProcessTypes = [this] { return DoGetSupportedProcessTypes(); },
           .Reset = [this] { FEnding.ResetOrDetach(false, false, false); },
           .ProcessStateChanged = EvProcessStateChanged}),
      FBreakpointWork({.Debugger = *this,
                       .Source = FOwning.Breakpoints(),
                       .Address = FOwning.BkptAddressList(),
                       .Processes = [this]() -> const std::vector<Ref<TProcess>>& { return FProcessList.Items(); },
                       .CurrentThread = [this] { return FProcessList.CurrentThread(); },
                       .DebuggerName = [this] { return GetDebuggerName(); },
                       .FileFromIndex =
                           [this](uint32_t symtabNo, uint32_t fileIndex) {
                               return FFrames.InternalFileNameFromIndex(symtabNo, fileIndex);
                           }}),
      FEventLog({.CurrentProcess = [this] { return FProcessList.Current(); }}),
      FEvaluation({.Owner = this, .CurrentThread = [this] { return FProcessList.CurrentThread(); }}),
      FFrames({.Evaluator = FEvaluator,
               .CurrentProcess = [this] { return FProcessList.Current(); },
               .CurrentThread = [this] { return FProcessList.CurrentThread(); },
               .FrameChanged = [this] { ProcessMemoryChanged(false); }}),
      FMessages({.Owner = this, .ReInitSession = [] { ReInitVornSession(); }}) {
    // Listeners of this debugger hear the event in any case; it is passed on to the manager only
    // while this debugger is the current one, so that a debugger in the background does not
    // refresh the manager's windows.
    EvDeclaredSpellingChanged.Add(this, [this] {
        if (tavrin::DebugMgr && tavrin::DebugMgr->GetCurrentDebugger().Get() == static_cast<IOTADebugger*>(this))
            tavrin::DebugMgr->EvDeclaredSpellingChanged.Send();
    });
}

TDebugger::~TDebugger() {
    // Its processes and breakpoints, which go with it, no longer reach it while they go.
    FOwning.DebuggerEnding();
}

void TDebugger::AfterConstruction() {
    InitEngineSession();
    EngineDebuggers().push_back(this);
    // Each debugger sets the same function, so creating a further one changes nothing here.
    vorn::SetErrorProc(VornError);
    // StateEvents is indexed by the state's own number and has eight entries, so a state numbered
    // eight or higher has no event in it.
    StateEvents[static_cast<size_t>(TProcessState::Stopped)].Add(this, [this](TProcess* p) { FEventLog.Update(p); });
    // Source files are remembered under the process id, outside the process object, and would
    // otherwise outlast it; the id is read here while the object still exists.
    EvProcessDestroyed.Add(this, [this](TProcess* process) {
        ForgetSourceFiles(process->FProcessId);
        FOwning.DropProcessBreakpoints(*process);
    });
    FOptions.Start();
    if (tavrin::DebugMgr)
        tavrin::DebugMgr->EvRunRequested.Add(this, [this] { FRunControl.PrepareStart(); });
}

void TDebugger::BeforeDestruction() {
    // The processes go first, while the kernel that runs them is still there.
    FEnding.EndAsDebuggerGoes();
    FOwning.ClearBreakpoints();
    // The debugger leaves the list before the test, so that the test sees only the others. With
    // two debuggers, the first to go leaves one entry and the session stays; the second leaves
    // none and ends it.
    std::erase(EngineDebuggers(), this);
    if (EngineDebuggers().empty())
        DoneVornSession();
    FOptions.Stop();
}

// Without a process the question is about the debugger as a whole: its overall state is used, and
// the current process tells whether a run is pending. A given process that is not a TProcess still
// supplies its state, but counts as having no run asked for.
TDebugCommands TDebugger::DoGetEnabledDebugCommands(const Ref<IOTAProcess>& process) {
    const auto* own = process ? dynamic_cast<const TProcess*>(process.Get()) : FProcessList.Current();
    return EnabledDebugCommands(DebugCommandSituationNow(
        !FProcessList.Items().empty(), process ? process->GetProcessState() : GetProcessState(), !process,
        own && own->RunRequested(), own && FRunControl.AsksGoAfterTakenRun(*own)));
}

TWatchFormats TDebugger::DoGetSupportedWatchFormats() {
    TWatchFormats formats;
    for (const auto format :
         {TWatchFormat::Character, TWatchFormat::Decimal, TWatchFormat::Memory, TWatchFormat::Pointer,
          TWatchFormat::Record, TWatchFormat::String, TWatchFormat::Hexadecimal, TWatchFormat::Default,
          TWatchFormat::SideEffects, TWatchFormat::FloatingPoint, TWatchFormat::Digits, TWatchFormat::RepeatCount})
        formats.Set(format);
    return formats;
}

Ref<TProcess> TDebugger::DoCreateProcessObject() {
    return New<TProcess>(FOwning);
}

// The default refuses, in step with DoCanSetNextStatement, which answers false. A debugger that
// supports the command overrides both.
bool TDebugger::DoSetNextStatement(std::string_view, int, std::string& errorMsg) {
    errorMsg = "Setting next statement is not supported";
    return false;
}

TStrings TDebugger::DoGetDebuggerOptionsAddinClasses(const Ref<IOTAProcess>& process) {
    TStrings classes;
    // This page is offered only for the options of the debugger as a whole, not for those of a
    // single process.
    if (!process)
        classes.push_back("TVornDebuggerOptionsPage");
    classes.push_back("TDebuggerLangExceptOptions");
    return classes;
}

// The result is the error, not the success: no value means that the statement was set. An override
// that fails without filling in the text still yields a value, an empty string.
std::optional<std::string> TDebugger::SetNextStatement(std::string_view fileName, int line) {
    std::string error;
    if (DoSetNextStatement(fileName, line, error))
        return std::nullopt;
    return error;
}

std::string TDebugger::GetPlatform() {
    // Worked out on the first call and then kept, so a later change in what DoGetDebugAs returns
    // does not reach the platform.
    if (!FPlatform)
        FPlatform = vorn::DebugAsToPlatform(DoGetDebugAs());
    return *FPlatform;
}

// Processes

std::vector<Ref<IOTAProcess>> TDebugger::GetProcesses() {
    // The caller gets a list of its own with references to the processes, so it can go through it
    // while the debugger's list changes.
    return {FProcessList.Items().begin(), FProcessList.Items().end()};
}

Ref<IOTAProcess> TDebugger::GetCurrentProcess() {
    return FProcessList.Current();
}

void TDebugger::SetCurrentProcess(const Ref<IOTAProcess>& process) {
    FProcessList.MakeCurrent(process.Get());
}

void TDebugger::NotifyProjectGroupClosed() {
    FOwning.ClearBreakpoints();
}

bool TDebugger::GetStepping() {
    return FProcessList.Current() && FProcessList.Current()->FStepping;
}

}  // namespace drossel
