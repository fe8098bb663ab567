#pragma once

#include <string_view>

#include "controls/cpu/CpuPaneFrame.h"
#include "controls/cpu/CpuRegisters.h"

namespace vorn {
struct TContext;
}
inline namespace kiriv {
class TRegisterView;
class TFlagsView;
}
inline namespace tessel {
class TMenu;
}

namespace drossel {

class TDebugger;
class TThread;

/// The registers of one thread as the register view shows them.
class TVornCPURegs : public TCPURegs {
public:
    void Update(const vorn::TContext& context);
};

class TVornCPUFlags : public TCPUFlags {
public:
    void Update(const vorn::TContext& context);
};

/// The kernel's register that a row of the register view shows.
uint64_t& ContextRegister(vorn::TContext& context, TRegister reg);

/// The CPU view's pane of the current thread's registers and flags. The user increments, decrements, zeroes or types
/// a register's value and toggles flags; each change is written into the thread at once. Nothing changes while the
/// process runs.
class TRegsFlagsViewFrame : public TBaseCPUViewFrame {
public:
    enum class TChangeRegType { Value, Inc, Dec };

    explicit TRegsFlagsViewFrame(ICpuDebugger* debugger = nullptr, QWidget* parent = nullptr);
    ~TRegsFlagsViewFrame() override;

    TRegisterView& RegisterView() const { return *FRegisterView; }
    TFlagsView& FlagsView() const { return *FFlagsView; }
    TMenu& RegisterPopupMenu() const { return *FRegisterMenu; }
    TMenu& FlagsPopupMenu() const { return *FFlagsMenu; }
    QWidget& Panel5() const { return *FPanel; }

    /// The engine's debugger that the pane shows, or none.
    TDebugger* Engine() const;

    /// Changes the register in the current thread: sets it to `value`, or adds or subtracts 1 within its width. The
    /// pane shows it once the kernel has written it, without waiting meanwhile.
    void InternalChangeRegValue(TRegister reg, TChangeRegType type, uint64_t value = 0);
    /// Asks for the selected register's new value, proposing `initial`.
    void RegisterChangeProcedure(std::string_view initial);
    /// Counts the flag of a row of the flags view up by one within its width.
    void ToggleFlag(size_t row);
    /// The register commands may change something now.
    bool CanChangeRegisters() const;

protected:
    void DoInternalUpdate(bool follow) override;
    void DoThreadChanged() override { DoInternalUpdate(true); }
    void DoCurrentDebuggerChanged() override;
    bool DoEditAction() override;

private:
    TThread* CurrentThread() const;
    /// Shows the registers after a change was written, and tells why it was not where it failed.
    void ContextWritten(const std::string& why);

    QWidget* FPanel;
    TRegisterView* FRegisterView;
    TFlagsView* FFlagsView;
    QWidget* FSplitter4 = nullptr;
    TMenu* FRegisterMenu;
    TMenu* FFlagsMenu;
    TVornCPURegs FVornCPURegs;
    TVornCPUFlags FVornCPUFlags;
};

}  // namespace drossel
