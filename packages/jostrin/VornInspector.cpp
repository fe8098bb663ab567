/*
 * Presents a kernel walk of an expression, or of a frame's locals, as rows of data members,
 * methods and properties that are read from the kernel when first asked for and then kept. A walk
 * comes from SetupVORNInspector, Wrap or CreateSub; FetchMember fills the rows, and the getters
 * read from what it stored. The kernel may defer an answer: TKernelWait then holds the evaluator's
 * lock until the matching completion notice, after which the cached state is dropped and the
 * notifiers are told to read again. Refresh keeps the walk and its sub-inspectors where it can,
 * while CleanupVORNInspector lets go of everything, with the waits released first.
 */
#include "jostrin/VornInspector.h"

#include <chrono>

#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tavrin/debugger/DebuggerMgr.h"

namespace jostrin {
namespace {

using namespace kernel_bits;

// Pairs a bit of the kernel with the number of an element in one of the flag enumerations. The
// number is cast straight to the enumeration, so a table has to follow the order in which its
// elements are declared.
struct TBitMap {
    uint32_t Bit;
    unsigned Element;
};

constexpr TBitMap StatusMap[] = {
    {StatusCanModify, 0}, {StatusHasRange, 1}, {StatusRangeLimited, 2}, {StatusInvalid, 3}, {StatusBlank, 4}};
// Read in both directions, by DisplayFlagsFromKernel and DisplayFlagsToKernel. A bit without an
// entry here is lost on the way in and cannot be produced on the way out.
constexpr TBitMap DisplayMap[] = {
    {DisplayShowInherited, 0}, {DisplayQualifiedNames, 1}, {DisplaySortByName, 2}, {0x2, 3}, {0x4, 4}, {0x8, 5}};
constexpr TBitMap MemberMap[] = {{MemberCanInspect, 0}, {MemberCanChange, 2}, {MemberOnDemand, 3}};

template <class E, size_t N>
TFlagSet<E> FromKernel(uint32_t bits, const TBitMap (&map)[N]) {
    // Bits without an entry in the table are ignored. With StatusMap, StatusCanModify together
    // with StatusInvalid gives elements 0 and 3.
    TFlagSet<E> flags;
    for (const auto& [bit, element] : map)
        if (bits & bit)
            flags.Set(static_cast<E>(element));
    return flags;
}

/// A kernel that never answers does not hold the IDE for ever.
constexpr auto WaitLimit = std::chrono::seconds(30);

// A plain cast: it holds as long as TMemberType and the kernel's list type number the lists alike.
vorn::TMemberList KernelList(TMemberType type) {
    return static_cast<vorn::TMemberList>(type);
}
// The same number indexes FMembers, FMembersInitialized and FGroupCounts, so a new member type
// needs a place in all three.
size_t Slot(TMemberType type) {
    return static_cast<size_t>(type);
}

drossel::TThread* EngineThreadOf(const Ref<IOTAThread>& thread) {
    return dynamic_cast<drossel::TThread*>(thread.Get());
}

// Without an engine thread or a process the answer is false, so callers that need a thread have to
// check for it themselves.
bool ProcessBusy(const Ref<IOTAThread>& thread) {
    drossel::TThread* engineThread = EngineThreadOf(thread);
    drossel::TProcess* process = engineThread ? engineThread->Process() : nullptr;
    return process && (process->EvaluatorBusy() || process->LeavingStop());
}

int RangeCountOption() {
    const drossel::TVornDebugOptions* options = drossel::GlobalVornDebuggerOptions();
    return options ? options->DefaultInspectorRangeCount() : 131072;
}

/// For a plug-in's synchronous request: waits for the kernel to complete the deferred call that answered `deferred`.
bool WaitForCompletion(vorn::TErrInfoKind kind, vorn::TResult deferred) {
    // False means that no wait could begin or that the limit passed first; in both cases the
    // kernel's answer is not there yet.
    TKernelWait wait;
    return wait.Await(CurrentEngineDebugger(), kind, deferred);
}

/// Tells an inspector's owner that members of the inspector, at whatever depth, have come since.
class TMembersArrived : public IOTAInspectorNotifier {
public:
    // Only completed refreshes are forwarded. The first completion of a sub-inspector is reported
    // by the callback that CreateSub hands to its wait, so forwarding InspectComplete as well
    // would tell the owner twice.
    explicit TMembersArrived(std::function<void()> arrived) : FArrived(std::move(arrived)) {}
    void InspectComplete(const Ref<IOTAExpressionInspector>&) override {}
    void RefreshComplete(const Ref<IOTAExpressionInspector>&) override { FArrived(); }

private:
    std::function<void()> FArrived;
};

/// Forwards the thread's end to an inspector without keeping it alive.
class TProcessLink : public IOTAProcessNotifier {
public:
    // The process is given this object as its notifier, and the inspector is held weakly: once it
    // is gone, the thread's end leads to nothing.
    explicit TProcessLink(TDebuggerExpressionInspector& owner) : FOwner(&owner) {}
    void ThreadDestroyed(const Ref<IOTAThread>& thread) override {
        if (TDebuggerExpressionInspector* owner = FOwner.Get())
            owner->ThreadDestroyed(thread);
    }

private:
    TWeak<TDebuggerExpressionInspector> FOwner;
};

}  // namespace

TExpressionInspectorStatusFlags StatusFlagsFromKernel(uint32_t bits) {
    return FromKernel<TExpressionInspectorStatusFlag>(bits, StatusMap);
}

TExpressionInspectorDisplayFlags DisplayFlagsFromKernel(uint32_t bits) {
    return FromKernel<TExpressionInspectorDisplayFlag>(bits, DisplayMap);
}

uint32_t DisplayFlagsToKernel(TExpressionInspectorDisplayFlags flags) {
    // The reverse of DisplayFlagsFromKernel over the same table: elements 0 and 3 become
    // DisplayShowInherited together with 0x2.
    uint32_t bits = 0;
    for (const auto& [bit, element] : DisplayMap)
        if (flags.Has(static_cast<TExpressionInspectorDisplayFlag>(element)))
            bits |= bit;
    return bits;
}

TExpressionInspectorMemberFlags MemberFlagsFromKernel(uint32_t bits) {
    return FromKernel<TExpressionInspectorMemberFlag>(bits, MemberMap);
}

drossel::TDebugger* CurrentEngineDebugger() {
    return tavrin::DebugMgr ? drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger()) : nullptr;
}

// Compares addresses only and asks nothing of the thread itself. The current thread is tried first
// as the usual case, then the threads of each process in the debugger's list.
bool ThreadAlive(drossel::TDebugger& debugger, const drossel::TThread& thread) {
    if (debugger.ProcessList().Current() && debugger.ProcessList().Current()->CurrentThread() == &thread)
        return true;
    for (const auto& process : debugger.ProcessList().Items())
        for (const auto& each : process->Threads())
            if (each.Get() == &thread)
                return true;
    return false;
}

