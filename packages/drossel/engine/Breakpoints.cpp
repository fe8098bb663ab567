/*
 * Keeps the debugger's breakpoints and mirrors them as kernel breakpoints in the processes they
 * apply to. The common base holds the settings and the kernel breakpoints made so far; the source
 * and address kinds decide in DoAddToProcess whether to place anything, and what. Setters end in
 * Changed, which places anew when the file, line or length is another and then tells the listener.
 * Two lists own the breakpoints, index them for lookup and pass on the coming and going of
 * processes. The places of a source breakpoint's code sit in the address list, filed under the
 * kernel breakpoint they came from.
 */
#include "drossel/engine/Breakpoints.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/SourceLocations.h"
#include "plugin-api/DebuggerServices.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/BreakpointMgr.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

/// One breakpoint that the kernel refuses stays invalid in the new process, and keeps none of the others out.
void PlaceInNewProcess(TBaseBreakpoint& breakpoint, TProcess& process) {
    try {
        breakpoint.AddToProcess(process);
    } catch (...) {
        HandleException();
        // Reports the change without a new key, so listeners can show the breakpoint as invalid
        // and placing is not tried a second time.
        breakpoint.Changed(false);
    }
}

}  // namespace

// The common base

TBaseBreakpoint::TBaseBreakpoint(IProcessDebugger& debugger, TProcess* process)
    : FOwningDebugger(&debugger), FProcess(process) {}

TBaseBreakpoint::~TBaseBreakpoint() {
    // Back pointers to this breakpoint are empty by now: its kernel breakpoints cannot take themselves off the list.
    for (const auto& breakpoint : std::exchange(FProcessBkpts, {}))
        breakpoint->ReleaseCallback();
}

// Goes backwards and checks the index again, because a release can take entries off the list: with
// three entries, if releasing entry 2 leaves only one, then i = 1 is skipped and i = 0 is still
// looked at.
void TBaseBreakpoint::DoRemoveFromProcess(TProcess& process) {
    for (size_t i = FProcessBkpts.size(); i-- > 0;)
        if (i < FProcessBkpts.size() && FProcessBkpts[i]->Process() == &process)
            FProcessBkpts[i]->ReleaseCallback();
    if (FProcess.Get() == &process)
        FProcess = nullptr;
}

// Can be called repeatedly: a process that already holds a kernel breakpoint of this one is passed
// over, as is one that has no id yet or is still starting. The loop runs on a copy of the process
// list, so a change to that list while placing does not upset it.
void TBaseBreakpoint::SetProcessBkpts() {
    if (IProcessDebugger* debugger = FOwningDebugger.Get())
        for (const auto& process : std::vector(debugger->Processes()))
            if (process->FProcessId != 0 && !process->Replies().Starting() && !ProcessToVornBkpt(*process))
                AddToProcess(*process);
}

void TBaseBreakpoint::RemoveProcessBkpts() {
    if (IProcessDebugger* debugger = FOwningDebugger.Get())
        for (const auto& process : std::vector(debugger->Processes()))
            if (ProcessToVornBkpt(*process))
                RemoveFromProcess(*process);
}

// Gives the first match. A line-based breakpoint can have several in one process, so for those the
// result mainly answers whether there is one at all.
TVornBreakpoint* TBaseBreakpoint::ProcessToVornBkpt(TProcess& process) {
    for (const auto& breakpoint : FProcessBkpts)
        if (breakpoint->Process() == &process)
            return breakpoint.Get();
    return nullptr;
}

bool TBaseBreakpoint::GetEnabled() {
    return FEnabled;
}

// The flag is set first because DoAddToProcess reads it. Kernel breakpoints that exist are
// switched; then, when enabling, the processes without one get it, as a source breakpoint that was
// disabled there was never placed.
void TBaseBreakpoint::SetEnabled(bool enabled) {
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    for (const auto& breakpoint : std::vector(FProcessBkpts))
        breakpoint->SetEnabled(enabled);
    if (enabled)
        SetProcessBkpts();
    // Called when enabling too: the source breakpoint's override passes the present state on to
    // its locations, whichever it is.
    BreakpointDisabled();
    Changed(false);
}

void TBaseBreakpoint::SetFileName(std::string_view fileName) {
    if (CompareFileName(fileName, FFileName) == 0)
        return;
    FFileName = std::string(fileName);
    // During an update Changed returns at once, so the new key is remembered here for EndUpdate to
    // pass on.
    if (FUpdateCount > 0)
        FKeyUpdate = true;
    Changed(true);
}

void TBaseBreakpoint::SetLineNumber(int line) {
    if (line == FLineNo)
        return;
    FLineNo = line;
    if (FUpdateCount > 0)
        FKeyUpdate = true;
    Changed(true);
}

void TBaseBreakpoint::SetProperties(TOTABreakpointProperties properties) {
    if (properties == FProperties)
        return;
    // Properties are not part of the key, so the kernel breakpoints stay where they are.
    FProperties = std::move(properties);
    Changed(false);
}

// Updates nest, and the outermost end reports: from a count of 2 the first call only counts down
// to 1, and the second reaches 0 and sends one Changed. The key flag is cleared in the same step,
// so the next update starts without it. A call without a matching begin does nothing.
void TBaseBreakpoint::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed(std::exchange(FKeyUpdate, false));
}

// A new key means that the breakpoint belongs somewhere else, so it is taken out of the processes
// and set again before the listener is called, which then sees the new state.
void TBaseBreakpoint::Changed(bool keyChanged) {
    if (FUpdateCount > 0)
        return;
    if (keyChanged) {
        RemoveProcessBkpts();
        SetProcessBkpts();
    }
    if (OnChange)
        OnChange(*this);
}

// One valid kernel breakpoint in some process is enough, unless this breakpoint repeats an earlier
// one. With none, it counts as valid only while there is nothing to check it against: no debugger,
// no current process, or one that has terminated. A duplicate counts as valid then too.
bool TBaseBreakpoint::GetValid() {
    const bool anyValid = std::ranges::any_of(FProcessBkpts, [](const auto& b) { return b->GetValid(); });
    if (anyValid)
        return !FDup;
    IProcessDebugger* debugger = FOwningDebugger.Get();
    return !debugger || !debugger->CurrentProcess() ||
           debugger->CurrentProcess()->GetProcessState() == TOTAProcessState::Terminated;
}

