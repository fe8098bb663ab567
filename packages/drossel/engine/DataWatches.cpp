/*
 * Finds the address and size behind an expression and places a breakpoint there that remembers the
 * expression. AddDataWatch reads the address, waits for the thread's registers if need be and
 * hands over to PlaceDataWatch, which asks the user about doubtful locations and replaces the
 * expression's earlier watch. ReadDataWatchSize is a reading of its own; AddDataWatch takes the
 * length from its caller. Since answers may come after the debugger or thread is gone, the
 * callbacks hold them weakly and look them up again before use.
 */
#include "base/Errors.h"
#include "base/Format.h"
#include "drossel/engine/AsideEvaluation.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "plugin-api/Exceptions.h"
#include "ui/Dialogs.h"

// Data breakpoints on what an expression names: its address and size are evaluated in the current thread without
// waiting, and the breakpoint is placed once they have come.
namespace drossel {
namespace {

constexpr int StackDataBreakpointHelpContext = 5021, MisalignedDataBreakpointHelpContext = 5022;

/// An address as the kernel writes one: "$431DB0", or "0x431db0 <COUNTER>" where it points at a symbol.
std::optional<vorn::TProcAddr> ReadAddress(std::string_view text) {
    // Without a space find gives npos and the whole text is kept; "0x431db0 <COUNTER>" is cut to
    // "0x431db0" and then becomes "$431db0".
    std::string number(text.substr(0, text.find(' ')));
    if (number.starts_with("0x"))
        number = "$" + number.substr(2);
    try {
        const vorn::TProcAddr address = vorn::StringToAddr(number);
        // Text that converts but is no actual address counts as unreadable, just as text that does
        // not convert.
        return vorn::IsActualAddr(address) ? std::optional(address) : std::nullopt;
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

/// The address of a value, from its evaluation.
std::optional<vorn::TProcAddr> AddressOf(const vorn::TEvalResultInfo& info) {
    // The address that the evaluation carries comes first; the result's text is read only when
    // there is none.
    return vorn::IsActualAddr(info.Address) ? std::optional(info.Address) : ReadAddress(info.Result);
}

/// Evaluates aside once the evaluations under way have ended: `then` hears the result, and whether it is one.
void EvaluateLater(TThread& thread, std::string text, std::function<void(const vorn::TEvalResultInfo&, bool)> then) {
    EvaluateAside(
        thread, std::move(text),
        [then = std::move(then)](vorn::TResult result, const vorn::TEvalResultInfo& info) {
            // Both must hold: the evaluation itself went through, and the evaluator returned no
            // error code.
            then(info, vorn::IsOk(result) && info.ReturnCode == 0);
        },
        {}, TAsideTurn::AfterEvaluations);
}

/// The thread that reads a data watch: the current one of the debugger's current process.
TThread* ReadingThread(IProcessDebugger* debugger) {
    TProcess* process = debugger ? debugger->CurrentProcess() : nullptr;
    return process ? process->CurrentThread() : nullptr;
}

/// What a data watch's reading does when it cannot read: tells the user, if the debugger is still there, and answers
/// nothing.
template <typename T>
std::function<void()> ReadFailure(IProcessDebugger* debugger, std::string message,
                                  std::function<void(std::optional<T>)> then) {
    // The debugger is held weakly because the failure may come after it has gone. The message is
    // then dropped, but the caller still hears nullopt and is not left waiting.
    return [owner = TWeak<IProcessDebugger>(debugger), message = std::move(message), then = std::move(then)] {
        if (IProcessDebugger* debugger = owner.Get())
            debugger->ReportError(message);
        then(std::nullopt);
    };
}

}  // namespace

void TBkptAddressList::ReadDataWatchAddress(std::string expression,
                                            std::function<void(std::optional<vorn::TProcAddr>)> then) {
    TThread* thread = ReadingThread(FOwningDebugger.Get());
    const auto unable = ReadFailure(FOwningDebugger.Get(), Format("Unable to get address of '%s'", expression), then);
    if (!thread)
        return unable();
    // Two attempts: the expression as it stands, which may carry or spell out an address, and only
    // if that yields none, its address taken explicitly. An expression that fails to evaluate ends
    // at the first attempt.
    EvaluateLater(
        *thread, expression,
        [self = TWeak<TThread>(thread), expression, then, unable](const vorn::TEvalResultInfo& info, bool ok) {
            if (!ok)
                return unable();
            if (const auto address = AddressOf(info))
                return then(address);
            // The thread may have ended while the first evaluation ran; the caller then hears
            // nullopt, without a message to the user.
            TThread* thread = self.Get();
            if (!thread)
                return then(std::nullopt);
            // The parentheses make the operator apply to the whole expression: "a + b" is asked as
            // "@(a + b)".
            EvaluateLater(*thread, Format("@(%s)", expression),
                          [then, unable](const vorn::TEvalResultInfo& info, bool ok) {
                              const auto address = ok ? AddressOf(info) : std::nullopt;
                              if (!address)
                                  return unable();
                              then(address);
                          });
        });
}

void TBkptAddressList::ReadDataWatchSize(std::string expression, std::function<void(std::optional<uint32_t>)> then) {
    TThread* thread = ReadingThread(FOwningDebugger.Get());
    const auto unable = ReadFailure(FOwningDebugger.Get(), Format("Unable to determine size of '%s'", expression), then);
    if (!thread)
        return unable();
    EvaluateLater(*thread, Format("SizeOf(%s)", expression),
                  [then, unable](const vorn::TEvalResultInfo& info, bool ok) {
                      // A failed evaluation and a text that is no number both become 0, so one
                      // range test rejects them together with sizes that would not fit the 32-bit
                      // result.
                      const int64_t size = ok ? TryStrToInt64(Trim(info.Result)).value_or(0) : 0;
                      if (size <= 0 || size > UINT32_MAX)
                          return unable();
                      then(static_cast<uint32_t>(size));
                  });
}

void TBkptAddressList::AddDataWatch(std::string expression, uint32_t length, vorn::TAccessType access,
                                    std::function<void(TAddressBreakpoint*)> then) {
    // Thrown at once, before anything is read, so the callback is not called in this case.
    if (length == 0)
        throw ENonAIRException(Format("Unable to determine size of '%s'", expression));
    ReadDataWatchAddress(expression, [self = TWeak<IProcessDebugger>(FOwningDebugger.Get()), expression, length, access,
                                      then](std::optional<vorn::TProcAddr> address) {
        IProcessDebugger* debugger = self.Get();
        if (!address || !debugger)
            return then(nullptr);
        // Whether the address lies on the stack needs the stack pointer: the registers are read without waiting.
        TThread* waiting = debugger->CurrentThread();
        // When the registers are not there yet, the callback places the watch later and this path
        // ends here; going on as well would place it twice. The callback looks the debugger up
        // again, since it may have gone by then.
        if (waiting && !waiting->ContextReady([self, expression, length, access, then, address] {
                if (IProcessDebugger* debugger = self.Get())
                    debugger->BkptAddressList().PlaceDataWatch(expression, *address, length, access, then);
                else
                    then(nullptr);
            }))
            return;
        debugger->BkptAddressList().PlaceDataWatch(expression, *address, length, access, then);
    });
}

void TBkptAddressList::PlaceDataWatch(const std::string& expression, const vorn::TProcAddr& address, uint32_t length,
                                      vorn::TAccessType access, const std::function<void(TAddressBreakpoint*)>& then) {
    IProcessDebugger* debugger = FOwningDebugger.Get();
    if (!debugger)
        return then(nullptr);
    const uint64_t at = vorn::GetFlatAddr(address);
    TThread* thread = debugger->CurrentThread();
    // Without a current thread both bounds are 0, and a zero base skips the stack question below.
    const uint64_t base = thread ? thread->GetStackInfo(TStackInfo::StackBase) : 0;
    const uint64_t limit = thread ? thread->GetStackInfo(TStackInfo::StackLimit) : 0;
    const TButtons ask{TModalResult::Yes, TModalResult::No, TModalResult::Help};
    // The limit is the low end and belongs to the range, the base does not: with limit $12F000 and
    // base $130000, $12FFFC asks and $130000 does not. Any answer but Yes gives up, Help included.
    if (base != 0 && limit <= at && at < base &&
        MessageDlg("Setting a Data Breakpoint on a stack location may cause your program or system to become "
                   "unstable. Set breakpoint anyway?",
                   TMsgDlgType::Confirmation, ask, StackDataBreakpointHelpContext) != TModalResult::Yes)
        return then(nullptr);
    // At $431DB2 a length of 4 leaves a remainder of 2 and asks, while a length of 2 leaves none.
    // A single byte cannot be misaligned.
    if ((length == 2 || length == 4) && at % length != 0 &&
        MessageDlg(Format("Setting a Data Breakpoint which is misaligned with respect to its %d byte length may "
                          "not work correctly.  Set breakpoint anyway?",
                          length),
                   TMsgDlgType::Confirmation, ask, MisalignedDataBreakpointHelpContext) != TModalResult::Yes)
        return then(nullptr);
    // Comes after both questions, so that a refusal leaves the expression's earlier watch in
    // place.
    RemoveDataWatch(expression);
    TAddressBreakpoint* breakpoint = AddUser(address, length, access);
    if (breakpoint) {
        // Set before Changed, so that whatever reacts to the change already finds the expression.
        // If no breakpoint came of it, the caller hears null.
        breakpoint->FDataExpr = expression;
        breakpoint->Changed(false);
    }
    then(breakpoint);
}

}  // namespace drossel
