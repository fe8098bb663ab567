#pragma once

#include <sys/types.h>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "Debuggee.h"
#include "base/Text.h"
#include "debug-interface/KernelHolder.h"

// What the tests of the gdb kernel share: helpers that look at the processes of a session, and the fixture that most
// of them use, which runs a program to a stop, evaluates in a call of its stack and attaches to a running program.
namespace vorn {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// The parent of a process, from what the system tells of it.
inline uint32_t ParentOf(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("PPid:"))
            return static_cast<uint32_t>(StrToIntDef(TrimView(line.substr(5)), 0));
    return 0;
}

/// Holds a program's gdb stopped, so that what is asked meanwhile waits behind what gdb has not yet answered;
/// lets it go on at Resume or at the end of the scope.
class THeldGdb {
public:
    explicit THeldGdb(uint32_t program) : Gdb(static_cast<pid_t>(ParentOf(program))) {
        Held = Gdb > 1 && kill(Gdb, SIGSTOP) == 0;
    }
    ~THeldGdb() { Resume(); }
    THeldGdb(const THeldGdb&) = delete;
    THeldGdb& operator=(const THeldGdb&) = delete;
    bool IsHeld() const { return Held; }
    void Resume() {
        if (std::exchange(Held, false))
            kill(Gdb, SIGCONT);
    }

private:
    pid_t Gdb;
    bool Held = false;
};

/// The address at the start of a value, as an address is read where one is typed: "0x47e310 <COUNTER>" gives
/// 0x47e310, "$00007FFFF7FF6000" 0x7FFFF7FF6000.
inline std::optional<uint64_t> ParseNumberText(std::string_view text) {
    try {
        const TProcAddr address = StringToAddr(text.substr(0, text.find(' ')));
        return address.Form == TAddrForm::Flat ? std::optional(GetFlatAddr(address)) : std::nullopt;
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

inline bool IsAlive(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("State:"))
            return line.find("zombie") == std::string::npos;
    return false;
}

class GdbKernel : public Debuggee {
protected:
    /// Where a call of the thread's stack stands, from 1 for the innermost.
    TCodePos PlaceOf(IVornThread& thread, uint32_t call) {
        TProcAddr addr;
        TCodePos place;
        EXPECT_TRUE(IsOk(thread.GetCallPos(call, addr, place))) << LastError();
        return place;
    }
    /// The value of the expression read in the frame of the place, or "error: " and why it has none.
    std::string EvaluateAt(IVornThread& thread, std::string_view expr, const TCodePos& place) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread.Evaluate(expr, {}, TSideEffects::None, place, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    }
    /// Runs the program to a stop in a call: the stop comes with its details, the registers and the call stack read,
    /// and neither it nor asking for them waits for anything.
    void RunToAStopWithItsDetails(IVornProc& proc, IVornThread& thread) {
        const uint64_t waits = MainThreadWaits();
        RunToStop([&] { return proc.Run(); });
        TContext context;
        ASSERT_TRUE(IsOk(thread.GetContext(context)));
        EXPECT_NE(context[TRegister::RSP], 0u);
        EXPECT_GT(thread.GetCallCount(), 1u);
        EXPECT_EQ(MainThreadWaits(), waits);
    }

    /// A watch's call under way in "locked": its process and gdb's, and the completions told before the call.
    struct TCallUnderWay {
        Ref<IVornProc> Proc;
        Ref<IVornThread> Thread;
        uint32_t Pid = 0, Gdb = 0;
        size_t Before = 0;
    };
    /// Runs the program to where another of its threads holds a lock, and asks aside for a call that waits for it.
    void StartACallThatWaits(TCallUnderWay& call) {
        ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = 60000})));
        std::tie(call.Proc, call.Thread) = StartAndRunToLine("locked", 61);
        TProcAddr base;
        call.Proc->GetOsProcessInfo(call.Pid, base);
        call.Gdb = ParentOf(call.Pid);
        ASSERT_NE(call.Gdb, 0u);
        TEvalResultInfo ignored;
        call.Before = Client->Completions.size();
        ASSERT_TRUE(IsDeferred(call.Thread->EvaluateAside("LockedCount()", {}, TSideEffects::Allowed, {}, ignored)))
            << LastError();
    }

    enum class TAfterAttach { Stay, RunOn };

    /// Attaches to the running program and waits for it to stop there; to run on from that stop, if asked.
    void Attach(uint32_t pid, Ref<IVornProc>& proc, TAfterAttach after = TAfterAttach::Stay) {
        uint32_t id = 0;
        ASSERT_TRUE(Started(Session->AttachProcess(id, Client, LocalHost, pid, 0))) << LastError();
        Session->GetProcess(id, proc);
        ASSERT_TRUE(WaitFor([&] { return Client->Stops > 0; }));
        if (after == TAfterAttach::RunOn) {
            ASSERT_TRUE(IsOk(proc->Run()));
            ASSERT_TRUE(WaitFor([&] { return Client->Runs > 0; }));
        }
    }
};

}  // namespace vorn