// Stricter than GetValid: the kernel must have verified the breakpoint in this very process, and
// nothing is assumed while it has not.
bool TBaseBreakpoint::ValidIn(TProcess& process) {
    return std::ranges::any_of(FProcessBkpts, [&](const auto& b) {
        return b->Process() == &process && b->GetVerified() && b->GetValid();
    });
}

// Tells an answer still to come from a refusal. Without a kernel breakpoint the answer is yes only
// for a process that has not finished starting and that this breakpoint may go into.
bool TBaseBreakpoint::PlacingIn(TProcess& process) {
    // A process takes its breakpoints once it has started.
    if (!ProcessToVornBkpt(process))
        return (process.FProcessId == 0 || process.Replies().Starting()) && (!FProcess || FProcess.Get() == &process);
    return std::ranges::any_of(FProcessBkpts,
                               [&](const auto& b) { return b->Process() == &process && b->GetPlacing(); });
}

// A process object of another implementation is not one of this debugger's and gives false.
bool TBaseBreakpoint::ValidInProcess(const Ref<IOTAProcess>& process) {
    auto* own = dynamic_cast<TProcess*>(process.Get());
    return own && ValidIn(*own);
}

bool TBaseBreakpoint::ValidInCurrentProcess() {
    IProcessDebugger* debugger = FOwningDebugger.Get();
    return debugger && debugger->CurrentProcess() && ValidIn(*debugger->CurrentProcess());
}

// The counter lives in the kernel breakpoint, so one breakpoint counts separately for each of
// these; without a current one it reads 0.
int TBaseBreakpoint::GetCurPassCount() {
    return FCurBreakpoint ? FCurBreakpoint->FCurCount : 0;
}

// True just when the counter arrives at 0: from 2 the first call gives false and the second true.
// A counter already at 0 moves past it and gives false.
bool TBaseBreakpoint::DecPassCount() {
    if (!FCurBreakpoint)
        return false;
    return --FCurBreakpoint->FCurCount == 0;
}

void TBaseBreakpoint::ResetPassCount() {
    if (FCurBreakpoint)
        FCurBreakpoint->FCurCount = 0;
}

// Without a current kernel breakpoint there is nothing to ask, and the answer is to trigger;
// EvaluateExpression follows the same rule.
bool TBaseBreakpoint::DefaultTrigger() {
    return FCurBreakpoint ? FCurBreakpoint->Trigger() : true;
}

bool TBaseBreakpoint::EvaluateExpression() {
    return FCurBreakpoint ? FCurBreakpoint->EvaluateCondition() : true;
}

// Leaves the removal to the debugger services, which are given this breakpoint; without them
// nothing happens.
void TBaseBreakpoint::Destruct() {
    if (const auto services = Service<IOTADebuggerServices>())
        services->RemoveBreakpoint(this);
}

void TBaseBreakpoint::ShowBreakError() {
    for (const auto& breakpoint : std::vector(FProcessBkpts))
        breakpoint->ShowBreakError();
}

// The first notifier with an opinion decides, and those after it are not asked. False means that
// none decided, and `action` is then left as it was.
bool TBaseBreakpoint::NotifyTrigger(TBkptAction& action) {
    for (const auto& notifier : FNotifiers) {
        switch (notifier->Trigger()) {
        case TOTATriggerResult::Stop: action = TBkptAction::Stop; return true;
        case TOTATriggerResult::Continue: action = TBkptAction::Continue; return true;
        case TOTATriggerResult::Default: break;
        }
    }
    return false;
}

void TBaseBreakpoint::NotifyVerified(bool enabled, bool valid) {
    for (const auto& notifier : FNotifiers)
        notifier->Verified(enabled, valid);
}

// Source breakpoints

TBreakpoint::TBreakpoint(std::string_view fileName, int line, IProcessDebugger& debugger, TProcess* process)
    : TBaseBreakpoint(debugger, process) {
    FFileName = std::string(fileName);
    FLineNo = line;
}

// Binds the breakpoint to the process that is current now; when there is none it may go into any
// process. The fields are filled directly, not through the setters, so nothing is placed or
// reported during construction.
TBreakpoint::TBreakpoint(const Ref<IOTASourceBreakpoint>& managed, IProcessDebugger& debugger)
    : TBaseBreakpoint(debugger, debugger.CurrentProcess()), FManagedBPIntf(managed) {
    FFileName = managed->GetFileName();
    FLineNo = managed->GetLineNumber();
    FProperties = managed->GetProperties();
    FEnabled = managed->GetEnabled();
}

void TBreakpoint::DoAddToProcess(TProcess& process) {
    // A disabled breakpoint is not set at all, so its line is not checked either: it is placed once it is enabled.
    if (!GetEnabled() || (FProcess && FProcess.Get() != &process))
        return;
    New<TVornSrcBreakpoint>(process, *this);
}

// Locations are filed under the kernel breakpoints, so this has to run while those are still in
// FProcessBkpts, before RemoveProcessBkpts.
void TBreakpoint::BreakpointDeleted() {
    if (IProcessDebugger* debugger = FOwningDebugger.Get())
        for (const auto& breakpoint : FProcessBkpts)
            if (auto* source = dynamic_cast<TVornSrcBreakpoint*>(breakpoint.Get()))
                debugger->BkptAddressList().RemoveLocations(*source);
}

void TBreakpoint::BreakpointDisabled() {
    if (IProcessDebugger* debugger = FOwningDebugger.Get())
        debugger->BkptAddressList().SourceBreakpointDisabled(*this);
}

void TBreakpoint::Changed(bool keyChanged) {
    if (FUpdateCount > 0)
        return;
    TBaseBreakpoint::Changed(keyChanged);
    // The manager tells its debuggers of the change, this one too: that echo changes nothing here.
    if (FUpdatingManaged)
        return;
    if (const auto updater = Supports<IOTABreakpointUpdater>(FManagedBPIntf)) {
        FUpdatingManaged = true;
        // Clears the flag on each way out, by an exception too; if it stayed set, later changes
        // would no longer reach the manager.
        const TFinally done([this] { FUpdatingManaged = false; });
        bool differs = false;
        // Only the pass count and the enabled state go back to the manager, and only where they
        // differ; the manager then hears one Changed for both.
        if (GetCurPassCount() != FManagedBPIntf->GetCurPassCount())
            updater->SetCurPassCount(GetCurPassCount()), differs = true;
        if (GetEnabled() != FManagedBPIntf->GetEnabled())
            updater->SetEnabled(GetEnabled()), differs = true;
        if (differs)
            updater->Changed();
    }
}