uint32_t ThreadEvaluatorType(drossel::TThread& thread) {
    try {
        Ref<vorn::IVornEvaluator> evaluator;
        if (vorn::IsOk(thread.VornThread().GetEvaluator(evaluator)) && evaluator)
            return evaluator->GetType();
    } catch (const Exception&) {
    }
    // The fallback when the thread throws or has no evaluator to give. Refresh compares this
    // number with the one stored by AttachThread, so what matters is that the same state gives the
    // same number.
    return 4;
}

void WaitForKernel(const std::function<bool()>& done) {
    // Returns when the condition holds, when the limit has passed, or at once without a kernel.
    // The caller cannot tell these apart from here and looks at its own flag, as Await does.
    if (vorn::TDebugKernel* kernel = drossel::DebuggerKernel())
        kernel->ServeUntil(done, WaitLimit);
}

// Ancestors

int TAncestorInfo::Start(TMemberType type) const {
    switch (type) {
        case TMemberType::DataMembers: return MemberStart;
        case TMemberType::Methods: return MethodStart;
        case TMemberType::Properties: return PropertyStart;
    }
    return 0;
}

int TAncestorInfo::Count(TMemberType type) const {
    switch (type) {
        case TMemberType::DataMembers: return MemberCount;
        case TMemberType::Methods: return MethodCount;
        case TMemberType::Properties: return PropertyCount;
    }
    return 0;
}

// Waiting for the kernel

bool TKernelWait::Begin(drossel::TDebugger* debugger, vorn::TErrInfoKind kind, vorn::TResult deferred,
                        std::function<void()> completed) {
    // An earlier wait is given up first, so one object holds at most one lock and one handler.
    // When false is returned nothing has been locked, and the callback will not be called.
    Release();
    vorn::TDebugKernel* kernel = drossel::DebuggerKernel();
    const uint16_t call = vorn::DeferredApiNum(deferred);
    if (!debugger || !kernel || call == 0)
        return false;
    debugger->Evaluator().Lock();
    FDebugger = debugger;
    FHandler = kernel->EvApiComplete.Add([this, kind, call, completed = std::move(completed)](vorn::TErrInfo& info) {
        // Notices of other calls leave the wait as it is.
        if (info.Kind != kind || static_cast<uint16_t>(info.ErrNum) != call)
            return;
        // Release removes the very handler that is running, and its captures may go with it, so
        // the callback is copied to a local first. Nothing of the wait is touched after the call,
        // since the callback may begin a new wait or let the owner go.
        const auto call = completed;
        // The lock is free before whoever waited hears of it, so that it may ask the kernel again at once.
        Release();
        call();
    });
    return true;
}

bool TKernelWait::Await(drossel::TDebugger* debugger, vorn::TErrInfoKind kind, vorn::TResult deferred) {
    bool completed = false;
    if (!Begin(debugger, kind, deferred, [&completed] { completed = true; }))
        return false;
    WaitForKernel([&completed] { return completed; });
    // The handler refers to a local variable, so after a timeout it has to be removed before this
    // returns. After a completion the handler has already released the wait, and this second call
    // does nothing.
    Release();
    return completed;
}

// A nonzero FHandler stands for one handler and one lock held, so calling this repeatedly unlocks
// once. The debugger is held weakly: if it has gone meanwhile, there is no evaluator left to
// unlock.
void TKernelWait::Release() {
    if (!FHandler)
        return;
    if (vorn::TDebugKernel* kernel = drossel::DebuggerKernel())
        kernel->EvApiComplete.Remove(FHandler);
    FHandler = 0;
    if (drossel::TDebugger* debugger = FDebugger.Get())
        debugger->Evaluator().Unlock();
    FDebugger = nullptr;
}

// Members

void StoreMember(TInspectorMember& member, const vorn::TInspectMember& answer, bool withAddress) {
    // Overwrites what the kernel answers and clears the visualizer's text, so that a replacement
    // made for an older value is not shown with the new one. VarSubInspector is left alone, which
    // is how a sub-inspector survives a refresh of its row.
    member.VarName = answer.Name;
    member.VarValue = answer.Value;
    member.VarType = answer.Type;
    member.VarVisualizerValue.clear();
    member.VarAddress = withAddress ? vorn::GetFlatAddr(answer.Address) : 0;
    member.VarFlags = answer.Flags;
    member.VarError = answer.Error != 0;
    member.VarInitialized = true;
}

void AttachVisualizerValue(TInspectorMember& member) {
    // The replacer is given the member's full expression, which only its sub-inspector knows. A
    // member without one therefore keeps showing the kernel's own value.
    if (!tavrin::DebugMgr || !member.VarSubInspector)
        return;
    if (const auto replacer = tavrin::DebugMgr->GetReplacerVisualizerForType(member.VarType))
        member.VarVisualizerValue = replacer->GetReplacementValue(
            {member.VarSubInspector->GetFullExpression(), member.VarType, member.VarValue});
}

// The expression inspector

TDebuggerExpressionInspector::TDebuggerExpressionInspector(TOptions options, bool isLocal, int frame)
    : FPrefetchSubInspectors(options.PrefetchSubInspectors),
      FGroupAncestors(options.GroupAncestors),
      FFrameNumber(frame),
      FIsLocal(isLocal),
      FUseVisualizer(options.UseVisualizer),
      FAnswerLater(options.AnswerLater) {}

TDebuggerExpressionInspector::~TDebuggerExpressionInspector() {
    CleanupVORNInspector();
}

Ref<TDebuggerExpressionInspector> TDebuggerExpressionInspector::Create(std::string_view expression,
                                                                       TOTAEvaluateResult& result, TOptions options,
                                                                       std::string_view fileName, int line,
                                                                       bool isLocal, int frame) {
    // The inspector is returned even when the setup fails. The result tells how it went: Deferred
    // means that InspectComplete is still to come, and Busy that no walk was made.
    const auto inspector = New<TDebuggerExpressionInspector>(options, isLocal, frame);
    result = inspector->SetupVORNInspector(expression, fileName, line);
    return inspector;
}

Ref<TDebuggerExpressionInspector> TDebuggerExpressionInspector::Wrap(Ref<vorn::IVornInspect> inspect,
                                                                     drossel::TThread& thread, TOptions options) {
    // The walk was asked for by the caller, and no wait is begun for it here. FScope stays empty
    // as well, so Refresh renews this walk and does not look the expression up again in another
    // frame.
    const auto inspector = New<TDebuggerExpressionInspector>(options, false, -1);
    inspector->FVornInspect = std::move(inspect);
    inspector->AttachThread(thread);
    if (inspector->FVornInspect)
        inspector->FInspectorKind = inspector->FVornInspect->GetKind();
    return inspector;
}

