#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "drossel/engine/ProcessDebugger.h"

class QWidget;

namespace drossel {

class TVornBreakpoint;
class TLinkUnit;
class TVornSrcBreakpoint;
using TBkptAction = vorn::TBkptAction;

/// What source and address breakpoints share: the user's properties, and one kernel breakpoint per process.
class TBaseBreakpoint : public virtual IOTABreakpoint {
public:
    TBaseBreakpoint(IProcessDebugger& debugger, TProcess* process);
    ~TBaseBreakpoint() override;

    virtual void DoAddToProcess(TProcess& process) = 0;
    virtual void DoRemoveFromProcess(TProcess& process);
    virtual void BreakpointDeleted() {}
    virtual void BreakpointDisabled() {}
    virtual void Changed(bool keyChanged);
    virtual bool NotifyTrigger(TBkptAction& action);
    virtual bool IsModuleLoadBreakpoint() const { return false; }

    // IOTABreakpoint
    int AddNotifier(Ref<IOTABreakpointNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    bool GetEnabled() override;
    void SetEnabled(bool enabled) override;
    std::string GetFileName() override { return FFileName; }
    void SetFileName(std::string_view fileName) override;
    int GetLineNumber() override { return FLineNo; }
    void SetLineNumber(int line) override;
    TOTABreakpointProperties GetProperties() override { return FProperties; }
    void SetProperties(TOTABreakpointProperties properties) override;
    int GetCurPassCount() override;
    bool DecPassCount() override;
    void ResetPassCount() override;
    bool DefaultTrigger() override;
    bool EvaluateExpression() override;
    bool ValidInProcess(const Ref<IOTAProcess>& process) override;
    bool ValidInCurrentProcess() override;
    void Edit(bool) override {}
    void Destruct() override;

    bool GetValid();
    bool ValidIn(TProcess& process);
    /// The process has not answered yet whether it holds: it waits to be placed there, as a process does until it
    /// has started, or the kernel has not answered for its placing.
    bool PlacingIn(TProcess& process);
    void AddToProcess(TProcess& process) { DoAddToProcess(process); }
    void RemoveFromProcess(TProcess& process) { DoRemoveFromProcess(process); }
    /// Places it into every process that lacks it, or takes it out of all.
    void SetProcessBkpts();
    void RemoveProcessBkpts();
    TVornBreakpoint* ProcessToVornBkpt(TProcess& process);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void SetCurBreakpoint(TVornBreakpoint* breakpoint) { FCurBreakpoint = breakpoint; }
    void NotifyVerified(bool enabled, bool valid);
    void ShowBreakError();

    IProcessDebugger* OwningDebugger() const { return FOwningDebugger.Get(); }
    TProcess* RestrictedTo() const { return FProcess.Get(); }
    const TOTABreakpointProperties& Properties() const { return FProperties; }
    std::vector<Ref<TVornBreakpoint>>& ProcessBkpts() { return FProcessBkpts; }
    std::function<void(TBaseBreakpoint&)> OnChange;
    bool FDup = false;

protected:
    TWeak<IProcessDebugger> FOwningDebugger;
    TWeak<TProcess> FProcess;
    TOTABreakpointProperties FProperties;
    bool FEnabled = true;
    std::string FFileName;
    int FLineNo = 0;
    std::vector<Ref<TVornBreakpoint>> FProcessBkpts;
    TWeak<TVornBreakpoint> FCurBreakpoint;
    int FUpdateCount = 0;
    bool FKeyUpdate = false;
    TNotifierList<IOTABreakpointNotifier> FNotifiers;
};

/// A source breakpoint of the debugger manager, as the engine places it; or one of the engine's own temporary ones.
class TBreakpoint : public TBaseBreakpoint, public IOTASourceBreakpoint {
public:
    TBreakpoint(std::string_view fileName, int line, IProcessDebugger& debugger, TProcess* process);
    TBreakpoint(const Ref<IOTASourceBreakpoint>& managed, IProcessDebugger& debugger);

    void DoAddToProcess(TProcess& process) override;
    void BreakpointDeleted() override;
    void BreakpointDisabled() override;
    void Changed(bool keyChanged) override;
    bool NotifyTrigger(TBkptAction& action) override;
    void Edit(bool allowKeyChanges) override;