bool TBreakpoint::NotifyTrigger(TBkptAction& action) {
    if (FManagedBPIntf) {
        // The manager's breakpoint asks its own notifiers; it is the one plug-ins register with.
        bool decided = false;
        if (const auto notifier = Supports<IOTABreakpointNotifier>(FManagedBPIntf)) {
            switch (notifier->Trigger()) {
            case TOTATriggerResult::Stop: action = TBkptAction::Stop; decided = true; break;
            case TOTATriggerResult::Continue: action = TBkptAction::Continue; decided = true; break;
            case TOTATriggerResult::Default: break;
            }
            // A Default answer ends here as undecided, without asking FNotifiers. Those are asked
            // only when there is no managed breakpoint or it takes no notifiers.
            return decided;
        }
    }
    return TBaseBreakpoint::NotifyTrigger(action);
}

void TBreakpoint::Edit(bool allowKeyChanges) {
    if (!DebuggerManagerServices)
        return;
    // Looked up by file and line, not through FManagedBPIntf, so this also works for a breakpoint
    // that was made without a managed one.
    if (const auto managed = DebuggerManagerServices->FindBreakpoint(FFileName, FLineNo))
        managed->Edit(allowKeyChanges);
}

// The list of source breakpoints

TBreakpoint& TBreakpointList::Add(const Ref<IOTASourceBreakpoint>& managed) {
    const auto breakpoint = New<TBreakpoint>(managed, *FOwningDebugger);
    // Asked before this breakpoint is filed; afterwards Find could return the breakpoint itself
    // and mark it as its own duplicate.
    breakpoint->FDup = Find(breakpoint->GetFileName(), breakpoint->GetLineNumber()) != nullptr;
    FBreakList.push_back(breakpoint);
    FByManaged[managed.Identity()].push_back(breakpoint.Get());
    // Order numbers only grow and new breakpoints go to the end, so FBreakList stays sorted by
    // them; the deletion by managed breakpoint searches on that.
    FFiled[breakpoint.Get()].Order = ++FLastOrder;
    File(*breakpoint, breakpoint->GetLineNumber());
    // A changed line is filed under its new number before the event goes out, so a listener that
    // calls Find gets the right answer.
    breakpoint->OnChange = [this](TBaseBreakpoint& b) {
        auto& changed = static_cast<TBreakpoint&>(b);
        File(changed, changed.GetLineNumber());
        EvChange.Send(&changed);
    };
    EvAdd.Send(breakpoint.Get());
    return *breakpoint;
}

void TBreakpointList::File(TBreakpoint& breakpoint, int line) {
    TFiled& filed = FFiled[&breakpoint];
    // Changes that leave the line alone come here too and need no work.
    if (filed.Filed && filed.Line == line)
        return;
    Unfile(breakpoint);
    filed.Line = line;
    filed.Filed = true;
    // In the list's order, which is the order they were added in.
    std::vector<TBreakpoint*>& atLine = FByLine[line];
    // A breakpoint of order 2 that moves to a line holding orders 1 and 4 goes between them. Find
    // takes the first match, so the earliest added keeps winning after such moves.
    const auto place =
        std::ranges::find_if(atLine, [&](const TBreakpoint* other) { return FFiled[other].Order > filed.Order; });
    atLine.insert(place, &breakpoint);
}

void TBreakpointList::Unfile(const TBreakpoint& breakpoint) {
    const auto filed = FFiled.find(&breakpoint);
    if (filed == FFiled.end())
        return;
    // A second call does nothing. The entry itself stays in FFiled with its order number, which
    // File needs to put the breakpoint back in the right place.
    if (!std::exchange(filed->second.Filed, false))
        return;
    // Uses the remembered line, because the breakpoint may already carry its new one.
    if (const auto atLine = FByLine.find(filed->second.Line); atLine != FByLine.end()) {
        std::erase(atLine->second, &breakpoint);
        if (atLine->second.empty())
            FByLine.erase(atLine);
    }
}

void TBreakpointList::Delete(size_t index) {
    // Keeps the breakpoint alive through the steps below, since the list's own reference goes with
    // the erase.
    const Ref<TBreakpoint> breakpoint = FBreakList[index];
    FBreakList.erase(FBreakList.begin() + static_cast<ptrdiff_t>(index));
    if (const auto found = FByManaged.find(breakpoint->Managed().Identity()); found != FByManaged.end()) {
        std::erase(found->second, breakpoint.Get());
        if (found->second.empty())
            FByManaged.erase(found);
    }
    // Unfile reads the entry in FFiled, so that entry is erased only after it. Listeners are told
    // last, when no index leads to the breakpoint any more.
    Unfile(*breakpoint);
    FFiled.erase(breakpoint.Get());
    Deleted(breakpoint);
}

void TBreakpointList::Deleted(const Ref<TBreakpoint>& breakpoint) {
    // No longer the list's before anyone hears of it: one that a listener changes must not be filed again.
    breakpoint->OnChange = nullptr;
    // Listeners hear of the deletion while the kernel breakpoints are still in place and can be
    // asked about.
    EvDelete.Send(breakpoint.Get());
    breakpoint->BreakpointDeleted();
    breakpoint->RemoveProcessBkpts();
}

// Takes out one breakpoint per call, the earliest added for this managed one; if the same one was
// added twice, the second stays.
void TBreakpointList::Delete(const Ref<IOTASourceBreakpoint>& managed) {
    TBreakpoint* first = Find(managed);
    if (!first)
        return;
    // The list is in the order of adding, by which each is filed.
    const uint64_t order = FFiled.at(first).Order;
    // A binary search by order number, which spares a walk through the whole list. The check after
    // it makes sure that the entry found is the one meant.
    const auto found = std::ranges::lower_bound(
        FBreakList, order, {}, [this](const Ref<TBreakpoint>& own) { return FFiled.at(own.Get()).Order; });
    if (found != FBreakList.end() && found->Get() == first)
        Delete(static_cast<size_t>(found - FBreakList.begin()));
}

