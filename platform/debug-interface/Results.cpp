#include "debug-interface/Results.h"

#include <atomic>
#include <mutex>

#include "base/Format.h"

namespace vorn {
namespace {

std::mutex ErrorProcLock;
TErrorProc ErrorProc;
std::atomic<bool> Aborted = false;

}  // namespace

void SetErrorProc(TErrorProc proc) {
    std::lock_guard lock(ErrorProcLock);
    ErrorProc = std::move(proc);
}

bool SessionAborted() {
    return Aborted;
}
void SetSessionAborted(bool aborted) {
    Aborted = aborted;
}

void CheckRetVal(TResult result) {
    if (Aborted || !IsErr(result))
        return;
    TErrorProc proc;
    {
        std::lock_guard lock(ErrorProcLock);
        proc = ErrorProc;
    }
    if (proc) {
        proc(result);
        return;
    }
    throw EVornError(Format("VORN Error(%d)", ErrCode(result)));
}

}  // namespace vorn
