/*
 * Gives the CPU panes a view of an engine debugger through adapters that hold it weakly and look
 * up its current process and thread anew on each call, so a vanished debugger or process becomes
 * an empty answer. Reads that could wait for the kernel have a readiness check to be asked first,
 * which takes a callback for when the data has come. Expressions are evaluated through the
 * debugger's Aside(), and their results arrive in callbacks. ConnectCpuPane ties a pane to the
 * debugger manager: its handlers ask for the current adapter when an event comes instead of
 * keeping one.
 */
#include "drossel/cpu/CpuDebugger.h"

#include <map>
#include <memory>

#include "base/Errors.h"
#include "debug-interface/ProcAddr.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace drossel {
namespace {

// Translates the kernel's process type into the panes' own. A type without a case here becomes
// Unknown, which callers must be ready for.
TCpuProcessType CpuProcessType(vorn::TProcessType type) {
    switch (type) {
        case vorn::TProcessType::Win32Native: return TCpuProcessType::Win32Native;
        case vorn::TProcessType::Java: return TCpuProcessType::Java;
        case vorn::TProcessType::OrbTrace: return TCpuProcessType::OrbTrace;
        case vorn::TProcessType::Win32Managed: return TCpuProcessType::Win32Managed;
        case vorn::TProcessType::MacOSX: return TCpuProcessType::MacOSX;
        // The code of this machine.
        case vorn::TProcessType::Linux:
        case vorn::TProcessType::Native: return TCpuProcessType::Linux;
        default: return TCpuProcessType::Unknown;
    }
}

/// A result text such as ":1F" or "0:1F" with the hexadecimal prefix of Pascal.
std::string HexPrefixed(std::string text) {
    // "0:1F" has its colon at index 1, so the first two characters are dropped and "$1F" comes
    // out. ":1F" has it at index 0, where the colon itself is replaced, again giving "$1F". Text
    // without a colon in either place passes through unchanged.
    if (text.size() > 1 && text[1] == ':')
        return "$" + text.substr(2);
    if (!text.empty() && text[0] == ':')
        text[0] = '$';
    return text;
}

/// The adapters live as long as the program: a pane may still hold one after its debugger went, and it then answers
/// that there is no process.
std::map<const TDebugger*, std::vector<std::unique_ptr<TCpuDebugger>>>& Adapters() {
    // The key is compared as a pointer but not followed, so an entry may outlast its debugger. The
    // adapters sit behind unique_ptr, so growth of a vector does not move one that a pane points
    // to.
    static std::map<const TDebugger*, std::vector<std::unique_ptr<TCpuDebugger>>> adapters;
    return adapters;
}

}  // namespace

TCpuDebugger::TCpuDebugger(TDebugger& debugger) : FDebugger(&debugger) {}

// Null when the debugger is gone as well as when it has no current process. The other methods
// start from this, so callers need only one test for both cases.
TProcess* TCpuDebugger::Process() const {
    return FDebugger ? FDebugger->ProcessList().Current() : nullptr;
}

TThread* TCpuDebugger::Thread() const {
    TProcess* process = Process();
    return process ? process->CurrentThread() : nullptr;
}

std::optional<TCpuProcessState> TCpuDebugger::ProcessState() const {
    TProcess* process = Process();
    if (!process)
        return std::nullopt;
    const TOTAProcessState state = process->GetProcessState();
    if (state == TOTAProcessState::NoProcess)
        return std::nullopt;
    // While a window's evaluation goes on aside gdb answers nothing else: the panes show what they show while the
    // program runs, and update once it is over.
    if (IsPausedState(state) && process->EvaluatorBusy())
        return TCpuProcessState::Running;
    // The cast carries the bare number over, so both enumerations must give the same state the
    // same number. A state added to one of them alone would be shown as another state.
    return static_cast<TCpuProcessState>(state);
}

TCpuProcessType TCpuDebugger::ProcessType() const {
    TProcess* process = Process();
    if (!process)
        return TCpuProcessType::Unknown;
    try {
        vorn::TProcessType type = vorn::TProcessType::Unknown;
        vorn::THowCreated how{};
        uint32_t debugAs = 0;
        // A refused call and a thrown exception end alike in Unknown below. The other two results
        // are taken because the call needs somewhere to put them.
        if (vorn::IsOk(process->VornProcess().GetProcessInfo(type, how, debugAs)))
            return CpuProcessType(type);
    } catch (const std::exception&) {
    }
    return TCpuProcessType::Unknown;
}