void TBreakpointList::Clear() {
    // In one sweep, from the first to the last as when each was deleted from the front, which moved all those after it.
    const std::deque<Ref<TBreakpoint>> all = std::exchange(FBreakList, {});
    FByManaged.clear();
    FByLine.clear();
    FFiled.clear();
    // None is the list's any more: one changed while another is being deleted must not be filed again.
    for (const auto& breakpoint : all)
        breakpoint->OnChange = nullptr;
    for (const auto& breakpoint : all)
        Deleted(breakpoint);
}

TBreakpoint* TBreakpointList::Find(std::string_view fileName, int line) const {
    const auto atLine = FByLine.find(line);
    if (atLine == FByLine.end())
        return nullptr;
    const std::string bare = ExtractFileName(fileName);
    for (TBreakpoint* breakpoint : atLine->second) {
        // Inside an update the line number changes at once but the filing only at the end, so the
        // number is checked again here.
        if (breakpoint->GetLineNumber() != line)
            continue;
        const std::string stored = breakpoint->GetFileName();
        // A stored name matches by its full path, or when it has no folder and equals the bare
        // name. A stored path whose file no longer exists matches by its bare name alone:
        // "D:\Old\Main.pas" then answers for "C:\Src\Main.pas", but not while the old file is
        // still there.
        if (SameFileName(stored, fileName) || SameFileName(stored, bare) ||
            (!FileExists(stored) && SameFileName(ExtractFileName(stored), bare)))
            return breakpoint;
    }
    return nullptr;
}

TBreakpoint* TBreakpointList::Find(const Ref<IOTASourceBreakpoint>& managed) const {
    const auto found = FByManaged.find(managed.Identity());
    // The front entry is the earliest added. It can be taken without a check because Delete drops
    // a vector from the map as soon as it is empty.
    return found == FByManaged.end() ? nullptr : found->second.front();
}

void TBreakpointList::CheckError() {
    for (const auto& breakpoint : std::vector(FBreakList.begin(), FBreakList.end()))
        breakpoint->ShowBreakError();
}

void TBreakpointList::ProcessCreated(TProcess& process) {
    // Walks a copy, since placing can run listeners that change the list; one that already has a
    // kernel breakpoint in this process is not placed twice.
    for (const auto& breakpoint : std::vector(FBreakList.begin(), FBreakList.end()))
        if (!breakpoint->ProcessToVornBkpt(process))
            PlaceInNewProcess(*breakpoint, process);
}

void TBreakpointList::ProcessDestroyed(TProcess& process) {
    for (const auto& breakpoint : std::vector(FBreakList.begin(), FBreakList.end()))
        breakpoint->RemoveFromProcess(process);
}

// Address breakpoints

TAddressBreakpoint::TAddressBreakpoint(IProcessDebugger& debugger, TAddressBreakpointKind kind,
                                       const vorn::TProcAddr& address, uint32_t length, vorn::TAccessType access,
                                       TProcess* process)
    : TBaseBreakpoint(debugger, process), FKind(kind), FAddress(address), FLength(length), FAccess(access) {}

void TAddressBreakpoint::Edit(bool allowKeyChanges) {
    // Only the user's own breakpoints can be edited. Code and data breakpoints have separate
    // services for it, and where the service is absent the call does nothing.
    if (FKind != TAddressBreakpointKind::User)
        return;
    if (!IsDataBreakpoint()) {
        if (const auto windows = Service<IAddressBreakpointWindows>())
            windows->EditAddressBreakpoint(*this, allowKeyChanges);
    } else if (const auto dialog = Service<IDataBreakpointDialog>()) {
        dialog->EditDataBreakpoint(*this, allowKeyChanges);
    }
}

void TAddressBreakpoint::SetLength(uint32_t length) {
    if (length == 0 || length == FLength)
        return;
    // The old kernel breakpoints go while the old length still stands, and the new ones are made
    // from FLength. This is done here at once because Changed places nothing during an update.
    RemoveProcessBkpts();
    FLength = length;
    SetProcessBkpts();
    Changed(true);
}

// A line-based breakpoint has no address of its own and shows that of its first kernel breakpoint;
// while it is placed nowhere, the empty address is shown.
std::string TAddressBreakpoint::GetAddressString() const {
    if (vorn::IsValidAddr(FAddress) || FProcessBkpts.empty())
        return vorn::AddrToString(FAddress);
    const auto* placed = dynamic_cast<const TVornAddrBreakpoint*>(FProcessBkpts.front().Get());
    return vorn::AddrToString(placed ? placed->Address() : FAddress);
}

namespace {

/// How the breakpoint list shows one of the user's address breakpoints: a code breakpoint by its line and offset or its
/// address, a data breakpoint by its expression or address and its length.
class TAddressBreakpointRow : public IOTAGenericBreakpoint {
public:
    // Holds a counted reference, so the breakpoint lives at least as long as a row that shows it.
    explicit TAddressBreakpointRow(TAddressBreakpoint& breakpoint) : FBreakpoint(&breakpoint) {}

