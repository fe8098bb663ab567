#include <map>
#include <mutex>

#include "base/Format.h"
#include "base/Packages.h"
#include "debug-interface/Kernel.h"
#include "debug-interface/KernelLibrary.h"

namespace vorn {
namespace {

std::mutex ClassesLock;
std::map<TGuid, TSessionFactory>& Classes() {
    static std::map<TGuid, TSessionFactory> classes;
    return classes;
}

constexpr std::string_view RegisterNames[] = {"RAX", "RBX",    "RCX", "RDX", "RSI", "RDI", "RBP", "RSP",
                                              "R8",  "R9",     "R10", "R11", "R12", "R13", "R14", "R15",
                                              "RIP", "EFLAGS", "CS",  "SS",  "DS",  "ES",  "FS",  "GS"};
static_assert(std::size(RegisterNames) == static_cast<size_t>(TRegister::Count));

/// The kernel's library, loaded at the first call; a load that failed is tried again at the next. Throws
/// EPackageError when it cannot be loaded.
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

}  // namespace

std::string_view RegisterName(TRegister reg) {
    return RegisterNames[static_cast<size_t>(reg)];
}

std::optional<TRegister> FindRegister(std::string_view name) {
    for (size_t i = 0; i < std::size(RegisterNames); ++i)
        if (SameText(RegisterNames[i], name))
            return static_cast<TRegister>(i);
    return std::nullopt;
}

void RegisterKernelClass(const TGuid& classId, TSessionFactory factory) {
    std::lock_guard lock(ClassesLock);
    Classes()[classId] = std::move(factory);
}

void UnregisterKernelClass(const TGuid& classId) {
    std::lock_guard lock(ClassesLock);
    Classes().erase(classId);
}

Ref<IVornSession> CreateKernelSession(const TGuid& classId) {
    TSessionFactory factory;
    {
        std::lock_guard lock(ClassesLock);
        if (auto found = Classes().find(classId); found != Classes().end())
            factory = found->second;
    }
    // The kernel over gdb answers for the default class unless something else was registered for it; its library is
    // loaded here, the first time.
    if (!factory && classId == *TGuid::Parse(DefaultClassId))
        return KernelLibrary().NewSession();
    if (!factory)
        throw EVornError(Format("No debug kernel is registered for class %s", classId.ToString()));
    return factory();
}

TGuid KernelClassId(std::string_view setting) {
    if (const auto id = TGuid::Parse(setting))
        return *id;
    return *TGuid::Parse(DefaultClassId);
}

}  // namespace vorn
