#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "base/Event.h"
#include "base/NotifierList.h"
#include "debug-interface/Kernel.h"
#include "plugin-api/ExpressionInspector.h"
#include "plugin-api/NotifierSlot.h"

namespace drossel {
class TDebugger;
class TProcess;
class TThread;
}  // namespace drossel

/// The debug inspector: inspector windows on the values of a stopped program, and the expression inspectors that other
/// debugger windows walk values with.
namespace jostrin {

using TMemberType = TExpressionInspectorMemberType;

/// The kernel's bits for a value and for its members.
namespace kernel_bits {
inline constexpr uint32_t StatusHasRange = 0x2, StatusInvalid = 0x4, StatusCanModify = 0x8, StatusRangeLimited = 0x10,
                          StatusBlank = 0x20;
inline constexpr uint32_t MemberCanChange = 0x1, MemberCanInspect = 0x2, MemberOnDemand = 0x800;
inline constexpr uint32_t DisplayShowInherited = 0x1, DisplayGetterProperties = 0x10, DisplayQualifiedNames = 0x80,
                          DisplaySortByName = 0x40;
}  // namespace kernel_bits

/// Kernel kinds of a value.
inline constexpr uint32_t KindWithMembers = 0, KindPlain = 1, KindDataOnly = 2, KindFailed = 3;

TExpressionInspectorStatusFlags StatusFlagsFromKernel(uint32_t bits);
TExpressionInspectorDisplayFlags DisplayFlagsFromKernel(uint32_t bits);
uint32_t DisplayFlagsToKernel(TExpressionInspectorDisplayFlags flags);
/// Without the expandable flag, which only a sub-inspector can tell.
TExpressionInspectorMemberFlags MemberFlagsFromKernel(uint32_t bits);

/// The engine's current debugger, when it is one of this engine's.
drossel::TDebugger* CurrentEngineDebugger();
/// Whether the thread is still one of a process of the debugger.
bool ThreadAlive(drossel::TDebugger& debugger, const drossel::TThread& thread);
/// The language of the code that the thread stands in; 4 when the kernel does not say.
uint32_t ThreadEvaluatorType(drossel::TThread& thread);

/// For a plug-in's synchronous request alone: delivers the kernel's notices as they come until `done`, or 30 s.
/// Nothing else runs meanwhile, neither the windows nor posted calls; the IDE's own windows never wait here.
void WaitForKernel(const std::function<bool()>& done);

/// One member as the kernel gave it.
struct TInspectorMember {
    bool VarInitialized = false;
    std::string VarName, VarValue, VarVisualizerValue, VarType;
    TOTAAddress VarAddress = 0;
    uint32_t VarFlags = 0;
    bool VarError = false;
    Ref<IOTAExpressionInspector> VarSubInspector;
};

/// Where one ancestor class's members lie in the kernel's lists.
struct TAncestorInfo {
    bool AncestorInitialized = false;
    std::string AncestorName;
    int MemberStart = 0, MemberCount = 0, MethodStart = 0, MethodCount = 0, PropertyStart = 0, PropertyCount = 0;

    int Start(TMemberType type) const;
    int Count(TMemberType type) const;
};

/// The one way that this package waits for the kernel: takes the debugger's evaluator lock and a handler of the
/// kernel's completion event, and gives both back exactly once, when the completion of the one deferred call that it
/// waits for comes (by that call's own number; the completions of other calls, of any kind, leave it waiting), or when
/// its owner goes first. The windows go on from `completed`; a plug-in's synchronous request alone serves the kernel
/// until then (WaitForKernel).
class TKernelWait {
public:
    TKernelWait() = default;
    TKernelWait(const TKernelWait&) = delete;
    TKernelWait& operator=(const TKernelWait&) = delete;
    ~TKernelWait() { Release(); }

