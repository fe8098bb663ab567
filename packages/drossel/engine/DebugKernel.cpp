/*
 * Holds the one kernel holder in a file-wide reference, which is made on request, lent out as a
 * plain pointer and null outside its lifetime.
 */
#include "drossel/engine/DebugKernel.h"

#include "base/Errors.h"

namespace drossel {
namespace {

Ref<vorn::TDebugKernel> Kernel;

}  // namespace

vorn::TDebugKernel* DebuggerKernel() {
    return Kernel.Get();
}

std::string FailureText(vorn::TResult result) {
    try {
        vorn::CheckRetVal(result);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

Ref<vorn::IVornSession> KernelSession() {
    if (!Kernel)
        throw vorn::EVornError("The debugger is not running");
    return Kernel->GetVornSession();
}

void InitVornSession(const std::function<Ref<vorn::IKernelHost>()>& host) {
    if (!Kernel)
        Kernel = New<vorn::TDebugKernel>(host());
}

void DoneVornSession() {
    // The global is emptied before Release, so code that runs during the release finds no kernel.
    if (const auto kernel = std::exchange(Kernel, nullptr))
        kernel->Release();
}

}  // namespace drossel