    const Ref<IOTASourceBreakpoint>& Managed() const { return FManagedBPIntf; }

protected:
    void AfterConstruction() override { SetProcessBkpts(); }

private:
    Ref<IOTASourceBreakpoint> FManagedBPIntf;
    bool FUpdatingManaged = false;
};

/// The debugger's source breakpoints, one for each of the manager's.
class TBreakpointList {
public:
    explicit TBreakpointList(IProcessDebugger& debugger) : FOwningDebugger(&debugger) {}
    ~TBreakpointList() { Clear(); }

    const std::deque<Ref<TBreakpoint>>& Items() const { return FBreakList; }
    TBreakpoint& Add(const Ref<IOTASourceBreakpoint>& managed);
    void Delete(size_t index);
    void Delete(const Ref<IOTASourceBreakpoint>& managed);
    /// Deletes them all, telling of each from the first to the last; the list is empty from the first on.
    void Clear();
    /// The first at the line whose stored name matches the full name, its bare name, or when the stored file is
    /// missing, the same bare name; none when there is none.
    TBreakpoint* Find(std::string_view fileName, int line) const;
    TBreakpoint* Find(const Ref<IOTASourceBreakpoint>& managed) const;
    void CheckError();
    void ProcessCreated(TProcess& process);
    void ProcessDestroyed(TProcess& process);

    TEvent<TBreakpoint*> EvAdd, EvChange, EvDelete;

private:
    TWeak<IProcessDebugger> FOwningDebugger;
    /// In the order of adding, which the manager deletes them in when it deletes them all: each goes from the front.
    std::deque<Ref<TBreakpoint>> FBreakList;
    /// Those of FBreakList for each of the manager's breakpoints, by its identity, in their order there: the marks of
    /// every breakpoint ask for theirs, and deleting a great many finds each at once.
    std::unordered_map<const void*, std::vector<TBreakpoint*>> FByManaged;
    /// Those of FBreakList at each line, in their order there, and the line and place in that order each is filed
    /// by: each added asks whether another holds its line, and Find looks only at the line's own.
    struct TFiled {
        int Line = 0;
        uint64_t Order = 0;
        bool Filed = false;
    };
    std::unordered_map<int, std::vector<TBreakpoint*>> FByLine;
    std::unordered_map<const TBreakpoint*, TFiled> FFiled;
    uint64_t FLastOrder = 0;

    void File(TBreakpoint& breakpoint, int line);
    void Unfile(const TBreakpoint& breakpoint);
    /// What a breakpoint leaving the list does, once it is out of the list and its indexes.
    void Deleted(const Ref<TBreakpoint>& breakpoint);
};

enum class TAddressBreakpointKind { User, SourceLocation, ModuleLoad, Temporary };

/// A breakpoint at an address: the user's code or data breakpoints, a module-load breakpoint, or the address that a
/// source breakpoint resolved to, which carries its source breakpoint's state.
class TAddressBreakpoint : public TBaseBreakpoint, public IOTAAddressBreakpoint {
public:
    TAddressBreakpoint(IProcessDebugger& debugger, TAddressBreakpointKind kind, const vorn::TProcAddr& address,
                       uint32_t length, vorn::TAccessType access, TProcess* process);

    void DoAddToProcess(TProcess& process) override;
    void Changed(bool keyChanged) override;
    bool IsModuleLoadBreakpoint() const override { return FKind == TAddressBreakpointKind::ModuleLoad; }
    /// Through OnEditAddressBreakpoint, or OnEditDataBreakpoint for a data breakpoint.
    void Edit(bool allowKeyChanges) override;
    /// The breakpoint list's view of it (IOTAGenericBreakpoint), made when asked for.
    bool QueryDelegates(TInterfaceQuery& query) override;
    /// A data breakpoint given by an expression takes the expression's address again when it is enabled.
    void SetEnabled(bool enabled) override;

    TOTAAddress Address() override;
    TOTAAccessType GetAccessType() override;
    std::string GetFileName() override;

