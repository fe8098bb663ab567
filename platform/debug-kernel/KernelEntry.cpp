/*
 * Exports, under an unmangled C name, one shared factory whose NewSession makes a new gdb session
 * on each call.
 */
#include "debug-interface/KernelLibrary.h"
#include "debug-kernel/GdbKernel.h"

namespace vorn::gdb {
namespace {

class TKernelLibrary final : public IKernelLibrary {
public:
    Ref<IVornSession> NewSession() override { return New<TSession>(); }
};

}  // namespace
}  // namespace vorn::gdb

extern "C" vorn::IKernelLibrary* DebugKernelLibrary() {
    // Built on the first call; callers must not delete it.
    static vorn::gdb::TKernelLibrary library;
    return &library;
}
