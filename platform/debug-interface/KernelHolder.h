#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/Threads.h"
#include "debug-interface/Kernel.h"

namespace vorn {

enum class TKernelLoadUnload { Load, Unload };

/// What the kernel holder needs of the debugger engine that owns it.
struct IKernelHost : virtual IInterface {
    /// The class id as the settings name it ("Debugging", "Vorn ClassId"); empty for the default.
    virtual std::string KernelClassSetting() = 0;
    /// The evaluator kind of the current personality, else of the first personality that names one.
    virtual std::optional<uint32_t> PersonalityEvaluatorType() = 0;
    /// Whether children of a debugged program are debugged too.
    virtual bool DebugSpawnedProcesses() = 0;
    /// A debugged program started one that the kernel now debugs: the engine's callbacks for it, or none.
    virtual Ref<IProcClient> ProcessSpawned(const Ref<IVornProc>& proc) = 0;
    virtual void ProcessObjectDeleted(const Ref<IVornProc>& proc) = 0;
    /// Posts the call of ProcessEvents to the main thread. Called on any thread.
    virtual void PostProcessEvents() = 0;
    /// Shows the kernel's fatal error and posts the re-creation of the session. Called on the main thread.
    virtual void ReportFatalError(const std::string& message, uint64_t threadId) = 0;
    /// How long, in milliseconds, a routine of the program that an expression calls may run before it is stopped, as
    /// the settings say ("Debugging", "Call Timeout"); 0 for the kernel's default.
    virtual int64_t CallTimeoutSetting() { return 0; }
    /// Prepares the connection of a remote profile; false when there is no such profile.
    virtual bool PrepareRemoteProfile(const std::string&) { return false; }
};

/// How many commands and stops the main thread has waited for, over every gdb, and how often it served the kernel
/// until a notice came (ServeUntil): for checking that a path waits for none. One count for the process, kept in this
/// library, which the kernel's library counts in too.
uint64_t MainThreadWaits();
void CountMainThreadWait();

/// The one kernel session of the IDE, made on first use from the class that the settings name, and the callbacks
/// of that session. After a fatal kernel error (SessionAborted) it answers nothing more until it is made again.
class TDebugKernel : public ISessionClient {
public:
    explicit TDebugKernel(Ref<IKernelHost> host);
    ~TDebugKernel() override;

    /// Ends the session and forgets it, and the preloaded one.
    void Release();

    /// Throws EVornError "Debugger Kernel %s is missing or could not be loaded".
    Ref<IVornSession> GetVornSession();
    bool HasSession() const { return static_cast<bool>(FVornSession); }

    void ProcessEvents();
    /// For a plug-in's synchronous call alone, whose caller needs the answer on return: delivers what the kernel
    /// queues, on this thread, until done answers true or the time is up. Between deliveries it waits for the
    /// kernel's own notice from its thread, and serves neither the windows nor posted calls. False when the time ran
    /// out.
    bool ServeUntil(const std::function<bool()>& done, TMilliseconds timeout);
    THostId ConnectToHost(const std::string& hostName, const std::string& second);
    std::string GetHostName(THostId host);
    Ref<IVornProc> GetVornProc(uint32_t id);
    /// The kernel's last error as a text for the user, and its system error number; false when it says nothing.
    bool GetOsError(std::string& text, int& code);

    /// Starts a program; throws EVornError with the user's texts for the kernel's refusals. When the kernel finishes
    /// the start later, deferred gets the number of the call whose completion tells how it went (else 0).
    uint32_t CreateProcess(Ref<IProcClient> client, THostId host, const TProcessStart& start,
                           uint16_t* deferred = nullptr);
    /// Throws what CreateProcess throws for a result of the kernel's, also one that completes a deferred start.
    void CheckCreateProcess(TResult result, const TProcessStart& start);
    /// Attaches to a running program; deferred as for CreateProcess.
    uint32_t AttachProcess(Ref<IProcClient> client, THostId host, uint32_t osProcessId, uint32_t debugAs,
                           uint16_t* deferred = nullptr);
    /// The kernel's answer, unchecked.
    TResult Evaluate(std::string_view expr, std::string& result, bool& canModify, TSideEffects sideEffects,
                     std::string_view formats, TProcAddr& resultAddr, uint32_t& resultSize, int32_t& returnCode);

    void SetOption(const TOption& option);
    void SetDefaultEvaluatorType(uint32_t type, bool force);
    uint32_t DefaultEvaluatorType() const { return FDefaultEvaluatorType; }
    void SetMonitorSpawnedProcs(bool on);
    bool CanNativeDetach() const { return FCanNativeDetach; }
    /// The running programs of a host whose kind is among types, each with its system process id.
    std::vector<TOsProcInfo> GetRunningProcessList(const std::string& hostName, const std::string& remoteProfile,
                                                   bool debugPrivilege, const std::vector<TProcessType>& types);
    /// Call when the active project changes: the new personality may evaluate otherwise.
    void ActiveProjectChanged();

    /// Completions of deferred calls; the handler added last hears first.
    TEvent<TErrInfo&> EvApiComplete;
    /// True while some call waits for its completion.
    bool EventPending() const { return EvApiComplete.HasHandlers(); }
    /// The runs and steps that gdb refused after they had been taken; nobody waits for these.
    TEvent<TErrInfo&> EvRunRefused;
    TEvent<TKernelLoadUnload> EvKernelLoaded;

    /// When FORCE_VORN_LOAD is set, makes a session of the default class now, for the first GetVornSession.
    static void PreloadIfForced();
    static void DropPreloaded();

    // The session's callbacks.
    void ApiComplete(TErrInfo& info) override;
    Ref<IProcClient> ProcSpawn(const Ref<IVornProc>& proc) override;
    void ProcObjectDeleted(const Ref<IVornProc>& proc) override;
    void HostDisconnected(THostId) override {}
    void EventsPending() override;
    uint32_t MsgBox(std::string_view caption, std::string_view text, std::string_view detail, uint32_t flags) override;

    /// Evaluator kinds above this are not yet known.
    static constexpr uint32_t UnknownEvaluator = 255;

private:
    TResult StartProcess(uint32_t& id, Ref<IProcClient> client, THostId host, TProcessStart start);

    Ref<IKernelHost> FHost;
    Ref<IVornSession> FVornSession;
    /// Set by the kernel's notice that something waits for ProcessEvents.
    TSignal FPending;
    bool FDebugPrivilege = false;
    uint32_t FDefaultEvaluatorType = UnknownEvaluator;
    bool FCanNativeDetach = false;
};

}  // namespace vorn