Ref<TDebuggerExpressionInspector> TDebuggerExpressionInspector::CreateSub(vorn::IVornInspect& parent, TMemberType type,
                                                                          int index, drossel::TThread& thread,
                                                                          TOTAEvaluateResult& result,
                                                                          TOptions options,
                                                                          std::function<void()> ready) {
    const auto inspector = New<TDebuggerExpressionInspector>(options, false, -1);
    result = TOTAEvaluateResult::Ok;
    Ref<vorn::IVornInspect> inspect;
    // The kernel can report a deferral in the call's answer or in the new walk's last result. Both
    // are checked below, and the walk's own result is preferred, as it names the call to wait for.
    const vorn::TResult answer = parent.Inspect(KernelList(type), static_cast<uint32_t>(index), inspect);
    if (!inspect) {
        result = TOTAEvaluateResult::Error;
        return inspector;
    }
    // What the sub-inspector's own members bring later reaches whoever reads this one's.
    if (options.AnswerLater && ready)
        inspector->FNotifyList.Add(New<TMembersArrived>(ready));
    if (vorn::IsDeferred(answer) || vorn::IsDeferred(inspect->GetLastResult())) {
        const vorn::TResult deferred = vorn::IsDeferred(inspect->GetLastResult()) ? inspect->GetLastResult() : answer;
        if (options.AnswerLater) {
            // The window goes on; the member's entry hears once the walk is there.
            inspector->FVornInspect = std::move(inspect);
            inspector->AttachThread(thread);
            // The wait belongs to the inspector and is released when the inspector is cleaned up,
            // so a raw pointer is enough. A counted reference here would let the inspector keep
            // itself alive through its own callback.
            inspector->FPending.Begin(CurrentEngineDebugger(), vorn::TErrInfoKind::InspectResult, deferred,
                                      [raw = inspector.Get(), ready = std::move(ready)] {
                                          raw->SubInspectComplete();
                                          if (ready)
                                              ready();
                                      });
            result = TOTAEvaluateResult::Deferred;
            return inspector;
        }
        WaitForCompletion(vorn::TErrInfoKind::InspectResult, deferred);
    }
    // A failed walk is closed at once and the inspector goes back without one, carrying the error
    // text. Its getters then answer with empty values, and the callers drop it and clear the row's
    // MemberCanInspect flag.
    if (inspect->GetError()) {
        result = TOTAEvaluateResult::Error;
        inspector->FErrorMsg = inspect->GetErrorText();
        inspect->Close();
        return inspector;
    }
    inspector->FVornInspect = std::move(inspect);
    inspector->AttachThread(thread);
    inspector->FInspectorKind = inspector->FVornInspect->GetKind();
    return inspector;
}

drossel::TThread* TDebuggerExpressionInspector::EngineThread() const {
    return EngineThreadOf(FThread.Lock());
}

drossel::TDebugger* TDebuggerExpressionInspector::Debugger() const {
    return CurrentEngineDebugger();
}

bool TDebuggerExpressionInspector::EvaluatorBusy() const {
    return ProcessBusy(FThread.Lock());
}

// Ties the inspector to the thread: the evaluator's type is noted for Refresh to compare, and the
// process is asked to tell of the thread's end, upon which the walk is dropped.
void TDebuggerExpressionInspector::AttachThread(drossel::TThread& thread) {
    FThread = static_cast<IOTAThread*>(&thread);
    FEvaluatorType = ThreadEvaluatorType(thread);
    if (drossel::TProcess* process = thread.Process()) {
        FProcessNotifier.Add(process, New<TProcessLink>(*this));
    }
}

TOTAEvaluateResult TDebuggerExpressionInspector::SetupVORNInspector(std::string_view expression,
                                                                    std::string_view fileName, int line) {
    drossel::TDebugger* debugger = Debugger();
    // Without a program there is nothing to inspect: that is a failure, not an inspector that is ready.
    if (!debugger || !debugger->ProcessList().Current())
        return TOTAEvaluateResult::Error;
    const vorn::TCodePos position =
        debugger->Owning().EvaluationScope(line != 0 ? TOTASourceLocation{std::string(fileName), line} : TOTASourceLocation{});
    // An expression given without a source line belongs to the frame chosen at the moment, so it
    // is kept with its scope and Refresh can follow to another frame. Locals, a given line and the
    // -1 that SetFrameNumber passes leave both unset.
    if (line == 0 && !FIsLocal) {
        FExpression = std::string(expression);
        FScope = position;
    }
    drossel::TProcess& process = *debugger->ProcessList().Current();
    drossel::TThread* thread = process.CurrentThread();
    if (!thread)
        return TOTAEvaluateResult::Error;
    // Checked before the thread is attached, so a Busy answer leaves neither a walk nor a process
    // notifier behind, and the caller can simply ask again later.
    if (process.EvaluatorBusy() || process.LeavingStop())
        return TOTAEvaluateResult::Busy;
    AttachThread(*thread);

    Ref<vorn::IVornInspect> inspect;
    vorn::TResult answer;
    try {
        // Locals are chosen by frame number, and the expression passed in is not used for them. A
        // thrown exception ends as Error with its text kept in FErrorMsg.
        answer = FIsLocal ? thread->VornThread().InspectLocals(position, static_cast<uint32_t>(FFrameNumber), inspect)
                          : thread->VornThread().Inspect(expression, position, inspect);
    } catch (const Exception& e) {
        FErrorMsg = e.Message();
        return TOTAEvaluateResult::Error;
    }
    if (!inspect)
        return TOTAEvaluateResult::Error;
    if (inspect->GetError()) {
        FErrorMsg = inspect->GetErrorText();
        inspect->Close();
        return TOTAEvaluateResult::Error;
    }
    FVornInspect = std::move(inspect);
    if (vorn::IsDeferred(answer) || vorn::IsDeferred(FVornInspect->GetLastResult())) {
        const vorn::TResult deferred =
            vorn::IsDeferred(FVornInspect->GetLastResult()) ? FVornInspect->GetLastResult() : answer;
        // The walk is stored before the wait begins, because InspectComplete reads its kind from
        // there. The raw this is covered by the wait being released in CleanupVORNInspector, which
        // the destructor runs.
        FPending.Begin(debugger, vorn::TErrInfoKind::InspectResult, deferred, [this] { InspectComplete(); });
        return TOTAEvaluateResult::Deferred;
    }
    FInspectorKind = FVornInspect->GetKind();
    return FInspectorKind == KindFailed ? TOTAEvaluateResult::Error : TOTAEvaluateResult::Ok;
}

