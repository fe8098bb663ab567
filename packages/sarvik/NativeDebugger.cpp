#include "sarvik/NativeDebugger.h"

#include <atomic>
#include <memory>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Threads.h"
#include "compiler/Compilation.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/SourceLocations.h"
#include "drossel/engine/VornDebugOpts.h"
#include "sarvik/DeclaredNames.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/packages/IDEPackages.h"
#include "ui/Dialogs.h"

namespace sarvik {
namespace {

Ref<TNativeDebugger> NativeDebugger;
TEventBase::THandlerId ServicesHandler = 0;

void RegisterNativeDebugger() {
    if (NativeDebugger || !DebuggerManagerServices)
        return;
    NativeDebugger = New<TNativeDebugger>();
    DebuggerManagerServices->RegisterDebugger(NativeDebugger);
}

}  // namespace

// Threads

std::optional<vorn::TExceptionInfo> TNativeThread::Exception() {
    vorn::TExceptionInfo info;
    if (!vorn::IsOk(VornThread().GetException(info)))
        return std::nullopt;
    return info;
}

std::string TNativeThread::DoGetExceptionName() {
    const auto info = Exception();
    return info ? info->ClassName : std::string();
}

std::string TNativeThread::DoGetExceptionMessage() {
    const auto info = Exception();
    return info ? info->Message : std::string();
}

vorn::TProcAddr TNativeThread::DoGetExceptionAddress() {
    const auto info = Exception();
    return info && vorn::IsValidAddr(info->Address) ? info->Address : GetCurAddr();
}

bool TNativeThread::DoHandleNtfy1stChanceException(const vorn::TExceptionInfo& info) {
    drossel::TProcess* process = Process();
    if (!process)
        return true;
    // Each report is a raise of its own: the one that the user ran on from was told once, at its raise, and what the
    // program raises after it is asked about as the first was.
    if (process->FBPIgnoreAllExceptions)
        return false;
    drossel::TVornDebugOptions& options = process->DebugOptions();
    // Pascal class names ignore case. An entry for a class covers the classes that derive from it.
    const auto derives = [&info](std::string_view, std::string_view typeName) {
        return std::ranges::any_of(info.Ancestors,
                                   [typeName](const std::string& name) { return SameText(name, typeName); });
    };
    return options.StopOnLanguageExceptions() && options.ShouldStopOnException(info.ClassName, false, 0, derives);
}

bool TNativeThread::EvaluatorKnowsClass(std::string_view className) {
    vorn::TEvalResultInfo info;
    const vorn::TResult result =
        VornThread().Evaluate(Format("SizeOf(%s)", className), {}, vorn::TSideEffects::None, {}, info);
    return vorn::IsOk(result) && !vorn::IsDeferred(result) && info.ReturnCode == 0;
}

std::string TNativeThread::ExceptionObjectExpression() {
    const auto info = Exception();
    if (!info || !info->Object || info->ClassName.empty())
        return {};
    // The kernel may have looked already, as it read the exception.
    if (info->TypedClass)
        return info->TypedClass->empty() ? std::string() : Format("%s($%x)^", *info->TypedClass, info->Object);
    // The run-time library's classes usually come without debug information, so the evaluator cannot cast to them.
    if (EvaluatorKnowsClass(info->ClassName))
        return Format("%s($%x)^", info->ClassName, info->Object);
    const auto typed = std::ranges::find_if(info->Ancestors, [this](const std::string& name) {
        return !name.empty() && EvaluatorKnowsClass(name);
    });
    return typed == info->Ancestors.end() ? std::string() : Format("%s($%x)^", *typed, info->Object);
}

Ref<drossel::TThread> TNativeProcess::DoCreateThreadObject(uint32_t threadId) {
    return New<TNativeThread>(threadId, *this);
}

// The debugger

TDebugCommands TNativeDebugger::DoGetSupportedDebugCommands() {
    TDebugCommands commands;
    for (const auto command :
         {TDebugCommand::Run, TDebugCommand::RunNoDebug, TDebugCommand::StepOver, TDebugCommand::StepInto,
          TDebugCommand::StepToNextSource, TDebugCommand::RunToCursor, TDebugCommand::StepOut,
          TDebugCommand::ShowExecutionPoint, TDebugCommand::Pause, TDebugCommand::Reset, TDebugCommand::Detach,
          TDebugCommand::SetNextStatement})
        commands.Set(command);
    return commands;
}

TDebugCommands TNativeDebugger::DoGetEnabledDebugCommands(const Ref<IOTAProcess>& process) {
    TDebugCommands commands = drossel::TDebugger::DoGetEnabledDebugCommands(process);
    const TOTAProcessState state = process ? process->GetProcessState() : GetProcessState();
    // Offered at a stop as the steps are, though the reads of what the stop shows are still awaited: the move goes
    // once they are in.
    if (!ProcessList().Items().empty() && drossel::IsPausedState(state))
        commands.Set(TDebugCommand::SetNextStatement);
    return commands;
}

TRunParameters TNativeDebugger::DoGetSupportedRunParametersCommands() {
    TRunParameters parameters;
    for (const auto parameter : {TRunParameter::HostApplication, TRunParameter::Parameters,
                                 TRunParameter::WorkingDirectory, TRunParameter::Launcher, TRunParameter::SourcePath})
        parameters.Set(parameter);
    return parameters;
}

TStrings TNativeDebugger::DoGetUnitFolders() {
    return ormic::InstalledUnitFolders();
}

std::function<std::string(std::string_view)> TNativeDebugger::DoGetDeclaredSpelling(std::function<void()> changed) {
    // The class library's names first, then the run-time library's: a name alone, as a field of a value is, takes the
    // first of the compiler's whole tree that declares it, another system's among them ("fCAPTION" of a Java
    // binding), where the class library's own field is meant. A name qualified by its unit is the same in both.
    const auto library = InstalledDeclaredNames(), classes = ClassLibraryDeclaredNames();
    // A program may stop before they have been read, and its windows then show the compiler's upper case until
    // they are read again; but only if a name was asked for meanwhile. The windows read every stop again, and
    // painted again a step that had settled, where the program's own names, which its sources spell, were all they
    // showed.
    auto unanswered = std::make_shared<std::atomic<bool>>(false);
    for (const auto& names : {library, classes})
        if (names)
            names->PostWhenReady(this, [changed, unanswered] {
                if (unanswered->exchange(false))
                    changed();
            });
    return [library, classes, unanswered](std::string_view upper) {
        // Marked before the spellings are read: a tree that becomes ready between the two posts its call meanwhile,
        // which found nothing unanswered when the mark came after, and the name kept the compiler's upper case.
        if ((classes && !classes->Ready()) || (library && !library->Ready()))
            unanswered->store(true);
        std::string spelling = classes ? classes->Spelling(upper) : std::string();
        if (spelling.empty() && library)
            spelling = library->Spelling(upper);
        return spelling;
    };
}

std::vector<vorn::TProcessType> TNativeDebugger::DoGetSupportedProcessTypes() {
    return {vorn::TProcessType::Native, vorn::TProcessType::Linux};
}

Ref<drossel::TProcess> TNativeDebugger::DoCreateProcessObject() {
    return New<TNativeProcess>(Owning());
}

std::string TNativeDebugger::ExceptionText() {
    drossel::TThread* thread = ProcessList().CurrentThread();
    if (!thread)
        return {};
    const std::string name = thread->DoGetExceptionName();
    if (name.empty())
        return {};
    return Format("Project %s raised exception class %s with message '%s'.", ProcessList().Current()->GetExeName(),
                  name, thread->DoGetExceptionMessage());
}

bool TNativeDebugger::DoShowException() {
    const std::string text = ExceptionText();
    if (text.empty())
        return false;
    using enum tavrin::TExceptionNotificationOption;
    drossel::TThread* thread = ProcessList().CurrentThread();
    auto* native = dynamic_cast<TNativeThread*>(thread);
    const std::string className = thread->DoGetExceptionName();
    tavrin::LoadIDEPackagesWhenNeeded();
    const bool inspectable = static_cast<bool>(Service<drossel::IDebuggerInspectors>());
    const std::string object = native && inspectable ? native->ExceptionObjectExpression() : std::string();
    const drossel::TVornDebugOptions* global = drossel::GlobalVornDebuggerOptions();

    tavrin::TExceptionNotificationOptions shown{Ignore}, checked;
    const auto cpuView = Service<drossel::ICpuViewStops>();
    if (cpuView)
        shown.Set(CPU);
    if (inspectable && !object.empty())
        shown.Set(Inspect);
    if (global) {
        checked.Set(CPU, global->ViewCPUOnException());
        checked.Set(Inspect, global->InspectXObjectOnException());
    }
    const bool breaks = tavrin::ReportExceptionNotification(text, shown, checked, 0);
    KeepExceptionAnswers(className, shown, checked);

    if (!breaks) {
        // The program goes on as after Run, and the exception takes its course.
        Post(this, [this] {
            if (ProcessList().Current() && GetProcessState() == TOTAProcessState::Exception)
                RunControl().Run(nullptr, TOTARunMode::Run, {});
        });
        return true;
    }
    ShowCurrentLocation();
    if (checked.Has(CPU) && cpuView)
        cpuView->ShowExecutionPoint();
    if (checked.Has(Inspect))
        Inspectors().Inspect(object);
    return true;
}

void TNativeDebugger::KeepExceptionAnswers(const std::string& className, tavrin::TExceptionNotificationOptions shown,
                                           tavrin::TExceptionNotificationOptions checked) {
    using enum tavrin::TExceptionNotificationOption;
    drossel::TVornDebugOptions* global = drossel::GlobalVornDebuggerOptions();
    if (!global)
        return;
    bool changed = false;
    // A box that was not offered leaves its switch as it was.
    if (shown.Has(CPU) && global->ViewCPUOnException() != checked.Has(CPU)) {
        global->SetViewCPUOnException(checked.Has(CPU));
        changed = true;
    }
    if (shown.Has(Inspect) && global->InspectXObjectOnException() != checked.Has(Inspect)) {
        global->SetInspectXObjectOnException(checked.Has(Inspect));
        changed = true;
    }
    if (checked.Has(Ignore) && !className.empty()) {
        global->IgnoreExceptionClass(className);
        // The running program has its own copy, which passes the class over from now on as well.
        if (drossel::TProcess* process = ProcessList().Current())
            process->DebugOptions().IgnoreExceptionClass(className);
        changed = true;
    }
    if (changed && tavrin::HasAppIniFile())
        global->SaveOptions(tavrin::AppIniFile());
}

std::optional<vorn::TProcAddr> TNativeDebugger::LineAddress(std::string_view fileName, int line, bool wait) {
    drossel::TProcess* process = ProcessList().Current();
    if (!process || !drossel::IsPausedState(process->GetProcessState()) || !process->CurrentThread())
        return std::nullopt;
    const vorn::TCodePos pos = drossel::GetCodePos(fileName, line, process);
    std::vector<vorn::TProcAddr> starts;
    if (pos.FileIndex == 0 || (!wait && !process->VornProcess().PrepareSourceLines(pos, [] {})) ||
        !vorn::IsOk(process->VornProcess().GetLineCodes(pos, starts)) || starts.empty())
        return std::nullopt;
    return starts.front();
}

bool TNativeDebugger::DoCanSetNextStatement(std::string_view fileName, int line) {
    // Asked as the editor's commands and the gutter's drag are updated: a file whose lines the kernel has not read
    // yet answers no until they have come.
    return LineAddress(fileName, line, false).has_value();
}

bool TNativeDebugger::DoSetNextStatement(std::string_view fileName, int line, std::string& errorMsg) {
    // Asked while a window's evaluation is under way, the move goes once that is over, as a step does.
    drossel::TThread* thread = ProcessList().CurrentThread();
    if (thread && !thread->WhenEvaluatorFree([self = TWeak<TNativeDebugger>(this), file = std::string(fileName), line] {
            // A program that has run on or ended meanwhile is left where it is.
            std::string why;
            if (self && drossel::IsPausedState(self->GetProcessState()) && !self->DoSetNextStatement(file, line, why))
                ShowError(why);
        }))
        return true;
    const auto address = LineAddress(fileName, line, true);
    if (!address) {
        errorMsg = Format("Line %d of %s has no code", line, fileName);
        return false;
    }
    // The program moves on once the kernel has written the register; the IDE goes on meanwhile.
    thread->PostChangeContext(
        [at = *address](vorn::TContext& context) {
            context.CurrAddr = at;
            context[vorn::TRegister::RIP] = vorn::GetFlatAddr(at);
        },
        [self = TWeak<TNativeDebugger>(this)](const std::string& why) {
            if (!self)
                return;
            // Part of it may have gone in: the windows show where the program stands either way.
            self->ProcessMemoryChanged(true);
            if (!why.empty())
                ShowError(why);
        });
    return true;
}

void InitNativeDebugger() {
    // The debugger manager exists once the IDE's services do, which is after the packages load but before the
    // main form: the projects that open then find their debugger.
    if (DebuggerManagerServices)
        RegisterNativeDebugger();
    else if (const auto services = Service<tavrin::IIDEServicesEvents>())
        ServicesHandler = services->EvCreated.Add(RegisterNativeDebugger);
}

void DoneNativeDebugger() {
    if (const auto services = Service<tavrin::IIDEServicesEvents>())
        services->EvCreated.Remove(std::exchange(ServicesHandler, 0));
    if (const auto debugger = std::exchange(NativeDebugger, nullptr); debugger && DebuggerManagerServices)
        DebuggerManagerServices->UnregisterDebugger(debugger);
}

}  // namespace sarvik