    // Goes through the address list, whose Remove also takes out the kernel breakpoints and tells
    // the notifiers.
    void Deleted() override {
        if (IProcessDebugger* debugger = FBreakpoint->OwningDebugger())
            debugger->BkptAddressList().Remove(*FBreakpoint);
    }
    bool Edit(bool allowKeyChanges) override {
        FBreakpoint->Edit(allowKeyChanges);
        return true;
    }
    void EditViewSource(QWidget* form) override {
        if (const auto windows = Service<IAddressBreakpointWindows>())
            windows->ViewAddressBreakpoint(*FBreakpoint, form);
    }
    TCommands GetBreakpointCommands() override {
        using enum TCommand;
        // The choice agrees with SetEnabled, which ignores a request to enable a data breakpoint
        // with an expression while there is no process.
        IProcessDebugger* debugger = FBreakpoint->OwningDebugger();
        if (debugger && debugger->CurrentProcess())
            return {Properties, Enable, EditSource, ViewSource};
        // Without a program a data breakpoint has nothing to watch, and its expression nothing to name.
        return FBreakpoint->IsDataBreakpoint() ? TCommands{} : TCommands{Enable};
    }
    std::string GetFileNameString() override {
        if (FBreakpoint->IsLineBased())
            return ExtractFileName(FBreakpoint->GetFileName());
        if (!FBreakpoint->GetDataExpr().empty())
            return FBreakpoint->GetDataExpr();
        return FBreakpoint->GetAddressString();
    }
    std::string GetLineString() override {
        if (FBreakpoint->IsLineBased())
            return Format("%d + $%x", FBreakpoint->GetLineNumber(), FBreakpoint->GetLineOffset());
        return FBreakpoint->IsDataBreakpoint() ? std::to_string(FBreakpoint->Length()) : std::string();
    }
    std::string GetConditionString() override { return FBreakpoint->Properties().Expression; }
    std::string GetThreadString() override { return FBreakpoint->Properties().ThreadCondition; }
    std::string GetActionString() override { return Join(tavrin::BreakpointActions(FBreakpoint->Properties()), ", "); }
    std::string GetPassCountString() override {
        // A limit of 5 with the counter at 2 reads "2 of 5"; a limit of 0 reads "0", without the
        // counter.
        const int passes = FBreakpoint->Properties().PassCount;
        return passes == 0 ? std::string("0") : Format("%d of %d", FBreakpoint->GetCurPassCount(), passes);
    }
    std::string GetGroupString() override { return FBreakpoint->Properties().GroupName; }
    bool GetEnabled() override { return FBreakpoint->GetEnabled(); }
    void SetEnabled(bool enabled) override { FBreakpoint->SetEnabled(enabled); }
    void SetConditionString(std::string_view condition) override {
        // Changes one field in a copy and sets the whole, so SetProperties can compare old with
        // new and stay silent when they are equal. The group and pass count setters work the same
        // way.
        TOTABreakpointProperties properties = FBreakpoint->GetProperties();
        properties.Expression = std::string(condition);
        FBreakpoint->SetProperties(std::move(properties));
    }
    void SetGroupString(std::string_view group) override {
        TOTABreakpointProperties properties = FBreakpoint->GetProperties();
        properties.GroupName = std::string(group);
        FBreakpoint->SetProperties(std::move(properties));
    }
    void SetPassCount(int count) override {
        TOTABreakpointProperties properties = FBreakpoint->GetProperties();
        properties.PassCount = count;
        FBreakpoint->SetProperties(std::move(properties));
    }

private:
    Ref<TAddressBreakpoint> FBreakpoint;
};

}  // namespace

// Answers for the user's breakpoints only, so the internal kinds give no row. Each query makes a
// new row; rows hold nothing but the breakpoint, so two of them for one breakpoint are
// interchangeable.
bool TAddressBreakpoint::QueryDelegates(TInterfaceQuery& query) {
    if (FKind != TAddressBreakpointKind::User || !query.Wants<IOTAGenericBreakpoint>())
        return false;
    return query.Ask(New<TAddressBreakpointRow>(*this));
}

void TAddressBreakpoint::DoAddToProcess(TProcess& process) {
    // A location belongs to the kernel breakpoint of its source breakpoint, which the kernel already placed.
    if (FKind == TAddressBreakpointKind::SourceLocation)
        return;
    // Watching costs the program time, and a disabled watch may name memory that the program no longer has.
    if (IsDataBreakpoint() && !FEnabled)
        return;
    if (FProcess && FProcess.Get() != &process)
        return;
    // Modules already loaded are handled as if they had just been created, so both cases share the
    // rules in LinkUnitCreated.
    if (IsLineBased()) {
        for (const auto& unit : std::vector(process.LinkUnits()))
            LinkUnitCreated(*unit);
        return;
    }
    if (FKind != TAddressBreakpointKind::ModuleLoad && !vorn::IsValidAddr(FAddress))
        return;  // A line-based breakpoint whose line is not set yet.
    // A module load breakpoint has no address to check and needs its module instead: it is placed
    // only when the process has that module, compared by file name without folders.
    if (FKind == TAddressBreakpointKind::ModuleLoad) {
        const bool loaded = std::ranges::any_of(process.LinkUnits(), [&](const Ref<TLinkUnit>& unit) {
            return SameFileName(ExtractFileName(unit->GetModName()), ExtractFileName(FModuleName));
        });
        if (!loaded)
            return;
    }
    New<TVornAddrBreakpoint>(process, *this);
}

// Only records the place; AddLine calls SetProcessBkpts afterwards. The address is cleared because
// each process works out its own from the line and the offset.
void TAddressBreakpoint::SetLine(std::string_view fileName, int line, uint32_t lineSize, uint32_t lineOffset,
                                 std::string moduleName) {
    FFileName = std::string(fileName);
    FLineNo = line;
    FLineSize = lineSize;
    FLineOffset = lineOffset;
    FModName = std::move(moduleName);
    FAddress = {};
}

void TAddressBreakpoint::LinkUnitCreated(TLinkUnit& unit) {
    TProcess* process = unit.Process();
    if (!IsLineBased() || !process || (FProcess && FProcess.Get() != process) || !unit.GetHasDebug())
        return;
    const std::string bare = ExtractFileName(FModName);
    // The module's own name and the name of its file can differ, so either may match.
    if (!SameFileName(bare, ExtractFileName(unit.GetModName())) && !SameFileName(bare, ExtractFileName(unit.GetPathName())))
        return;
    // A module can come here more than once, from DoAddToProcess and when it is loaded; it gets
    // its kernel breakpoints only the first time.
    if (std::ranges::any_of(FProcessBkpts, [&](const auto& placed) {
            const auto* own = dynamic_cast<const TVornAddrBreakpoint*>(placed.Get());
            return own && own->LinkUnit() == &unit;
        }))
        return;
    const uint32_t fileIndex = unit.GetFileIndex(FFileName);
    // Index 0 means that the module has no such source file.
    if (fileIndex == 0)
        return;
    std::vector<vorn::TProcAddr> starts;
    // One line can have code in several places, and each start gets a kernel breakpoint of its
    // own. A negative line number is asked for as 0.
    if (!vorn::IsOk(process->VornProcess().GetLineCodes(
            {fileIndex, static_cast<uint32_t>(std::max(FLineNo, 0)), unit.GetId()}, starts)))
        return;
    // A line whose code changed size is another line now: the offset into it would land anywhere.
    for (const auto& start : starts) {
        vorn::TProcAddr lineStart;
        uint32_t lineSize = 0;
        // For a recorded size of 12 and an offset of 5, a line now starting at $2000 gets its
        // breakpoint at $2005 if its size is still 12, and none if the size has become 14.
        if (process->FindSourceLine(start, lineStart, lineSize).FileIndex != 0 && lineSize == FLineSize)
            New<TVornAddrBreakpoint>(*process, *this, vorn::IncOffset(lineStart, FLineOffset), unit);
    }
}

