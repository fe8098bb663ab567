#pragma once

#include "drossel/cpu/BaseMemoryFrame.h"
#include "debug-interface/ProcAddr.h"

namespace drossel {

/// The memory dump of the CPU view: memory from any address, searched for bytes, and followed through the address
/// stored at the selection.
class TDumpViewFrame : public TBaseCPUViewMemoryFrame {
public:
    /// Where a new dump starts: just above the usual load address of a program.
    static constexpr TCpuAddress InitialTopOffset = 0x410000;

    explicit TDumpViewFrame(ICpuDebugger* debugger = nullptr, QWidget* parent = nullptr);

    /// The "Follow" submenu, which the integrated view extends.
    TMenu& FollowMenu() const { return *FFollow; }

    bool CanFollowData() const { return Paused(); }
    /// Shows the memory that the address stored at `address` points to.
    void FollowData(TCpuAddress address);
    vorn::TProcAddr LProcAddr(TCpuAddress address) const { return vorn::GetNativeProcAddr(address); }

    void DumpSearch();
    void DumpNext();

private:
    TMemoryReaderLater Reader();

    TMenu* FFollow;
};

}  // namespace drossel