    /// Runs `completed` once the kernel completes the call that answered `deferred`, a completion of that kind.
    /// Returns false, taking nothing, without a debugger or kernel, or for an answer that is not deferred.
    bool Begin(drossel::TDebugger* debugger, vorn::TErrInfoKind kind, vorn::TResult deferred,
               std::function<void()> completed);
    /// Runs `completed` once the walk has read what it reads now (its GetLastResult is deferred).
    bool Begin(drossel::TDebugger* debugger, vorn::IVornInspect& walk, std::function<void()> completed) {
        return Begin(debugger, vorn::TErrInfoKind::InspectResult, walk.GetLastResult(), std::move(completed));
    }
    void Release();
    bool Pending() const { return FHandler != 0; }
    /// For a plug-in's synchronous request: delivers the kernel's notices until the call has completed, or 30 s;
    /// false when it has not.
    bool Await(drossel::TDebugger* debugger, vorn::TErrInfoKind kind, vorn::TResult deferred);

private:
    TWeak<drossel::TDebugger> FDebugger;
    TEventBase::THandlerId FHandler = 0;
};

/// One kernel walk as a plug-in's expression inspector. It fetches members one at a time as they are asked for and
/// keeps them until the next refresh; with grouping, inherited members are listed under one entry per ancestor.
/// Once its thread ends it holds nothing and answers from nothing.
class TDebuggerExpressionInspector : public IOTAExpressionInspector, public IOTAProcessNotifier {
public:
    struct TOptions {
        bool PrefetchSubInspectors = true, GroupAncestors = true, UseVisualizer = true;
        /// For the IDE's own windows: a member that the kernel answers later is not waited for. It stays unread
        /// meanwhile, and the notifiers hear RefreshComplete once the kernel has it, when it is asked for again.
        /// Without it (a plug-in's inspector) the request returns once the member is there.
        bool AnswerLater = false;
    };

    /// An inspector of an expression, or of the locals of a frame; result says whether it is ready, failed, deferred
    /// (its notifiers hear when it is ready) or the evaluator is busy. The object exists in every case.
    static Ref<TDebuggerExpressionInspector> Create(std::string_view expression, TOTAEvaluateResult& result,
                                                    TOptions options, std::string_view fileName = {}, int line = 0,
                                                    bool isLocal = false, int frame = -1);
    /// Around a walk that the kernel already made on that thread.
    static Ref<TDebuggerExpressionInspector> Wrap(Ref<vorn::IVornInspect> inspect, drossel::TThread& thread,
                                                  TOptions options);
    /// Of member `index` (the kernel's) of a list of the parent walk; result is Ok or Error, or with AnswerLater
    /// Deferred for a walk that the kernel answers later, whose notifiers and `ready` hear once it is there. With
    /// AnswerLater `ready` also hears whenever members of the new inspector come later.
    static Ref<TDebuggerExpressionInspector> CreateSub(vorn::IVornInspect& parent, TMemberType type, int index,
                                                       drossel::TThread& thread, TOTAEvaluateResult& result,
                                                       TOptions options, std::function<void()> ready = nullptr);
    /// Holds nothing yet: the factories above fill it.
    TDebuggerExpressionInspector(TOptions options, bool isLocal, int frame);
    ~TDebuggerExpressionInspector() override;

    vorn::IVornInspect* VornInspect() const { return FVornInspect.Get(); }
    drossel::TThread* EngineThread() const;
    bool IsLocal() const { return FIsLocal; }
    /// The call-stack frame whose locals a local inspector shows.
    int FrameNumber() const { return FFrameNumber; }
    /// Keeps to the object that the value is now, wherever the expression would lead later (the kernel's Bind), and
    /// reads it again; answers as Refresh does, and Busy while the value is still being read or the evaluator is busy
    /// otherwise. Once bound, the value no longer follows the frame that the editor shows.
    TOTAEvaluateResult BindToObject();
    /// Calls the getter of a property that is read only on request (its member is OnDemand), the user's explicit
    /// act: Ok once it is read, Deferred while the kernel reads it (with AnswerLater the notifiers hear
    /// RefreshComplete when it is there), Busy while the value is being read again, Error for a member that is no
    /// such property. What it read stays while the program stands where it was read, the value read again or not.
    TOTAEvaluateResult ReadOnRequest(int index);