template <class F>
void TDebuggerExpressionInspector::NotifyAll(F call) {
    // A notifier may drop the last outside reference to this inspector, so one is held for the
    // length of the loop. The slots are taken by index and their count is read again at each turn,
    // since a call may change the list; empty slots are passed over.
    const Ref<IOTAExpressionInspector> self(this);
    for (int index = 0; index < FNotifyList.SlotCount(); ++index)
        if (const auto notifier = FNotifyList.At(index))
            call(*notifier, self);
}

std::function<void()> TDebuggerExpressionInspector::MembersArrived() {
    // Sub-inspectors and ancestor views keep this function, and this inspector keeps them. A weak
    // owner avoids a circle of references in which none of them would ever be freed.
    return [owner = TWeak<TDebuggerExpressionInspector>(this)] {
        // While the inspector reads its own value again, its answer tells of everything, and nothing is told before.
        if (TDebuggerExpressionInspector* inspector = owner.Get(); inspector && !inspector->FPending.Pending())
            inspector->NotifyAll(
                [](IOTAInspectorNotifier& notifier, const auto& self) { notifier.RefreshComplete(self); });
    };
}

// The first reading has ended. Unlike after a refresh, the rows are thrown away together with
// their sub-inspectors, since what was stored before the walk had read says nothing about its
// members.
void TDebuggerExpressionInspector::InspectComplete() {
    if (FVornInspect)
        FInspectorKind = FVornInspect->GetKind();
    // Whatever was asked while the walk read is asked again of what it read.
    FAncestorsInitialized = false;
    FMembersInitialized = {};
    for (auto& members : FMembers)
        members.clear();
    FTypeName.clear();
    FValue.clear();
    FAddress = 0;
    NotifyAll([](IOTAInspectorNotifier& notifier, const auto& self) { notifier.InspectComplete(self); });
}

// Whether a deferred sub-walk failed shows only now. On an error the walk is closed and dropped
// and the kind becomes KindFailed, so GetMemberCount gives 0 and GetCanExpand false. Listeners are
// told in both cases, so that nobody goes on waiting.
void TDebuggerExpressionInspector::SubInspectComplete() {
    if (FVornInspect && FVornInspect->GetError()) {
        FErrorMsg = FVornInspect->GetErrorText();
        FVornInspect->Close();
        FVornInspect = nullptr;
        FInspectorKind = KindFailed;
        NotifyAll([](IOTAInspectorNotifier& notifier, const auto& self) { notifier.InspectComplete(self); });
        return;
    }
    InspectComplete();
}

TOTAEvaluateResult TDebuggerExpressionInspector::BindToObject() {
    if (!FVornInspect)
        return TOTAEvaluateResult::Error;
    // The value is still being read, as after a stop or once its class's declarations are in: it is bound once that
    // read is over, rather than refused.
    if (vorn::IsDeferred(FVornInspect->GetLastResult()) || EvaluatorBusy())
        return TOTAEvaluateResult::Busy;
    const vorn::TResult bound = FVornInspect->Bind();
    if (vorn::IsDeferred(bound)) {
        // The binding is not yet certain here, so the scope is kept for now. RefreshComplete drops
        // it once the walk's last result is good, and FBinding tells it that this completion is a
        // binding's.
        FBinding = true;
        FDeferredRefreshAll = true;
        FPending.Begin(Debugger(), vorn::TErrInfoKind::InspectResult, bound, [this] { RefreshComplete(); });
        return TOTAEvaluateResult::Deferred;
    }
    if (!vorn::IsOk(bound))
        return TOTAEvaluateResult::Error;
    // A bound inspector stays with its object. Without a scope to compare, Refresh no longer looks
    // the expression up in a newly chosen frame.
    FScope.reset();
    return AfterRefreshComplete(true);
}

void TDebuggerExpressionInspector::RefreshComplete() {
    // The flag is taken and cleared in one step, whatever the outcome, so that a later ordinary
    // refresh does not drop the scope.
    if (std::exchange(FBinding, false) && FVornInspect && vorn::IsOk(FVornInspect->GetLastResult()))
        FScope.reset();
    // Listeners are told whether or not the refresh succeeded; they find out by reading the
    // inspector again.
    AfterRefreshComplete(FDeferredRefreshAll);
    NotifyAll([](IOTAInspectorNotifier& notifier, const auto& self) { notifier.RefreshComplete(self); });
}

void TDebuggerExpressionInspector::DropWalk() {
    // A pending inspection or refresh must neither call back into this object nor keep the evaluator locked.
    FPending.Release();
    // Clearing the rows releases the sub-inspectors, each of which cleans up its own walk when its
    // last reference goes. FVornInspect, the notifiers and the thread are left to the callers,
    // which differ in what they keep.
    FMemberWait.Release();
    for (size_t slot = 0; slot < FMembers.size(); ++slot) {
        FMembers[slot].clear();
        FMembersInitialized[slot] = false;
    }
    FAncestors.clear();
    FAncestorsInitialized = false;
}

void TDebuggerExpressionInspector::CleanupVORNInspector() {
    // The waits go first, so that no notice arrives halfway. The walk is closed only while its
    // thread is still known to the debugger, otherwise just the reference is dropped. FThread is
    // cleared last, because EngineThread needs it for that check.
    DropWalk();
    FNotifyList.Clear();
    if (FVornInspect) {
        drossel::TDebugger* debugger = Debugger();
        drossel::TThread* thread = EngineThread();
        if (debugger && thread && ThreadAlive(*debugger, *thread))
            FVornInspect->Close();
        FVornInspect = nullptr;
    }
    FProcessNotifier.Remove();
    FThread = nullptr;
}

void TDebuggerExpressionInspector::ThreadDestroyed(const Ref<IOTAThread>& thread) {
    // The process reports the end of each of its threads; those of other threads leave the walk as
    // it is.
    if (thread && thread.Get() == FThread.Get())
        CleanupVORNInspector();
}

std::string TDebuggerExpressionInspector::GetTitleLine() {
    if (!FVornInspect)
        return {};
    if (FIsLocal)
        return LocalsTitle();
    std::string title = FVornInspect->GetExpression();
    return title.empty() ? FVornInspect->GetFullExpression() : title;
}

std::string TDebuggerExpressionInspector::LocalsTitle() {
    // The routine of the frame, as the call stack names it; its arguments and line would not follow the steps. Only a
    // call stack that is read already is asked, and the values of its arguments are not waited for: the window goes
    // on without a title rather than wait for one.
    drossel::TThread* thread = EngineThreadOf(FThread.Lock());
    std::string header;
    if (!thread || FFrameNumber < 1 || !thread->VornThread().PrepareCallStack([] {}) ||
        !vorn::IsOk(thread->VornThread().PeekCallHeader(static_cast<uint32_t>(FFrameNumber), header, nullptr)))
        return {};
    // Cuts at the first parenthesis or comma, so "Unit.Run(1, 2)" becomes "Unit.Run". A header
    // with neither is taken whole.
    return header.substr(0, header.find_first_of("(,"));
}