bool TCpuDebugger::InstructionStepping() const {
    TProcess* process = Process();
    return process && process->FInstrStepping;
}

void TCpuDebugger::EvaluateGotoAddress(std::string_view expression, std::function<void(TGotoResult)> done) {
    // Without a debugger `done` is called before this method returns. A caller must therefore have
    // its own state ready before asking, and not count on the answer coming later.
    if (!FDebugger) {
        done({.Error = "No process"});
        return;
    }
    FDebugger->Aside().EvaluateGotoAddressLater(
        expression, [done = std::move(done)](std::optional<vorn::TProcAddr> address, const std::string& error) {
            TGotoResult result;
            if (address) {
                result.Address = vorn::GetFlatAddr(*address);
                // The native debugger's addresses are flat; a managed one cannot be shown as native code.
                result.DefaultForm = address->Form != vorn::TAddrForm::Managed;
            } else {
                result.Error = error;
            }
            done(result);
        });
}

namespace {

/// What the evaluator answered for a token: its value, with its address where it has one, else why not.
TTokenAnswer TokenAnswer(std::string_view token, vorn::TResult result, const vorn::TEvalResultInfo& info) {
    // The call can succeed while the evaluation fails, so both the result and the return code are
    // tested. The evaluator's own text is preferred as the error; only when it is empty is a
    // message made from the token.
    if (!vorn::IsOk(result) || info.ReturnCode != 0)
        return {.Error = info.Result.empty() ? "Cannot evaluate '" + std::string(token) + "'" : info.Result};
    TTokenValue value;
    // The text is cut at the first zero character. Without one, find gives npos and substr keeps
    // the whole text.
    const std::string text = info.Result.substr(0, info.Result.find('\0'));
    value.Text = HexPrefixed(text);
    // A result such as a sum has a value but no place in memory; its Address then stays unset.
    if (vorn::IsActualAddr(info.Address))
        value.Address = vorn::GetFlatAddr(info.Address);
    return {.Value = value};
}

}  // namespace

void TCpuDebugger::EvaluateTokens(std::vector<std::string> tokens,
                                  std::function<void(std::vector<TTokenAnswer>)> done) {
    // The walk is shared because this method returns while it may still be under way. Each pending
    // callback holds a reference to it, and the walk goes away with the last one.
    auto walk = std::make_shared<TTokenWalk>();
    walk->Debugger = FDebugger;
    walk->Tokens = std::move(tokens);
    walk->Done = std::move(done);
    walk->Next();
}

void TCpuDebugger::TTokenWalk::Next() {
    TDebugger* engine = Debugger.Get();
    // The number of answers is also the index of the next token, so no counter is kept. An empty
    // list is finished at once. If the debugger goes after one of three tokens was answered, the
    // other two get "No process", so that `Done` still receives one answer for each token, in the
    // order of the tokens.
    if (Answers.size() == Tokens.size() || !engine) {
        while (Answers.size() < Tokens.size())
            Answers.push_back({.Error = "No process"});
        Done(std::move(Answers));
        return;
    }
    const std::string token = Tokens[Answers.size()];
    // The next token is asked for from inside the answer to this one, after that answer was
    // stored. Calling Next before push_back would ask for the same token again.
    engine->Aside().EvaluateLater(
        token, [self = shared_from_this(), token](vorn::TResult result, const vorn::TEvalResultInfo& info) {
            self->Answers.push_back(TokenAnswer(token, result, info));
            self->Next();
        });
}

std::vector<uint8_t> TCpuDebugger::ReadMemory(TCpuAddress address, size_t size) {
    TProcess* process = Process();
    if (!process)
        return {};
    // An empty vector stands for no process as well as for nothing readable, and the bytes may be
    // fewer than `size`: callers must go by the length that they get.
    const auto bytes = process->Memory().Readable(address, size);
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
}

void TCpuDebugger::ReadMemoryLater(TCpuAddress address, size_t size, std::function<void(std::vector<uint8_t>)> done) {
    TProcess* process = Process();
    if (!process)
        return done({});
    process->Memory().ReadLater(address, size, std::move(done));
}