    TAddressBreakpointKind Kind() const { return FKind; }
    /// A code breakpoint kept by its line, its offset into the line's code and the line's size, so that it is placed
    /// again in each program whose module has that line of that size.
    bool IsLineBased() const { return FKind == TAddressBreakpointKind::User && !FFileName.empty(); }
    void SetLine(std::string_view fileName, int line, uint32_t lineSize, uint32_t lineOffset, std::string moduleName);
    uint32_t GetLineSize() const { return FLineSize; }
    uint32_t GetLineOffset() const { return FLineOffset; }
    /// The module that a line-based breakpoint belongs to.
    const std::string& GetModuleName() const { return FModName; }
    /// Places a line-based breakpoint at the line in the link unit, when its code there is as it was.
    void LinkUnitCreated(TLinkUnit& unit);
    void LinkUnitDeleted(TLinkUnit& unit);
    /// Its own address, or one where its line put it in a process.
    bool HasAddress(const vorn::TProcAddr& address) const;
    /// Its address in the current process: its own, or where its line put it.
    vorn::TProcAddr AddressInProcess(TProcess& process);
    const vorn::TProcAddr& ProcAddress() const { return FAddress; }
    uint32_t Length() const { return FLength; }
    /// Watches this many bytes from now on: placed again where it is placed.
    void SetLength(uint32_t length);
    vorn::TAccessType Access() const { return FAccess; }
    bool IsDataBreakpoint() const { return FAccess != vorn::TAccessType::Execute; }
    /// Neither a source breakpoint's location nor a module-load breakpoint: one of the user's own.
    bool IsUnique() const { return FKind == TAddressBreakpointKind::User; }
    const std::string& GetDataExpr() const { return FDataExpr; }
    void SetDataExpr(std::string expression) { FDataExpr = std::move(expression); }
    /// Its address as text; for one kept by its line, where the line put it first.
    std::string GetAddressString() const;
    /// For a module-load breakpoint.
    std::string FModuleName;
    /// For a source location: the kernel breakpoint that resolved to it.
    TWeak<TVornSrcBreakpoint> FLocationOf;

protected:
    void AfterConstruction() override { SetProcessBkpts(); }

private:
    friend class TBkptAddressList;
    TAddressBreakpointKind FKind;
    vorn::TProcAddr FAddress;
    uint32_t FLength;
    vorn::TAccessType FAccess;
    /// The expression whose address a data breakpoint watches; empty for one given by its address.
    std::string FDataExpr;
    /// Enabled, a data breakpoint waits for its expression's address, and goes on once it has come.
    bool FReadingAddress = false;
    uint32_t FLineSize = 0, FLineOffset = 0;
    std::string FModName;
    /// Its place in its list's items, and for a source location the kernel breakpoint it is filed under there.
    size_t FSlot = 0;
    const TVornBreakpoint* FFiledUnder = nullptr;
};

/// The windows of a code breakpoint at an address, which the CPU view offers through
/// `Service<IAddressBreakpointWindows>()`. Without the service, Edit and View do nothing.
struct IAddressBreakpointWindows : virtual IInterface {
    /// The properties dialog of a code breakpoint at an address.
    virtual void EditAddressBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges) = 0;
    /// Shows where an address breakpoint stands: a code breakpoint in the disassembly, a data breakpoint in the
    /// memory dump; behind `form` where one is given.
    virtual void ViewAddressBreakpoint(TAddressBreakpoint& breakpoint, QWidget* form) = 0;
};

/// The properties dialog of a data breakpoint, which the CPU view offers through
/// `Service<IDataBreakpointDialog>()`. Without the service, Edit does nothing.
struct IDataBreakpointDialog : virtual IInterface {
    virtual void EditDataBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges) = 0;
};

/// The debugger's address breakpoints and the resolved addresses of its source breakpoints. The locations are filed by
/// their kernel breakpoint, and a breakpoint taken out leaves its place empty until the items are next looked through,
/// so that a program's end with a great many breakpoints costs each the same.
class TBkptAddressList {
public:
    explicit TBkptAddressList(IProcessDebugger& debugger) : FOwningDebugger(&debugger) {}
    ~TBkptAddressList() { Clear(); }