void TAddressBreakpoint::LinkUnitDeleted(TLinkUnit& unit) {
    // Runs on a copy because releasing takes entries off FProcessBkpts. Only the kernel
    // breakpoints in this module go; those in other modules and processes stay.
    for (const auto& placed : std::vector(FProcessBkpts))
        if (const auto* own = dynamic_cast<const TVornAddrBreakpoint*>(placed.Get()); own && own->LinkUnit() == &unit)
            placed->ReleaseCallback();
}

// A line-based breakpoint can lie at several addresses at once, so its kernel breakpoints are
// compared as well as its own address.
bool TAddressBreakpoint::HasAddress(const vorn::TProcAddr& address) const {
    if (vorn::SameAddr(FAddress, address))
        return true;
    return IsLineBased() && std::ranges::any_of(FProcessBkpts, [&](const auto& placed) {
               const auto* own = dynamic_cast<const TVornAddrBreakpoint*>(placed.Get());
               return own && vorn::SameAddr(own->Address(), address);
           });
}

// Gives the first kernel breakpoint's address when the process has several, and the breakpoint's
// own address when it has none there.
vorn::TProcAddr TAddressBreakpoint::AddressInProcess(TProcess& process) {
    for (const auto& placed : FProcessBkpts)
        if (const auto* own = dynamic_cast<const TVornAddrBreakpoint*>(placed.Get()); own && own->Process() == &process)
            return own->Address();
    return FAddress;
}

TOTAAddress TAddressBreakpoint::Address() {
    IProcessDebugger* debugger = FOwningDebugger.Get();
    TProcess* process = debugger ? debugger->CurrentProcess() : nullptr;
    return vorn::GetFlatAddr(process ? AddressInProcess(*process) : FAddress);
}

void TAddressBreakpoint::SetEnabled(bool enabled) {
    IProcessDebugger* debugger = FOwningDebugger.Get();
    if (enabled && !FEnabled && IsDataBreakpoint() && !FDataExpr.empty() && debugger) {
        // Without a process the expression names nothing, and one reading under way is enough. The
        // call is dropped in both cases and the breakpoint stays disabled.
        if (!debugger->CurrentProcess() || FReadingAddress)
            return;
        // What the expression names may have moved since the breakpoint was set: its address is read again without
        // waiting, and the breakpoint goes on once it has come.
        FReadingAddress = true;
        debugger->BkptAddressList().ReadDataWatchAddress(
            FDataExpr, [self = TWeak<TAddressBreakpoint>(this)](std::optional<vorn::TProcAddr> address) {
                // The breakpoint may have been deleted while its address was being read; the weak
                // reference is then empty.
                TAddressBreakpoint* breakpoint = self.Get();
                if (!breakpoint)
                    return;
                breakpoint->FReadingAddress = false;
                // With no address the breakpoint stays disabled, and listeners are told so that
                // they can show this.
                if (!address)
                    return breakpoint->Changed(false);
                if (!vorn::SameAddr(*address, breakpoint->FAddress)) {
                    // The kernel breakpoints at the old address go before FAddress changes; the
                    // call below then places new ones from the new address.
                    breakpoint->RemoveProcessBkpts();
                    breakpoint->FAddress = *address;
                }
                // Calls the base directly, as the override would start another reading.
                breakpoint->TBaseBreakpoint::SetEnabled(true);
            });
        return;
    }
    if (!enabled)
        FReadingAddress = false;
    TBaseBreakpoint::SetEnabled(enabled);
}

void TAddressBreakpoint::Changed(bool keyChanged) {
    TBaseBreakpoint::Changed(keyChanged);
    // Only the user's breakpoints are announced to the debugger; temporary ones, locations and
    // module load ones change silently. During an update nothing goes out until EndUpdate calls
    // again with the count at 0.
    if (FUpdateCount == 0 && FKind == TAddressBreakpointKind::User)
        if (IProcessDebugger* debugger = FOwningDebugger.Get())
            debugger->NotifyBreakpointChanged(this);
}

TOTAAccessType TAddressBreakpoint::GetAccessType() {
    switch (FAccess) {
    case vorn::TAccessType::Read: return TOTAAccessType::Read;
    case vorn::TAccessType::Write:
    // Reading and writing together is told as Write, so callers of this method cannot tell the two
    // apart.
    case vorn::TAccessType::ReadWrite: return TOTAAccessType::Write;
    case vorn::TAccessType::Execute: return TOTAAccessType::Execute;
    }
    return TOTAAccessType::Execute;
}

std::string TAddressBreakpoint::GetFileName() {
    if (IsLineBased())
        return FFileName;
    return FKind == TAddressBreakpointKind::ModuleLoad ? FModuleName : vorn::AddrToString(FAddress);
}

// Files the breakpoint without placing it in a process. The list owns it, so the returned
// reference holds only until it is removed.
TAddressBreakpoint& TBkptAddressList::Add(TAddressBreakpointKind kind, const vorn::TProcAddr& address,
                                          uint32_t length, vorn::TAccessType access, TProcess* process) {
    const auto breakpoint = New<TAddressBreakpoint>(*FOwningDebugger, kind, address, length, access, process);
    Append(breakpoint);
    return *breakpoint;
}