void TCpuDebugger::WriteMemory(TCpuAddress address, std::vector<uint8_t> bytes, std::function<void(size_t)> written) {
    TProcess* process = Process();
    if (!process || bytes.empty()) {
        written(0);
        return;
    }
    // The length is noted before the bytes are moved away, and the callback compares against it.
    const size_t wanted = bytes.size();
    try {
        // `written` is copied into the callback, not moved, because the catch below still needs
        // it. The minimum keeps the reported count within what the caller passed in.
        process->Memory().PostWrite(address, std::move(bytes), [wanted, written](size_t count, const std::string&) {
            written(std::min(wanted, count));
        });
    } catch (const std::exception&) {
        written(0);
    }
}

bool TCpuDebugger::MemoryReady(TCpuAddress address, size_t size, std::function<void()> ready) {
    TProcess* process = Process();
    // True without a process or for zero bytes, since ReadMemory then has nothing to wait for. In
    // these cases `ready` is dropped without being called, so a caller goes on by itself when it
    // gets true.
    return !process || size == 0 || process->Memory().Ready(address, size, std::move(ready));
}

bool TCpuDebugger::ContextReady(std::function<void()> ready) {
    const auto state = ProcessState();
    TThread* thread = Thread();
    // As in MemoryReady, true means that there is nothing to wait for, not that there are
    // registers: a missing thread or a running process gives true as well.
    return !thread || !state || !IsPaused(*state) || thread->ContextReady(std::move(ready));
}

