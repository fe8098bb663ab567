#include "debug-interface/KernelLibrary.h"

#include <mutex>

#include "base/Format.h"
#include "base/Packages.h"

namespace vorn {

IKernelLibrary& KernelLibrary() {
    // Loaded once and never unloaded: sessions may be made again after a fatal error.
    static std::mutex lock;
    static IKernelLibrary* library = nullptr;
    const std::lock_guard guard(lock);
    if (!library) {
        const TLibraryModule& module = LoadPackage(KernelLibraryFile);
        const auto entry = reinterpret_cast<decltype(&::DebugKernelLibrary)>(module.FindSymbol("DebugKernelLibrary"));
        if (!entry)
            throw EPackageError(Format("%s has no entry for the debug kernel", module.FileName()));
        library = entry();
    }
    return *library;
}

}  // namespace vorn