TExpressionInspectorStatusFlags TDebuggerExpressionInspector::GetStatusFlags() {
    return FVornInspect ? StatusFlagsFromKernel(FVornInspect->GetStatus()) : TExpressionInspectorStatusFlags{};
}

TExpressionInspectorDisplayFlags TDebuggerExpressionInspector::GetDisplayFlags() {
    if (!FInitialDisplayValuesRetrieved && FVornInspect) {
        // The kernel hands out the current flags only as the previous value of a change, so they
        // are set to 0 and put back at once. This is done once; from then on FDisplayFlags is the
        // copy that is answered from. Without a walk, the next call tries again.
        const uint32_t previous = FVornInspect->SetDisplayFlags(0);
        FVornInspect->SetDisplayFlags(previous);
        FDisplayFlags = DisplayFlagsFromKernel(previous);
        FInitialDisplayValuesRetrieved = true;
    }
    return FDisplayFlags;
}

void TDebuggerExpressionInspector::SetDisplayFlags(TExpressionInspectorDisplayFlags flags) {
    // The comparison goes through GetDisplayFlags, so the kernel's initial flags are fetched
    // before they are replaced. Rows that are already read keep their contents until a refresh.
    if (flags == GetDisplayFlags())
        return;
    FDisplayFlags = flags;
    if (FVornInspect)
        FVornInspect->SetDisplayFlags(DisplayFlagsToKernel(flags));
}

int TDebuggerExpressionInspector::GetAncestorCount() {
    if (!FAncestorsInitialized) {
        // Only the right number of blank entries is made here; GetAncestorInfo fills each one when
        // it is first asked for.
        FAncestors.assign(FVornInspect ? FVornInspect->GetAncestorCount() : 0, {});
        FAncestorsInitialized = true;
    }
    return static_cast<int>(FAncestors.size());
}

const TAncestorInfo& TDebuggerExpressionInspector::GetAncestorInfo(int index) {
    // The index is not checked, and FAncestors is sized by GetAncestorCount, so callers run that
    // first, as the loops here do. An ancestor that could not be read is marked as read too and is
    // not asked for again.
    TAncestorInfo& info = FAncestors[index];
    if (!info.AncestorInitialized && FVornInspect) {
        vorn::TInspectAncestor ancestor;
        if (vorn::IsOk(FVornInspect->GetAncestor(static_cast<uint32_t>(index), ancestor)))
            info = {true,
                    ancestor.Name,
                    ancestor.MemberStart,
                    ancestor.MemberCount,
                    ancestor.MethodStart,
                    ancestor.MethodCount,
                    ancestor.PropertyStart,
                    ancestor.PropertyCount};
        info.AncestorInitialized = true;
    }
    return info;
}

std::pair<int, int> TDebuggerExpressionInspector::GetInheritedMemberCount(TMemberType type) {
    // Gives the number of inherited members and of ancestors that have any. With counts of 3, 0
    // and 5 this is 8 members in 2 groups: an ancestor without members of this type gets no row.
    int total = 0, groups = 0;
    for (int index = 0, count = GetAncestorCount(); index < count; ++index)
        if (const int members = GetAncestorInfo(index).Count(type); members > 0) {
            total += members;
            ++groups;
        }
    return {total, groups};
}

int TDebuggerExpressionInspector::GetMemberCount(TMemberType type) {
    // Until the walk has read, it has no members to count, and none are kept as counted.
    if (!FVornInspect || vorn::IsDeferred(FVornInspect->GetLastResult()))
        return 0;
    const size_t slot = Slot(type);
    if (!FMembersInitialized[slot]) {
        // When grouping, the rows are the groups followed by the object's own members. If the
        // kernel counts 10 members and 8 of them come from 2 ancestors, there are 2 groups and 2
        // own members, so 4 rows: 0 and 1 are groups, 2 and 3 are own.
        int count = static_cast<int>(FVornInspect->GetMemberCount(KernelList(type)));
        int groups = 0;
        if (FGroupAncestors) {
            const auto [inherited, ancestorGroups] = GetInheritedMemberCount(type);
            // Huge values are listed only up to the range that the options allow. Ancestor counts that exceed the
            // whole leave no own members rather than a range of members that do not exist.
            const int own = std::clamp(count - inherited, 0, RangeCountOption());
            groups = ancestorGroups;
            count = own + groups;
        }
        FGroupCounts[slot] = groups;
        // Resizing keeps the entries that still fit. After a refresh the rows thus find the
        // sub-inspectors that AfterRefreshComplete left in them.
        FMembers[slot].resize(count);
        FMembersInitialized[slot] = true;
        if (count == 0)
            FExpanded = false;
    }
    return static_cast<int>(FMembers[slot].size());
}

int TDebuggerExpressionInspector::KernelIndex(TMemberType type, int position, int groups) {
    if (groups == 0)
        return position;
    // Turns the row of an own member into the kernel's index. With 2 groups and 8 inherited
    // members, row 3 is own member 1: that is index 9 if the inherited members start the kernel's
    // list, and index 1 if the own members do. Group rows have no such index, and callers keep
    // them out.
    int index = position - groups;
    for (int ancestor = 0, count = GetAncestorCount(); ancestor < count; ++ancestor) {
        const TAncestorInfo& info = GetAncestorInfo(ancestor);
        if (info.Count(type) > 0) {
            // The kernel lists inherited members first when the first ancestor that has any starts the list.
            if (info.Start(type) == 0)
                index += GetInheritedMemberCount(type).first;
            break;
        }
    }
    return index;
}