TAddressBreakpoint& TBkptAddressList::AddLine(std::string_view fileName, int line, uint32_t lineSize,
                                              uint32_t lineOffset, std::string moduleName) {
    const auto breakpoint = New<TAddressBreakpoint>(*FOwningDebugger, TAddressBreakpointKind::User, vorn::TProcAddr{},
                                                    1, vorn::TAccessType::Execute, nullptr);
    // The line is set before Append, so notifiers already see a line-based breakpoint, and placing
    // comes last because it needs the line.
    breakpoint->SetLine(fileName, line, lineSize, lineOffset, std::move(moduleName));
    Append(breakpoint);
    breakpoint->SetProcessBkpts();
    return *breakpoint;
}

void TBkptAddressList::Append(const Ref<TAddressBreakpoint>& breakpoint) {
    // The remembered slot lets Remove find the entry without a search.
    breakpoint->FSlot = FItems.size();
    FItems.push_back(breakpoint);
    if (breakpoint->Kind() == TAddressBreakpointKind::User)
        for (const auto& notifier : FOwningDebugger->Notifiers())
            notifier->BreakpointAdded(breakpoint);
}

// A null result need not mean failure: an address at the start of a line is left to the manager as
// a source breakpoint, which is not in this list. Null also comes back when the address lies
// outside the line that was found for it.
TAddressBreakpoint* TBkptAddressList::AddUser(const vorn::TProcAddr& address, uint32_t length,
                                              vorn::TAccessType access, TProcess* process, bool disabled) {
    IProcessDebugger& debugger = *FOwningDebugger;
    TAddressBreakpoint* breakpoint = nullptr;
    Compact();
    // A breakpoint already at the address is used again: only its enabled state is set, and its
    // length and access type stay. If several match, the last one is taken.
    for (const auto& item : FItems)
        if (item->IsUnique() && item->HasAddress(address))
            breakpoint = item.Get();
    TProcess* where = process ? process : debugger.CurrentProcess();
    if (!breakpoint && access == vorn::TAccessType::Execute && where) {
        // A breakpoint where a line starts is that line's source breakpoint.
        vorn::TProcAddr lineStart;
        uint32_t lineSize = 0;
        const vorn::TCodePos pos = where->FindSourceLine(address, lineStart, lineSize);
        const std::string file = pos.FileIndex != 0 ? FindSourceFile(*where, pos) : std::string();
        if (!file.empty() && vorn::SameAddr(lineStart, address) && DebuggerManagerServices) {
            const int line = static_cast<int>(pos.LineNo);
            DebuggerManagerServices->ToggleBreakpoint(file, line);
            // Looked up again because a toggle can also leave the line without a breakpoint.
            if (const auto source = DebuggerManagerServices->FindBreakpoint(file, line))
                source->SetEnabled(!disabled);
            return nullptr;
        }
        if (!file.empty()) {
            // Inside a line, the breakpoint keeps to its line, and so survives a rebuild that moves the code.
            const int64_t offset = vorn::CompareOffsets(address, lineStart);
            if (offset < 0 || offset > static_cast<int64_t>(lineSize))
                return nullptr;
            TLinkUnit* unit = where->FindLinkUnit(pos.SymtabNo);
            TAddressBreakpoint& made = AddLine(file, static_cast<int>(pos.LineNo), lineSize,
                                               static_cast<uint32_t>(offset),
                                               unit ? ExtractFileName(unit->GetPathName()) : std::string());
            made.SetEnabled(!disabled);
            return &made;
        }
    }
    if (!breakpoint) {
        // A length of 0 is raised to 1, so the breakpoint covers something.
        breakpoint = &Add(TAddressBreakpointKind::User, address, std::max<uint32_t>(length, 1), access, process);
        if (breakpoint->IsDataBreakpoint())
            EvDataWatchesChanged.Send();
    }
    breakpoint->SetEnabled(!disabled);
    return breakpoint;
}

// The index is good only until the list next changes, since removals and Compact move entries.
// Compacting first means that the loop meets no emptied places.
int TBkptAddressList::FindDataWatch(std::string_view expression) const {
    Compact();
    for (size_t i = 0; i < FItems.size(); ++i)
        if (!FItems[i]->FDataExpr.empty() && SameText(FItems[i]->FDataExpr, expression))
            return static_cast<int>(i);
    return -1;
}

void TBkptAddressList::RemoveDataWatch(std::string_view expression) {
    Compact();
    // Searches from the end and takes out one match, the one added last.
    for (size_t i = FItems.size(); i-- > 0;)
        if (!FItems[i]->FDataExpr.empty() && SameText(FItems[i]->FDataExpr, expression))
            return Remove(*FItems[i]);
}

std::vector<TAddressBreakpoint*> TBkptAddressList::UniqueBreakpoints() const {
    std::vector<TAddressBreakpoint*> unique;
    Compact();
    for (const auto& item : FItems)
        if (item->IsUnique())
            unique.push_back(item.Get());
    return unique;
}

void TBkptAddressList::Remove(TAddressBreakpoint& breakpoint) {
    // The list may hold the last other reference, and the steps below and the notifiers still need
    // the breakpoint.
    const Ref<TAddressBreakpoint> keep = &breakpoint;
    // A breakpoint removed earlier keeps its old slot number, which may belong to another by now,
    // so the entry itself is compared before it is emptied. The place is left empty so that the
    // other entries do not move; Compact closes the gaps later.
    if (breakpoint.FSlot < FItems.size() && FItems[breakpoint.FSlot].Get() == &breakpoint) {
        FItems[breakpoint.FSlot] = nullptr;
        ++FEmpty;
    }
    // The pointer serves only as a key into FLocations and is not followed, so the kernel
    // breakpoint need not exist any more. Clearing it here makes a second removal skip this step.
    if (const TVornBreakpoint* filed = std::exchange(breakpoint.FFiledUnder, nullptr)) {
        const auto found = FLocations.find(filed);
        if (found != FLocations.end() && (std::erase(found->second, &breakpoint), found->second.empty()))
            FLocations.erase(found);
    }
    breakpoint.RemoveProcessBkpts();
    if (breakpoint.IsUnique() && breakpoint.IsDataBreakpoint())
        EvDataWatchesChanged.Send();
    if (breakpoint.Kind() == TAddressBreakpointKind::User && FOwningDebugger)
        for (const auto& notifier : FOwningDebugger->Notifiers())
            notifier->BreakpointDeleted(keep);
}