    const std::vector<Ref<TAddressBreakpoint>>& Items() const {
        Compact();
        return FItems;
    }
    TAddressBreakpoint& Add(TAddressBreakpointKind kind, const vorn::TProcAddr& address, uint32_t length,
                            vorn::TAccessType access, TProcess* process = nullptr);
    /// One of the user's address or data breakpoints; one already at the address is used again. A code address where
    /// a source line starts toggles the source breakpoint there instead, and none is answered.
    TAddressBreakpoint* AddUser(const vorn::TProcAddr& address, uint32_t length, vorn::TAccessType access,
                                TProcess* process = nullptr, bool disabled = false);
    /// A code breakpoint kept by its line, placed wherever a module of that name has the line at that size.
    TAddressBreakpoint& AddLine(std::string_view fileName, int line, uint32_t lineSize, uint32_t lineOffset,
                                std::string moduleName);
    /// A data breakpoint on what the expression names in the current thread, made once the kernel has answered, which
    /// is not waited for: `then` hears it, or none where the expression names no address now (which is shown), the
    /// user declined to watch where it lies, or nobody is left to ask. It takes the place of one on the same
    /// expression. Throws at once when the length is 0.
    void AddDataWatch(std::string expression, uint32_t length, vorn::TAccessType access,
                      std::function<void(TAddressBreakpoint*)> then);
    /// The address that a data breakpoint's expression names now, without waiting: `then` hears it once the kernel has
    /// answered, or none when the expression names none now, which is shown, or there is nobody left to ask.
    void ReadDataWatchAddress(std::string expression, std::function<void(std::optional<vorn::TProcAddr>)> then);
    /// How many bytes the expression's value takes, without waiting: `then` hears it once the kernel has answered,
    /// or none where it cannot tell, which is shown.
    void ReadDataWatchSize(std::string expression, std::function<void(std::optional<uint32_t>)> then);
    int FindDataWatch(std::string_view expression) const;
    void RemoveDataWatch(std::string_view expression);
    /// The user's breakpoints, in order: neither source locations nor module-load breakpoints.
    std::vector<TAddressBreakpoint*> UniqueBreakpoints() const;
    void Remove(TAddressBreakpoint& breakpoint);
    void Clear();
    /// The first user, module-load or temporary breakpoint at the address; locations only when asked for.
    TAddressBreakpoint* Find(const vorn::TProcAddr& address, bool withLocations = false) const;
    TAddressBreakpoint* FindModuleLoad(std::string_view moduleName) const;
    void AddLocation(TVornSrcBreakpoint& source, const vorn::TProcAddr& address);
    /// Takes out the locations of the kernel breakpoint.
    void RemoveLocations(const TVornSrcBreakpoint& source);
    void SourceBreakpointDisabled(TBreakpoint& breakpoint);
    void ProcessCreated(TProcess& process);
    void ProcessDestroyed(TProcess& process);
    /// Run to an address of the current process: dropped at the next stop. Where a source line starts, it is a
    /// temporary source breakpoint of the process, which the stop logic knows as such.
    void SetTempBreakpoint(const vorn::TProcAddr& address);
    TAddressBreakpoint* GetTempBreakpoint() const { return FTemporary.Get(); }
    void FreeTemporary();

    /// The set of data breakpoints changed, or one of them was switched off.
    TEvent<> EvDataWatchesChanged;

private:
    void Append(const Ref<TAddressBreakpoint>& breakpoint);
    /// Closes the places that breakpoints taken out left empty.
    void Compact() const;
    /// Places a data breakpoint once its address is known and the current thread's registers read at once, asking
    /// first where it lies on the stack or is misaligned.
    void PlaceDataWatch(const std::string& expression, const vorn::TProcAddr& address, uint32_t length,
                        vorn::TAccessType access, const std::function<void(TAddressBreakpoint*)>& then);

    TWeak<IProcessDebugger> FOwningDebugger;
    /// With empty places where breakpoints were taken out, FEmpty of them, which Compact closes.
    mutable std::vector<Ref<TAddressBreakpoint>> FItems;
    mutable size_t FEmpty = 0;
    std::unordered_map<const TVornBreakpoint*, std::vector<TAddressBreakpoint*>> FLocations;
    TWeak<TAddressBreakpoint> FTemporary;
};