TInspectorMember* TDebuggerExpressionInspector::FetchMember(TMemberType type, int position,
                                                            TOTAEvaluateResult* result) {
    if (result)
        *result = TOTAEvaluateResult::Ok;
    // Null is returned only for a position outside the rows. Otherwise the entry comes back even
    // when it could not be read yet, with VarInitialized false, so that the next request tries
    // again. The pointer lasts until the rows are resized or cleared.
    if (position < 0 || position >= GetMemberCount(type))
        return nullptr;
    const size_t slot = Slot(type);
    TInspectorMember& member = FMembers[slot][position];
    if (member.VarInitialized)
        return &member;
    // A walk that has read answers its members from what it read, whatever else the debugger does meanwhile.
    if (vorn::IsDeferred(FVornInspect->GetLastResult())) {
        if (result)
            *result = TOTAEvaluateResult::Busy;
        return &member;
    }
    const int groups = FGroupCounts[slot];
    if (FGroupAncestors && position < groups) {
        // Finds the ancestor behind a group row by counting only those with members of this type.
        // With counts of 3, 0 and 5, position 1 is the third ancestor, because the empty one does
        // not advance the counter.
        for (int ancestor = 0, seen = 0, count = GetAncestorCount(); ancestor < count; ++ancestor) {
            const TAncestorInfo& info = GetAncestorInfo(ancestor);
            if (info.Count(type) <= 0 || seen++ != position)
                continue;
            // A group row has a name but no value, type or flags. Its contents come from a
            // TAncestorView, which reads its part of the list through the same walk instead of
            // asking for a new one.
            member = {.VarInitialized = true, .VarName = info.AncestorName};
            if (FPrefetchSubInspectors)
                member.VarSubInspector =
                    New<TAncestorView>(info.AncestorName, FVornInspect, type, info.Start(type), info.Count(type),
                                       FPrefetchSubInspectors, FThread.Lock(), FUseVisualizer,
                                       FAnswerLater ? MembersArrived() : nullptr);
            break;
        }
        return &member;
    }

    const int index = KernelIndex(type, position, groups);
    vorn::TInspectMember answer;
    vorn::TResult asked = FVornInspect->GetMember(KernelList(type), static_cast<uint32_t>(index), answer);
    if (vorn::IsDeferred(asked)) {
        // A row that the kernel names while it reads its value, as a property whose reader is called, keeps its name
        // and what it is meanwhile.
        if (!answer.Name.empty())
            member = {.VarName = answer.Name, .VarType = answer.Type, .VarFlags = answer.Flags};
        // One wait serves all rows. If rows 4 and 7 are both deferred, only row 4 begins a wait;
        // its notice makes the reader ask for both again, and row 7 then begins its own if it is
        // still not there.
        if (FAnswerLater) {
            // Whoever reads the members hears when the kernel has this one, and asks again.
            if (!FMemberWait.Pending())
                FMemberWait.Begin(Debugger(), vorn::TErrInfoKind::InspectMember, asked, [this] {
                    NotifyAll(
                        [](IOTAInspectorNotifier& notifier, const auto& self) { notifier.RefreshComplete(self); });
                });
            if (result)
                *result = TOTAEvaluateResult::Deferred;
            return &member;
        }
        // A caller that cannot be told later gets the answer by waiting here, then asks the kernel
        // a second time for the finished member. After a timeout or another deferral, the row goes
        // back unread.
        if (!WaitForCompletion(vorn::TErrInfoKind::InspectMember, asked))
            return &member;
        asked = FVornInspect->GetMember(KernelList(type), static_cast<uint32_t>(index), answer);
        if (vorn::IsDeferred(asked))
            return &member;
    }
    // A failed request is stored as a row with its error mark set. It counts as read, so the
    // kernel is not asked again at each getter call but only after a refresh.
    if (!vorn::IsOk(asked))
        answer.Error = 1;
    StoreMember(member, answer, type != TMemberType::Properties);

    drossel::TThread* thread = EngineThread();
    // A sub-inspector kept over a refresh is not made twice. One that is still deferred is stored
    // too, and MembersArrived tells the listeners once it has been read.
    if (FPrefetchSubInspectors && (member.VarFlags & MemberCanInspect) && !member.VarSubInspector && thread) {
        TOTAEvaluateResult subResult;
        auto sub = CreateSub(*FVornInspect, type, index, *thread, subResult,
                             {FPrefetchSubInspectors, FGroupAncestors, FUseVisualizer, FAnswerLater}, MembersArrived());
        // Taking the flag away keeps the row from being offered for inspection and keeps
        // SubInspectMember from trying the same member again.
        if (subResult == TOTAEvaluateResult::Error)
            member.VarFlags &= ~MemberCanInspect;
        else
            member.VarSubInspector = std::move(sub);
    }
    if (FUseVisualizer && type != TMemberType::Methods && member.VarSubInspector)
        AttachVisualizerValue(member);
    return &member;
}

TOTAEvaluateResult TDebuggerExpressionInspector::ReadOnRequest(int index) {
    if (!FVornInspect || index < 0 || index >= GetMemberCount(TMemberType::Properties))
        return TOTAEvaluateResult::Error;
    // While the value is read again, the row keeps what it showed: the request is made once the new rows are there.
    if (vorn::IsDeferred(FVornInspect->GetLastResult()))
        return TOTAEvaluateResult::Busy;
    // Only a row that is already read and marked MemberOnDemand qualifies. It is then blanked,
    // because FetchMember would otherwise return the stored entry without asking the kernel.
    TInspectorMember* shown = FetchMember(TMemberType::Properties, index);
    if (!shown || !shown->VarInitialized || !(shown->VarFlags & MemberOnDemand))
        return TOTAEvaluateResult::Error;
    *shown = {};
    // Getters are read for this one request: the other properties that a method reads stay unread.
    FVornInspect->SetDisplayFlags(DisplayFlagsToKernel(FDisplayFlags) | DisplayGetterProperties);
    // The extra flag goes straight to the kernel and not through this class's SetDisplayFlags, so
    // FDisplayFlags keeps what the user chose and can be put back below. A Deferred result means
    // that the value is still on its way and the listeners will hear of it.
    TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
    FetchMember(TMemberType::Properties, index, &result);
    FVornInspect->SetDisplayFlags(DisplayFlagsToKernel(FDisplayFlags));
    return result;
}

std::string TDebuggerExpressionInspector::GetMemberName(TMemberType type, int index) {
    // The getters share this pattern: FetchMember reads the row if need be, and an index outside
    // the rows gives an empty answer. A row that is still deferred gives whatever its entry holds
    // so far, which may be just its name.
    const TInspectorMember* member = FetchMember(type, index);
    return member ? member->VarName : std::string();
}

std::string TDebuggerExpressionInspector::GetMemberValue(TMemberType type, int index) {
    const TInspectorMember* member = FetchMember(type, index);
    if (!member)
        return {};
    // A visualizer's text takes the place of the kernel's value only when it is not empty.
    return FUseVisualizer && !member->VarVisualizerValue.empty() ? member->VarVisualizerValue : member->VarValue;
}

TExpressionInspectorMemberFlags TDebuggerExpressionInspector::GetMemberFlags(TMemberType type, int index) {
    const TInspectorMember* member = FetchMember(type, index);
    if (!member)
        return {};
    auto flags = MemberFlagsFromKernel(member->VarFlags);
    // Expandable is not taken from the kernel's bits but from the sub-inspector, so a member whose
    // sub-inspector has not been made yet does not show as expandable.
    if (member->VarSubInspector && member->VarSubInspector->GetCanExpand())
        flags.Set(TExpressionInspectorMemberFlag::Expandable);
    return flags;
}

std::string TDebuggerExpressionInspector::GetMemberType(TMemberType type, int index) {
    const TInspectorMember* member = FetchMember(type, index);
    return member ? member->VarType : std::string();
}

TOTAAddress TDebuggerExpressionInspector::GetMemberAddress(TMemberType type, int index) {
    const TInspectorMember* member = FetchMember(type, index);
    // 0 stands for no address: an index outside the rows, a row not read yet, a group of an
    // ancestor, or a property, for which FetchMember stores none.
    return member ? member->VarAddress : 0;
}

