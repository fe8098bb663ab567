#pragma once

#include <string_view>

#include "debug-interface/Kernel.h"

namespace vorn {

/// The kernel over gdb lives in a library of its own, with what it reads programs and instructions with (libdw,
/// Zydis), which a start of the IDE does not need: it is loaded when the first session of the default class is made,
/// as a debug session begins or the first thing that needs the kernel is used (the CPU view, attaching, evaluating),
/// and answers through its one exported entry, `DebugKernelLibrary`, which only the kernel classes' default factory
/// calls (`CreateKernelSession`). Everything else of it is reached through the session's interfaces.
class IKernelLibrary {
public:
    /// A new session of the kernel over gdb.
    virtual Ref<IVornSession> NewSession() = 0;

protected:
    ~IKernelLibrary() = default;
};

/// The kernel's library, beside the packages.
inline constexpr std::string_view KernelLibraryFile = "liborvo-debug-kernel.so";

}  // namespace vorn

extern "C" vorn::IKernelLibrary* DebugKernelLibrary();