    // IOTAExpressionInspector
    int AddNotifier(Ref<IOTAInspectorNotifier> notifier) override { return FNotifyList.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifyList.Remove(index); }
    std::string GetTitleLine() override;
    TExpressionInspectorStatusFlags GetStatusFlags() override;
    TExpressionInspectorDisplayFlags GetDisplayFlags() override;
    void SetDisplayFlags(TExpressionInspectorDisplayFlags flags) override;
    int GetCurrentRange() override { return 0; }
    int SetCurrentRange(int) override { return 0; }
    int GetMemberCount(TMemberType type) override;
    std::string GetMemberName(TMemberType type, int index) override;
    std::string GetMemberValue(TMemberType type, int index) override;
    TExpressionInspectorMemberFlags GetMemberFlags(TMemberType type, int index) override;
    std::string GetMemberType(TMemberType type, int index) override;
    TOTAAddress GetMemberAddress(TMemberType type, int index) override;
    bool GetMemberError(TMemberType type, int index) override;
    std::string GetMemberFullExpression(TMemberType type, int index) override;
    bool ChangeMemberValue(TMemberType, int, std::string_view) override { return false; }
    Ref<IOTAExpressionInspector> SubInspectMember(TMemberType type, int index, TOTAEvaluateResult& result) override;
    bool GetCanExpand() override;
    bool GetExpanded() override { return FExpanded; }
    void SetExpanded(bool expanded) override { FExpanded = expanded; }
    std::string GetErrorMessage() override { return FErrorMsg; }
    int GetFrameNumber() override { return FFrameNumber; }
    TOTAEvaluateResult SetFrameNumber(int frame) override;
    Ref<IOTAThread> GetThread() override { return FThread.Lock(); }
    TOTAEvaluateResult Refresh(bool refreshAllSubInspectors) override;
    TOTAAddress GetAddress() override;
    std::string GetTypeName() override;
    std::string GetValue() override;
    std::string GetFullExpression() override;
    bool GetUseVisualizer() override { return FUseVisualizer; }
    void SetUseVisualizer(bool use) override { FUseVisualizer = use; }

    // IOTAProcessNotifier
    void ThreadDestroyed(const Ref<IOTAThread>& thread) override;

private:
    TOTAEvaluateResult SetupVORNInspector(std::string_view expression, std::string_view fileName, int line);
    /// Walks the expression again where the debugger now reads, forgetting what the old walk answered.
    TOTAEvaluateResult FollowScope();
    /// Lets go of a pending inspection or refresh and forgets the members and ancestors that the walk answered.
    void DropWalk();
    void CleanupVORNInspector();
    /// What the window of a frame's locals is headed with: the frame's routine.
    std::string LocalsTitle();
    void AttachThread(drossel::TThread& thread);
    bool EvaluatorBusy() const;
    drossel::TDebugger* Debugger() const;

    void InspectComplete();
    /// Tells this inspector's notifiers, while it lives, that members have come since they last read (RefreshComplete).
    std::function<void()> MembersArrived();
    /// A sub-inspector's walk that the kernel answered later is there, or failed.
    void SubInspectComplete();
    void RefreshComplete();
    TOTAEvaluateResult AfterRefreshComplete(bool refreshAll);
    template <class F>
    void NotifyAll(F call);

    int GetAncestorCount();
    const TAncestorInfo& GetAncestorInfo(int index);
    /// Total inherited members of the kind, and how many ancestors have any.
    std::pair<int, int> GetInheritedMemberCount(TMemberType type);
    /// The member, fetched when it is not yet: Ok, or Busy leaving it unfetched. Null for a position out of range.
    TInspectorMember* FetchMember(TMemberType type, int index, TOTAEvaluateResult* result = nullptr);
    int KernelIndex(TMemberType type, int position, int groups);