bool TDebuggerExpressionInspector::GetMemberError(TMemberType type, int index) {
    const TInspectorMember* member = FetchMember(type, index);
    return member && member->VarError;
}

std::string TDebuggerExpressionInspector::GetMemberFullExpression(TMemberType type, int index) {
    const TInspectorMember* member = FetchMember(type, index);
    // The full expression comes from the sub-inspector's walk; a member without one gives an empty
    // string.
    return member && member->VarSubInspector ? member->VarSubInspector->GetFullExpression() : std::string();
}

Ref<IOTAExpressionInspector> TDebuggerExpressionInspector::SubInspectMember(TMemberType type, int index,
                                                                            TOTAEvaluateResult& result) {
    // The result tells how the member's own row was read. A failure to make its sub-inspector
    // shows in the null return instead.
    TInspectorMember* member = FetchMember(type, index, &result);
    if (!member)
        return nullptr;
    // Without prefetching, the member's inspector is made when it is first asked for.
    drossel::TThread* thread = EngineThread();
    if (!member->VarSubInspector && member->VarInitialized && (member->VarFlags & MemberCanInspect) && thread &&
        !(FGroupAncestors && index < FGroupCounts[Slot(type)])) {
        TOTAEvaluateResult subResult;
        auto sub = CreateSub(*FVornInspect, type, KernelIndex(type, index, FGroupCounts[Slot(type)]), *thread,
                             subResult, {FPrefetchSubInspectors, FGroupAncestors, FUseVisualizer, FAnswerLater},
                             FAnswerLater ? MembersArrived() : nullptr);
        if (subResult == TOTAEvaluateResult::Error)
            member->VarFlags &= ~MemberCanInspect;
        else
            member->VarSubInspector = std::move(sub);
    }
    return member->VarSubInspector;
}

bool TDebuggerExpressionInspector::GetCanExpand() {
    // Only data members count, so an object with nothing but methods or properties does not
    // expand. While the walk is still being read GetMemberCount gives 0, and so the answer is no.
    return (FInspectorKind == KindWithMembers || FInspectorKind == KindDataOnly) &&
           GetMemberCount(TMemberType::DataMembers) >= 1;
}

TOTAEvaluateResult TDebuggerExpressionInspector::SetFrameNumber(int frame) {
    if (frame == FFrameNumber)
        return TOTAEvaluateResult::Ok;
    // Without a thread or a walk only the number is noted. Otherwise the old walk is cleaned up
    // and the new frame walked; the cleanup empties the notifier list too, so listeners have to be
    // added again.
    FFrameNumber = frame;
    if (!FThread.Get() || !FVornInspect)
        return TOTAEvaluateResult::Ok;
    CleanupVORNInspector();
    return SetupVORNInspector({}, {}, -1);
}

TOTAEvaluateResult TDebuggerExpressionInspector::Refresh(bool refreshAllSubInspectors) {
    drossel::TThread* thread = EngineThread();
    // An inspector whose thread has gone, or whose evaluator is of another type than when it was
    // attached, cannot be renewed, and the caller has to make a new one.
    if (!FVornInspect || !thread || ThreadEvaluatorType(*thread) != FEvaluatorType)
        return TOTAEvaluateResult::Error;
    if (const vorn::TResult reading = FVornInspect->GetLastResult(); vorn::IsDeferred(reading)) {
        // The walk reads already (a range was set): the refresh is that reading's answer.
        FDeferredRefreshAll = FDeferredRefreshAll || refreshAllSubInspectors;
        if (!FPending.Pending())
            FPending.Begin(Debugger(), vorn::TErrInfoKind::InspectResult, reading, [this] { RefreshComplete(); });
        return TOTAEvaluateResult::Deferred;
    }
    if (EvaluatorBusy())
        return TOTAEvaluateResult::Busy;
    // When another frame has been chosen since, the expression may mean something else there, so
    // it is walked anew. An empty FScope, as for locals, bound objects and wrapped walks, skips
    // this.
    if (drossel::TDebugger* debugger = Debugger(); debugger && FScope && debugger->Owning().EvaluationScope() != *FScope)
        return FollowScope();
    if (const vorn::TResult refreshed = FVornInspect->Refresh(); vorn::IsDeferred(refreshed)) {
        FDeferredRefreshAll = refreshAllSubInspectors;
        FPending.Begin(Debugger(), vorn::TErrInfoKind::InspectResult, refreshed, [this] { RefreshComplete(); });
        return TOTAEvaluateResult::Deferred;
    }
    return AfterRefreshComplete(refreshAllSubInspectors);
}

TOTAEvaluateResult TDebuggerExpressionInspector::FollowScope() {
    // Does less than CleanupVORNInspector: the notifier list stays, so a window goes on hearing
    // from the same inspector. The process notifier is removed because the setup below attaches a
    // new one.
    DropWalk();
    FTypeName.clear();
    FValue.clear();
    FAddress = 0;
    FErrorMsg.clear();
    if (FVornInspect) {
        FVornInspect->Close();
        FVornInspect = nullptr;
    }
    FProcessNotifier.Remove();
    // A copy is needed, since the setup takes a view and assigns FExpression from it before it
    // passes that view to the kernel. A view of FExpression itself would by then point to text
    // that has been replaced.
    const std::string expression = FExpression;
    return SetupVORNInspector(expression, {}, 0);
}

TOTAEvaluateResult TDebuggerExpressionInspector::AfterRefreshComplete(bool refreshAll) {
    if (!FVornInspect || !vorn::IsOk(FVornInspect->GetLastResult()))
        return TOTAEvaluateResult::Error;
    // The counts and ancestors are read anew, but the entries of FMembers stay, since they hold
    // the sub-inspectors that are refreshed below.
    FAncestorsInitialized = false;
    FMembersInitialized = {};
    // The value itself may have changed as much as its members.
    FTypeName.clear();
    FValue.clear();
    FAddress = 0;
    FInspectorKind = FVornInspect->GetKind();
    if (StatusFlagsFromKernel(FVornInspect->GetStatus())
            .HasAny({TExpressionInspectorStatusFlag::Invalid, TExpressionInspectorStatusFlag::Blank}))
        return TOTAEvaluateResult::Error;
    TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
    for (auto& members : FMembers)
        for (TInspectorMember& member : members) {
            // For locals a full refresh drops the sub-inspectors, and they are made again when the
            // rows are read. Elsewhere the debugger's own inspectors are refreshed in turn, which
            // goes down through all depths. An ancestor view fails the cast and is left alone
            // here; FetchMember replaces it when it reads the group row again.
            if (member.VarSubInspector) {
                if (refreshAll && FIsLocal)
                    member.VarSubInspector = nullptr;
                else if (auto* sub = dynamic_cast<TDebuggerExpressionInspector*>(member.VarSubInspector.Get())) {
                    result = sub->Refresh(true);
                    if (result == TOTAEvaluateResult::Error)
                        member.VarSubInspector = nullptr;
                }
            }
            // Marks the row for reading without emptying it, so FetchMember asks the kernel again
            // and finds the surviving sub-inspector still in place.
            member.VarInitialized = false;
        }
    return result;
}

