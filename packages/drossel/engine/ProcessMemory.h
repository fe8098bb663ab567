#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Object.h"
#include "debug-interface/Kernel.h"
#include "plugin-api/DebugManager.h"

namespace drossel {

/// The memory of one process under the debugger: reads and writes as plug-ins make them, which throw on a kernel
/// failure, the CPU view's reads that never throw, and those that do not wait for the kernel. A managed process has
/// no memory to read: nothing is asked of the kernel for it.
class TProcessMemory {
public:
    struct THost {
        /// The process: what the kernel answers after it has gone is dropped.
        TObject* Owner;
        /// The kernel's process; none when it has none.
        std::function<vorn::IVornProc*()> KernelProcess;
        /// The same; throws when the kernel has none.
        std::function<vorn::IVornProc&()> VornProcess;
        /// The process's type; may throw as VornProcess does.
        std::function<vorn::TProcessType()> ProcType;
        /// The process's type as the given kernel process tells it, which never throws.
        std::function<vorn::TProcessType(vorn::IVornProc&)> KnownProcType;
    };

    explicit TProcessMemory(THost host) : FHost(std::move(host)) {}

    /// At most `count` bytes from `address`; throws what the kernel's failure says.
    std::string Read(TOTAAddress address, size_t count);
    /// The bytes from `address` on that can be read, at most `count`; none where the first cannot be read, the
    /// process is managed or gone. Unlike Read this never throws: a pane asks it for every row it shows.
    std::optional<std::string> Readable(TOTAAddress address, size_t count);
    /// Whether Read answers these bytes without waiting for the kernel; if not, they are asked for and `ready` hears
    /// once they are there.
    bool Ready(TOTAAddress address, size_t count, std::function<void()> ready);
    /// As Readable, without waiting: `done` hears the bytes, at once or from the kernel's events; none where the first
    /// cannot be read, the process is managed or its debugger has gone. Nothing of them is kept.
    void ReadLater(TOTAAddress address, size_t count, std::function<void(std::vector<uint8_t>)> done);
    /// Answers how many bytes went in; throws what the kernel's failure says.
    size_t Write(TOTAAddress address, std::string_view bytes);
    /// Writes the bytes without waiting for the kernel: `done` hears, from the kernel's events, how many went in and,
    /// where not all did, why.
    void PostWrite(TOTAAddress address, std::vector<uint8_t> bytes,
                   std::function<void(size_t, const std::string&)> done);
    /// Memory at any address that the kernel knows, for the CPU view; the kernel's answer is not checked.
    vorn::TResult GetBytes(const vorn::TProcAddr& address, uint32_t count, uint8_t* buffer, uint32_t& done);
    vorn::TResult SetBytes(const vorn::TProcAddr& address, uint32_t count, const uint8_t* buffer, uint32_t& done);

private:
    THost FHost;
};

}  // namespace drossel