    Ref<vorn::IVornInspect> FVornInspect;
    /// Weak, so that an inspector that somebody keeps does not keep a finished program's objects.
    TWeak<IOTAThread> FThread;
    uint32_t FEvaluatorType = 4;
    std::string FErrorMsg;
    /// For an inspector of the place that the debugger reads (no file and line given): the expression, and the scope
    /// that its walk was made in. A refresh in another scope (another frame chosen, the stop shown elsewhere) walks
    /// the expression again there.
    std::string FExpression;
    std::optional<vorn::TCodePos> FScope;
    bool FExpanded = false;
    bool FAncestorsInitialized = false;
    std::array<bool, 3> FMembersInitialized{};
    bool FInitialDisplayValuesRetrieved = false;
    bool FPrefetchSubInspectors, FGroupAncestors;
    std::vector<TAncestorInfo> FAncestors;
    std::array<std::vector<TInspectorMember>, 3> FMembers;
    std::array<int, 3> FGroupCounts{};
    uint32_t FInspectorKind = KindFailed;
    TExpressionInspectorDisplayFlags FDisplayFlags;
    TNotifierList<IOTAInspectorNotifier> FNotifyList;
    int FFrameNumber;
    bool FIsLocal;
    bool FDeferredRefreshAll = false;
    /// The kernel's reading binds the walk.
    bool FBinding = false;
    std::string FTypeName, FValue;
    TOTAAddress FAddress = 0;
    bool FUseVisualizer;
    TNotifierSlot<drossel::TProcess> FProcessNotifier;
    /// A pending inspection or refresh.
    TKernelWait FPending;
    bool FAnswerLater;
    /// A member that the kernel answers later, for AnswerLater.
    TKernelWait FMemberWait;
};

/// The members that one ancestor class gives to an inspected value, as an inspector of their own.
class TAncestorView : public IOTAExpressionInspector {
public:
    /// `arrived`, for the IDE's own windows, tells the owner of members that come later; none are waited for then.
    TAncestorView(std::string ancestorName, Ref<vorn::IVornInspect> inspect, TMemberType type, int start, int count,
                  bool prefetchSubInspectors, Ref<IOTAThread> thread, bool useVisualizer,
                  std::function<void()> arrived = nullptr);

    int AddNotifier(Ref<IOTAInspectorNotifier>) override { return -1; }
    void RemoveNotifier(int) override {}
    std::string GetTitleLine() override { return FAncestorName; }
    TExpressionInspectorStatusFlags GetStatusFlags() override { return {}; }
    TExpressionInspectorDisplayFlags GetDisplayFlags() override { return {}; }
    void SetDisplayFlags(TExpressionInspectorDisplayFlags) override {}
    int GetCurrentRange() override { return 0; }
    int SetCurrentRange(int) override { return 0; }
    int GetMemberCount(TMemberType) override { return FCount; }
    std::string GetMemberName(TMemberType type, int index) override;
    std::string GetMemberValue(TMemberType type, int index) override;
    TExpressionInspectorMemberFlags GetMemberFlags(TMemberType type, int index) override;
    std::string GetMemberType(TMemberType type, int index) override;
    TOTAAddress GetMemberAddress(TMemberType type, int index) override;
    bool GetMemberError(TMemberType type, int index) override;
    std::string GetMemberFullExpression(TMemberType type, int index) override;
    bool ChangeMemberValue(TMemberType, int, std::string_view) override { return false; }
    Ref<IOTAExpressionInspector> SubInspectMember(TMemberType type, int index, TOTAEvaluateResult& result) override;
    bool GetCanExpand() override { return FCount > 0; }
    bool GetExpanded() override { return FExpanded; }
    void SetExpanded(bool expanded) override { FExpanded = expanded; }
    std::string GetErrorMessage() override { return {}; }
    int GetFrameNumber() override { return -1; }
    TOTAEvaluateResult SetFrameNumber(int) override { return TOTAEvaluateResult::Error; }
    Ref<IOTAThread> GetThread() override { return FThread.Lock(); }
    TOTAEvaluateResult Refresh(bool) override { return TOTAEvaluateResult::Ok; }
    TOTAAddress GetAddress() override { return 0; }
    std::string GetTypeName() override { return {}; }
    std::string GetValue() override { return {}; }
    std::string GetFullExpression() override { return FAncestorName; }
    bool GetUseVisualizer() override { return FUseVisualizer; }
    void SetUseVisualizer(bool use) override { FUseVisualizer = use; }

private:
    TInspectorMember* FetchMember(int index);

    std::function<void()> FArrived;
    std::string FAncestorName;
    Ref<vorn::IVornInspect> FVornInspect;
    TMemberType FMemberType;
    int FStartIndex, FCount;
    bool FExpanded = false, FPrefetchSubInspectors;
    TWeak<IOTAThread> FThread;
    std::vector<TInspectorMember> FMembers;
    bool FUseVisualizer;
};

/// Fills a member from the kernel's answer. Properties carry no address.
void StoreMember(TInspectorMember& member, const vorn::TInspectMember& answer, bool withAddress);
/// The value-replacer's text for a member that has its own inspector, when visualizers are on.
void AttachVisualizerValue(TInspectorMember& member);

}  // namespace jostrin