TOTAAddress TDebuggerExpressionInspector::GetAddress() {
    // 0 doubles as the mark for not asked yet, so a value without an address is asked for at each
    // call. Text that cannot be parsed as an address leaves 0 as well.
    if (FAddress == 0 && FVornInspect) {
        const std::string text = FVornInspect->GetAddress();
        if (!text.empty())
            try {
                FAddress = vorn::GetFlatAddr(vorn::StringToAddr(text));
            } catch (const Exception&) {
            }
    }
    return FAddress;
}

std::string TDebuggerExpressionInspector::GetTypeName() {
    if (FTypeName.empty() && FVornInspect)
        FTypeName = FVornInspect->GetTypeName();
    return FTypeName;
}

std::string TDebuggerExpressionInspector::GetValue() {
    // Emptiness is the mark for not read, here and in GetTypeName, which is why a completed
    // reading or refresh clears both strings. A value that really is empty is asked for each time.
    if (FValue.empty() && FVornInspect)
        FValue = FVornInspect->GetValue();
    return FValue;
}

std::string TDebuggerExpressionInspector::GetFullExpression() {
    return FVornInspect ? FVornInspect->GetFullExpression() : std::string();
}

// The members of one ancestor

TAncestorView::TAncestorView(std::string ancestorName, Ref<vorn::IVornInspect> inspect, TMemberType type, int start,
                             int count, bool prefetchSubInspectors, Ref<IOTAThread> thread, bool useVisualizer,
                             std::function<void()> arrived)
    : FArrived(std::move(arrived)),
      FAncestorName(std::move(ancestorName)),
      FVornInspect(std::move(inspect)),
      FMemberType(type),
      FStartIndex(start),
      FCount(std::max(count, 0)),
      FPrefetchSubInspectors(prefetchSubInspectors),
      FThread(std::move(thread)),
      FMembers(FCount),
      FUseVisualizer(useVisualizer) {}

TInspectorMember* TAncestorView::FetchMember(int index) {
    // The number of rows is fixed when the view is made, and its rows are never marked for reading
    // again. After a refresh the owner's FetchMember puts a new view in its place.
    if (index < 0 || index >= FCount || !FVornInspect)
        return nullptr;
    TInspectorMember& member = FMembers[index];
    if (member.VarInitialized || vorn::IsDeferred(FVornInspect->GetLastResult()))
        return &member;
    const auto list = KernelList(FMemberType);
    // Rows count from the ancestor's first member: with a start of 8, row 2 is the kernel's member
    // 10.
    const auto kernelIndex = static_cast<uint32_t>(FStartIndex + index);
    vorn::TInspectMember answer;
    vorn::TResult asked = FVornInspect->GetMember(list, kernelIndex, answer);
    if (vorn::IsDeferred(asked)) {
        // The IDE's windows ask again when they hear of it.
        if (FArrived)
            return &member;
        if (!WaitForCompletion(vorn::TErrInfoKind::InspectMember, asked))
            return &member;
        asked = FVornInspect->GetMember(list, kernelIndex, answer);
        if (vorn::IsDeferred(asked))
            return &member;
    }
    if (!vorn::IsOk(asked))
        answer.Error = 1;
    StoreMember(member, answer, true);
    drossel::TThread* thread = EngineThreadOf(FThread.Lock());
    if (FPrefetchSubInspectors && (member.VarFlags & kernel_bits::MemberCanInspect) && thread) {
        // The sub-inspector answers later exactly when this view has somebody to tell, and it
        // passes its own news on through the same function.
        TOTAEvaluateResult result;
        auto sub = TDebuggerExpressionInspector::CreateSub(
            *FVornInspect, FMemberType, static_cast<int>(kernelIndex), *thread, result,
            {FPrefetchSubInspectors, true, FUseVisualizer, bool(FArrived)}, FArrived);
        if (result == TOTAEvaluateResult::Error)
            member.VarFlags &= ~kernel_bits::MemberCanInspect;
        else
            member.VarSubInspector = std::move(sub);
    }
    if (FUseVisualizer && FMemberType != TMemberType::Methods)
        AttachVisualizerValue(member);
    return &member;
}

std::string TAncestorView::GetMemberName(TMemberType, int index) {
    // The view holds members of a single type, so the type argument is ignored here and in the
    // other getters; the index counts within this ancestor.
    const TInspectorMember* member = FetchMember(index);
    return member ? member->VarName : std::string();
}

std::string TAncestorView::GetMemberValue(TMemberType, int index) {
    const TInspectorMember* member = FetchMember(index);
    if (!member)
        return {};
    return FUseVisualizer && !member->VarVisualizerValue.empty() ? member->VarVisualizerValue : member->VarValue;
}

TExpressionInspectorMemberFlags TAncestorView::GetMemberFlags(TMemberType, int index) {
    const TInspectorMember* member = FetchMember(index);
    if (!member)
        return {};
    auto flags = MemberFlagsFromKernel(member->VarFlags);
    if (member->VarSubInspector && member->VarSubInspector->GetCanExpand())
        flags.Set(TExpressionInspectorMemberFlag::Expandable);
    return flags;
}

std::string TAncestorView::GetMemberType(TMemberType, int index) {
    const TInspectorMember* member = FetchMember(index);
    return member ? member->VarType : std::string();
}

TOTAAddress TAncestorView::GetMemberAddress(TMemberType, int index) {
    const TInspectorMember* member = FetchMember(index);
    return member ? member->VarAddress : 0;
}

bool TAncestorView::GetMemberError(TMemberType, int index) {
    const TInspectorMember* member = FetchMember(index);
    return member && member->VarError;
}

std::string TAncestorView::GetMemberFullExpression(TMemberType, int index) {
    const TInspectorMember* member = FetchMember(index);
    return member && member->VarSubInspector ? member->VarSubInspector->GetFullExpression() : std::string();
}

Ref<IOTAExpressionInspector> TAncestorView::SubInspectMember(TMemberType, int index, TOTAEvaluateResult& result) {
    // Only a sub-inspector that FetchMember has prefetched is given out, and none is made on
    // request as in TDebuggerExpressionInspector. The result is Ok even when null is returned, so
    // callers have to check the reference.
    result = TOTAEvaluateResult::Ok;
    const TInspectorMember* member = FetchMember(index);
    return member ? member->VarSubInspector : nullptr;
}

}  // namespace jostrin