void TBkptAddressList::Clear() {
    // Takes the last entry each time, so Compact only has to drop it from the end. The end is
    // worked out anew in each round, since a notifier may have changed the list.
    for (Compact(); !FItems.empty(); Compact())
        Remove(*FItems.back());
}

void TBkptAddressList::Compact() const {
    // Those taken out last leave their places at the end, as Clear takes them out.
    for (; FEmpty > 0 && !FItems.empty() && !FItems.back(); --FEmpty)
        FItems.pop_back();
    if (FEmpty == 0)
        return;
    // Example: A, empty, B becomes A, B and B's slot goes from 2 to 1. The slots must be
    // renumbered or Remove would miss its entry. As entries move, this must not run while a loop
    // walks FItems itself; loops that call out walk a copy.
    std::erase(FItems, nullptr);
    for (size_t slot = 0; slot < FItems.size(); ++slot)
        FItems[slot]->FSlot = slot;
    FEmpty = 0;
}

// Source locations share their address with a source breakpoint, so they are passed over unless
// the caller asks for them.
TAddressBreakpoint* TBkptAddressList::Find(const vorn::TProcAddr& address, bool withLocations) const {
    Compact();
    for (const auto& item : FItems)
        if ((withLocations || item->Kind() != TAddressBreakpointKind::SourceLocation) && item->HasAddress(address))
            return item.Get();
    return nullptr;
}

TAddressBreakpoint* TBkptAddressList::FindModuleLoad(std::string_view moduleName) const {
    Compact();
    for (const auto& item : FItems)
        if (item->IsModuleLoadBreakpoint() && SameFileName(item->FModuleName, moduleName))
            return item.Get();
    return nullptr;
}

void TBkptAddressList::AddLocation(TVornSrcBreakpoint& source, const vorn::TProcAddr& address) {
    TAddressBreakpoint& location =
        Add(TAddressBreakpointKind::SourceLocation, address, 1, vorn::TAccessType::Execute, source.Process());
    location.FLocationOf = &source;
    // The key under which Remove will find the location in FLocations; it must be the same pointer
    // as in the next line.
    location.FFiledUnder = &source;
    FLocations[&source].push_back(&location);
    // The location takes over its owner's state. It is never placed itself, since DoAddToProcess
    // turns locations away.
    if (TBaseBreakpoint* owner = source.Breakpoint())
        location.SetEnabled(owner->GetEnabled());
}

void TBkptAddressList::RemoveLocations(const TVornSrcBreakpoint& source) {
    const auto found = FLocations.find(&source);
    if (found == FLocations.end())
        return;
    // Copied with counted references, because Remove erases from this very vector and drops the
    // map entry with the last location.
    const std::vector<Ref<TAddressBreakpoint>> locations(found->second.begin(), found->second.end());
    for (const auto& location : locations)
        Remove(*location);
}

// Brings the locations into the state the breakpoint has now, enabled or disabled. Kernel
// breakpoints without locations are skipped.
void TBkptAddressList::SourceBreakpointDisabled(TBreakpoint& breakpoint) {
    for (const auto& placed : std::vector(breakpoint.ProcessBkpts())) {
        const auto found = FLocations.find(placed.Get());
        if (found == FLocations.end())
            continue;
        const std::vector<Ref<TAddressBreakpoint>> locations(found->second.begin(), found->second.end());
        for (const auto& location : locations)
            location->SetEnabled(breakpoint.GetEnabled());
    }
}

void TBkptAddressList::ProcessCreated(TProcess& process) {
    // Compacted before the copy is made, so the copy has no empty entries to trip over.
    Compact();
    for (const auto& item : std::vector(FItems))
        if (!item->ProcessToVornBkpt(process))
            PlaceInNewProcess(*item, process);
}

void TBkptAddressList::ProcessDestroyed(TProcess& process) {
    Compact();
    for (const auto& item : std::vector(FItems)) {
        // What a data breakpoint watched went with the program: the next one must set it again.
        if (item->IsUnique() && item->IsDataBreakpoint() && item->GetEnabled() && item->ProcessToVornBkpt(process)) {
            // Disabled before it is taken out of the process, so DoAddToProcess leaves it out of
            // the next one. Enabling it again reads its expression anew.
            item->SetEnabled(false);
            EvDataWatchesChanged.Send();
        }
        item->RemoveFromProcess(process);
        // Temporary breakpoints and locations do not outlive their process; those bound to another
        // process are kept. The user's and the module load breakpoints stay in the list for the
        // next run.
        if (item->Kind() == TAddressBreakpointKind::Temporary || item->Kind() == TAddressBreakpointKind::SourceLocation)
            if (item->RestrictedTo() == nullptr || item->RestrictedTo() == &process)
                Remove(*item);
    }
}

void TBkptAddressList::SetTempBreakpoint(const vorn::TProcAddr& address) {
    TProcess* process = FOwningDebugger ? FOwningDebugger->CurrentProcess() : nullptr;
    if (!process)
        return;
    vorn::TProcAddr lineStart;
    uint32_t lineSize = 0;
    const vorn::TCodePos pos = process->FindSourceLine(address, lineStart, lineSize);
    const std::string file = pos.FileIndex != 0 ? FindSourceFile(*process, pos) : std::string();
    // At the start of a line the process itself holds the temporary, as a source breakpoint
    // outside this list. Elsewhere it becomes an address breakpoint bound to the current process.
    if (!file.empty() && vorn::SameAddr(lineStart, address)) {
        process->FTempBreakpoint = New<TBreakpoint>(file, static_cast<int>(pos.LineNo), *FOwningDebugger, nullptr);
        return;
    }
    // The list keeps one temporary at a time, so the earlier one goes before its pointer is
    // overwritten.
    FreeTemporary();
    FTemporary = &Add(TAddressBreakpointKind::Temporary, address, 1, vorn::TAccessType::Execute, process);
}

// May be called when no temporary is set.
void TBkptAddressList::FreeTemporary() {
    if (TAddressBreakpoint* temporary = FTemporary.Get())
        Remove(*temporary);
    FTemporary = nullptr;
}

}  // namespace drossel