std::optional<TCpuAddress> TCpuDebugger::StackPointer() const {
    const auto state = ProcessState();
    TThread* thread = Thread();
    // Asks with no callback: this method only reports what is there now. A caller that wants to
    // hear of the registers uses ContextReady first.
    if (!thread || !state || !IsPaused(*state) || !thread->ContextReady(nullptr))
        return std::nullopt;
    try {
        return thread->GetContext()[vorn::TRegister::RSP];
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TCpuDebugger::MemoryChanged() {
    // The manager is told when there is one, and the debugger directly only when there is none, so
    // a change is not announced by both paths.
    if (tavrin::DebugMgr)
        tavrin::DebugMgr->ProcessMemoryChanged(false);
    else if (FDebugger)
        FDebugger->ProcessMemoryChanged(false);
}

TCpuDebugger* CpuDebuggerOf(TDebugger* debugger) {
    if (!debugger)
        return nullptr;
    // The key is only an address, which a new debugger may get after an old one was freed. The
    // kept adapter's weak reference is empty by then, Engine() differs from the argument and a new
    // adapter is appended. The newest one is at the back, which is why only that one is looked at.
    auto& kept = Adapters()[debugger];
    // A debugger made where a dead one was gets an adapter of its own.
    if (kept.empty() || kept.back()->Engine() != debugger)
        kept.push_back(std::make_unique<TCpuDebugger>(*debugger));
    return kept.back().get();
}

TCpuDebugger* CurrentCpuDebugger() {
    return tavrin::DebugMgr ? CpuDebuggerOf(EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger())) : nullptr;
}

TDebugger* CurrentVornDebugger() {
    TCpuDebugger* current = CurrentCpuDebugger();
    // Stricter than CurrentCpuDebugger: a debugger that has no current process counts as none.
    return current && current->Process() ? current->Engine() : nullptr;
}

void ConnectCpuPane(TBaseCPUViewFrame& pane) {
    // Comes before the test of the manager, so that without one the pane is still told that it has
    // no debugger.
    pane.CurrentDebuggerChanged(CurrentCpuDebugger());
    tavrin::TDebuggerMgr* manager = tavrin::DebugMgr.Get();
    if (!manager)
        return;
    TBaseCPUViewFrame* target = &pane;
    // Makes a handler that ignores the event's own arguments and passes the adapter that is
    // current when the event fires. The pane itself is the key under which each handler is added.
    const auto always = [target](auto method) {
        return [target, method](auto&&...) { (target->*method)(CurrentCpuDebugger()); };
    };
    // Only a shown pane follows the running of the process.
    const auto whileShown = [target](auto call) {
        // The test is made when the event fires, not when the handler is added, so one
        // registration serves a pane that is hidden and shown many times.
        return [target, call](auto&&...) {
            if (target->Shown())
                call(*target);
        };
    };
    manager->EvProcessCreated.Add(target, always(&TBaseCPUViewFrame::ProcessCreated));
    manager->EvProcessDestroyed.Add(target, [target] { target->DebugTerminate(); });
    manager->EvCurrentProcessChanged.Add(target, always(&TBaseCPUViewFrame::ProcessChanged));
    manager->EvProcessModuleCreated.Add(target, always(&TBaseCPUViewFrame::ModuleListChanged));
    manager->EvProcessModuleDestroyed.Add(target, always(&TBaseCPUViewFrame::ModuleListChanged));
    manager->EvCurrentDebuggerChanged.Add(target, always(&TBaseCPUViewFrame::CurrentDebuggerChanged));

    manager->GetProcessEvent(TOTAProcessState::Running)
        .Add(target, whileShown([](TBaseCPUViewFrame& p) { p.RunDebugUpdate(CurrentCpuDebugger()); }));
    const auto followStop = whileShown([target](TBaseCPUViewFrame& p) {
        // A stop whose windows evaluate first is read once they have.
        TThread* thread = CurrentCpuDebugger() ? CurrentCpuDebugger()->Thread() : nullptr;
        const QPointer<TBaseCPUViewFrame> alive(target);
        // When the evaluator is busy the pane is updated from the callback and this handler
        // returns; otherwise the update follows directly below. The callback tests the pane again,
        // since it may have been destroyed or hidden in the meantime.
        if (thread && !thread->WhenEvaluatorFree([target, alive] {
                if (alive && target->Shown())
                    target->DebugUpdate(CurrentCpuDebugger());
            }))
            return;
        p.DebugUpdate(CurrentCpuDebugger());
    });
    // A hidden pane follows the stop once it is shown again.
    const auto stopped = [target, followStop](auto&&... args) {
        // For a hidden pane only this note is made: followStop has its own test for a shown pane
        // and then does nothing.
        if (!target->Shown())
            target->StoppedWhileHidden();
        followStop(args...);
    };
    for (const TOTAProcessState state : {TOTAProcessState::Stopped, TOTAProcessState::Exception, TOTAProcessState::Fault})
        manager->GetProcessEvent(state).Add(target, stopped);
    manager->EvCurrentThreadChanged.Add(target, whileShown([](TBaseCPUViewFrame& p) { p.ThreadChanged(); }));
    // The names of the code may be spelled as declared at last: the panes are read again as for the same thread.
    manager->EvDeclaredSpellingChanged.Add(target, whileShown([](TBaseCPUViewFrame& p) { p.ThreadChanged(); }));
    // A hidden pane reads the memory and registers again once it is shown.
    manager->EvProcessMemoryChanged.Add(target, [target](bool flag) {
        if (target->Shown())
            target->MemChangedDebugUpdate(CurrentCpuDebugger(), flag);
        else
            target->MemoryChangedWhileHidden(flag);
    });
    const auto breakpoints = whileShown([](TBaseCPUViewFrame& p) { p.BreakpointUpdate(CurrentCpuDebugger()); });
    // Source breakpoints and address breakpoints have events of their own. One handler serves all
    // six, because the pane looks its breakpoints up again rather than taking the one that
    // changed.
    for (auto* event : {&manager->Breakpoints.EvSourceBreakpointAdded, &manager->Breakpoints.EvSourceBreakpointChanged,
                        &manager->Breakpoints.EvSourceBreakpointDeleted})
        event->Add(target, breakpoints);
    for (auto* event : {&manager->Breakpoints.EvBreakpointAdded, &manager->Breakpoints.EvBreakpointChanged,
                        &manager->Breakpoints.EvBreakpointDeleted})
        event->Add(target, breakpoints);

    pane.SetHistory(&tavrin::EnvironmentOptions().HistoryLists);
    tavrin::TEditorFont& font = tavrin::EnvironmentOptions().GetEdFont();
    // The font is captured by reference, so a later change is read from the same object and the
    // handler needs no new registration.
    const auto applyFont = [target, &font] { target->OptionsChanged(QFont(QString::fromStdString(font.Name()), font.Size())); };
    font.EvChange.Add(target, applyFont);
    // EvChange tells only of later changes; this call gives the pane its first font.
    applyFont();
}

}  // namespace drossel
