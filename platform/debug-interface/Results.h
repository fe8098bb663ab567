#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/Errors.h"

/// The debug kernel: runs, stops and inspects programs. The engine talks to it through the interfaces of Kernel.h;
/// every operation answers a kernel result as described here.
namespace vorn {

/// The 32-bit answer of every kernel operation:
///   bits 31-30 = 00            success
///   bits 31-29 = 011           deferred: finished later through ISessionClient::ApiComplete; bits 15-0 number the call
///   bits 31-30 = 11            failure; bits 15-0 are the error number (TKernelError)
/// Any other pattern is neither, and none of the tests below reports it.
using TResult = uint32_t;

inline constexpr TResult Ok = 0;

/// The error numbers that the kernel reports, and that the engine turns into texts.
enum class TKernelError : uint16_t {
    CreateProcess = 1,
    TerminateProcess = 2,
    AlreadyRunning = 3,
    MemoryAccess = 4,
    NotInitialized = 5,
    LoadEvaluator = 6,
    ProgramNotFound = 7,
    ScanHeader = 8,
    InvalidRequest = 9,
    AlreadyStopped = 10,
    EvaluateFailed = 11,
    ModifyFailed = 12,
    EvaluateConditionFailed = 13,
    StepToNoSource = 14,
    StepFromNoSource = 15,
    InvalidImageList = 16,
    UnsupportedExecutable = 17,
    RestartAttached = 18,
    InvalidOption = 19,
    NestedEvaluation = 20,
    StepCanceled = 21,
    ConnectRemote = 25,
    NotConnected = 26,
    RemoteDisconnected = 27,
    SpawnLauncher = 32,
    AttachServer = 33,
    /// The process behind the kernel (the debugger program) died or could not be started.
    KernelGone = 40,
    /// The operating system refused an attach: no such process, or no right to trace it.
    AttachRefused = 41,
};

constexpr TResult ErrorResult(uint16_t code) {
    return 0xC0000000u | code;
}
constexpr TResult ErrorResult(TKernelError error) {
    return ErrorResult(static_cast<uint16_t>(error));
}
constexpr TResult DeferredResult(uint16_t apiNum) {
    return 0x60000000u | apiNum;
}

constexpr bool IsOk(TResult result) {
    return (result >> 30) == 0;
}
constexpr bool IsDeferred(TResult result) {
    return (result >> 30) == 1 && (result & 0x20000000u);
}
constexpr bool IsErr(TResult result) {
    return (result >> 30) == 3;
}
/// The error number of a failure, else 0.
constexpr uint16_t ErrCode(TResult result) {
    return IsErr(result) ? result & 0xFFFF : 0;
}
/// The number of a deferred call, else 0.
constexpr uint16_t DeferredApiNum(TResult result) {
    return IsDeferred(result) ? result & 0xFFFF : 0;
}

/// A kernel failure.
struct EVornError : Exception {
    using Exception::Exception;
};
/// Two addresses that cannot be compared: of different forms, or of different managed functions.
struct EProcAddrCompareError : Exception {
    using Exception::Exception;
};
/// An operation on an address of a form that it does not handle.
struct EInvalidProcAddr : Exception {
    using Exception::Exception;
};

/// Turns a failed result into an exception; installed by the debugger, which knows the texts. Without one, the
/// failure becomes "VORN Error(%d)".
using TErrorProc = std::function<void(TResult)>;
void SetErrorProc(TErrorProc proc);

/// Set after the kernel reported a fatal error: no result is reported any more until the session is made again.
bool SessionAborted();
void SetSessionAborted(bool aborted);

/// Does nothing for success, deferral, the unnamed patterns and while the session is aborted; otherwise reports the
/// failure through the error procedure, which raises.
void CheckRetVal(TResult result);

}  // namespace vorn