/// A breakpoint in one process: it holds the kernel's breakpoint and decides, on a hit, whether the process stops.
class TVornBreakpoint : public virtual vorn::IBkPtClient {
public:
    TVornBreakpoint(TProcess& process, TBaseBreakpoint& breakpoint);

    virtual void CreateBreakpoint() = 0;
    virtual void LogBreakpointMessages() = 0;
    virtual void ReleaseCallback();

    TBkptAction WhenOccurs(const vorn::TProcAddr& addr, const Ref<vorn::IVornThread>& thread) override;
    void OnVerified(bool enabled, bool failed) override;

    bool Trigger();
    /// Counts the hit towards the pass count and, once reached, performs the actions. Answers whether to stop.
    bool CountAndAct();
    bool CorrectThread();
    bool EvaluateCondition();
    bool GetValid();
    bool GetVerified();
    /// Posted to the kernel, which has not answered yet.
    bool GetPlacing();
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    void ShowBreakError();
    int FCurCount = 0;
    TProcess* Process() const { return FProcess.Get(); }
    TBaseBreakpoint* Breakpoint() const { return FBreakpoint.Get(); }

protected:
    void AfterConstruction() override;
    std::string PassText();
    /// What the kernel's answer on placing tells the breakpoint and those who watch it, without a word to the user.
    void NoteVerification(bool enabled, bool failed);

    Ref<vorn::IVornBkPt> FVornBkpt;
    TWeak<TBaseBreakpoint> FBreakpoint;
    TWeak<TProcess> FProcess;
    bool FEnabled = false;
    bool FError = false;
    std::string FErrorString;

private:
    bool EvalAction();
    /// Whether the frames that this hit logs, if it reaches the pass count, read without waiting; if not, they are
    /// asked for and CountActAndTell decides once they have come.
    bool FramesToLogReady();
    /// CountAndAct for a hit whose stop was decided later, and the decision posted.
    void CountActAndTell();
    /// Logs the call stack once it has been read, which is never waited for.
    void LogStackFrames(int framesToLog);
    void WriteStackFrames(TThread& thread, int framesToLog);
    void EnableGroup(std::string_view group, bool enable);
    void EvalConditionComplete(const vorn::TErrInfo& info, uint16_t callNum);
    void EvalActionComplete(const vorn::TErrInfo& info);
    int32_t FEvalEventNum = -1;
    TEventBase::THandlerId FActionHandler = 0;
};

class TVornSrcBreakpoint : public TVornBreakpoint, public vorn::ISrcBkPtClient {
public:
    TVornSrcBreakpoint(TProcess& process, TBreakpoint& breakpoint) : TVornBreakpoint(process, breakpoint) {}

    void CreateBreakpoint() override;
    void LogBreakpointMessages() override;
    void ReleaseCallback() override;
    void OnVerified(bool enabled, bool failed) override;
    std::string GetFn() override;
    uint32_t GetLn() override;
    const std::vector<vorn::TProcAddr>& Addresses() const { return FAddresses; }

private:
    void SetLocationBPs();
    Ref<vorn::IVornSrcBkPt> FVornSrcBkpt;
    std::vector<vorn::TProcAddr> FAddresses;
};

class TVornAddrBreakpoint : public TVornBreakpoint {
public:
    TVornAddrBreakpoint(TProcess& process, TAddressBreakpoint& breakpoint) : TVornBreakpoint(process, breakpoint) {}
    /// At an address of its own, found in the link unit's line table for a breakpoint kept by its line.
    TVornAddrBreakpoint(TProcess& process, TAddressBreakpoint& breakpoint, const vorn::TProcAddr& address,
                        TLinkUnit& unit);

    void CreateBreakpoint() override;
    void LogBreakpointMessages() override;
    /// The address in the program: its own, else the breakpoint's.
    vorn::TProcAddr Address() const;
    TLinkUnit* LinkUnit() const { return FLinkUnit.Get(); }

private:
    vorn::TProcAddr FAddress;
    TWeak<TLinkUnit> FLinkUnit;
};

}  // namespace drossel
