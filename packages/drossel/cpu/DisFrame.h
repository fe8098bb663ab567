#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Object.h"
#include "controls/cpu/CpuPaneFrame.h"
#include "controls/cpu/DisassemblerView.h"
#include "debug-interface/ProcAddr.h"

class QMenu;

inline namespace kiriv {
class TAddressStatus;
}
inline namespace tessel {
class TMenu;
}

namespace drossel {

class TBaseBreakpoint;
class TDebugger;
class TProcess;
class TThread;

/// Whether the disassembly shows each instruction's bytes. The order is stored in desktop files.
enum class TDisassemblyShowOpcode { Always, Never, Auto };

/// Where the branch of an instruction goes: to a lower or equal address, a higher one, or where it cannot be told.
enum class TBranchMark { None, Backward, Forward, Unknown };

/// The disassembly pane of the CPU view: the instructions of the debugged process with their source lines and labels,
/// an address status line above them, marks in the gutter for the execution point, breakpoints and the branch
/// taken there, and a local menu to move about, run, set breakpoints and move the execution point.
///
/// Addresses are flat for the control and kernel addresses for the debugger; nothing that the process cannot give
/// raises into the control: such lines show "----", "????" or an error text and are decoded again at the next update.
class TDisViewFrame : public TBaseCPUViewFrame, public IDisassemblySource {
public:
    explicit TDisViewFrame(ICpuDebugger* debugger = nullptr, QWidget* parent = nullptr);
    ~TDisViewFrame() override;

    TDisassemblerView& DisassemblerView1() const { return *FView; }
    TAddressStatus& AddressStatus() const { return *FStatus; }
    TMenu& CPUPaneMenu() const { return *FMenu; }

    /// The engine's debugger that the pane shows, or none.
    TDebugger* Engine() const;

    // Positioning

    /// The execution point of the current thread; 0 without one.
    TCpuAddress CurrentAddress();
    /// Selects the execution point and makes it the top line; address 0 without a process.
    void ShowAtEIP();
    void SetDisassemblyViewAddress(TCpuAddress address);
    TCpuAddress GetDisassemblyViewAddress() const { return FView->SelectedAddress(); }
    void SetDisassemblyViewProcAddress(const vorn::TProcAddr& addr);
    vorn::TProcAddr GetDisassemblyViewProcAddress() const { return LProcAddr(GetDisassemblyViewAddress()); }
    bool IsCurrentAddress(TCpuAddress address);
    /// The kernel's address for an address of the pane.
    vorn::TProcAddr LProcAddr(TCpuAddress address) const;

    // Display

    bool ShowAddress() const { return FShowAddress; }
    void SetShowAddress(bool on);
    TDisassemblyShowOpcode ShowOpcodes() const { return FShowOpcodes; }
    void SetShowOpcodes(TDisassemblyShowOpcode show);
    bool InternalShowMSIL() const { return FInternalShowMSIL; }
    void SetInternalShowMSIL(bool on);

    // Breakpoints and running

    /// The breakpoint shown at an address: a source breakpoint on the first instruction of its line, else an
    /// address breakpoint.
    TBaseBreakpoint* FindBreakpoint(const vorn::TProcAddr& addr);
    /// Adds or removes the breakpoint at the selected instruction; with `ctrl` a new one is disabled and an existing
    /// one is enabled or disabled instead.
    void ToggleBreakpoint(bool ctrl);
    /// Runs the process to the selected instruction.
    void RunToCursor();
    /// Selects the code address stored at `address`, remembering where the selection was.
    void FollowCode(TCpuAddress address);
    bool CanFollowCode() const { return Paused(); }
    void UpdateAddressStatus();
    /// The mark at the end of the execution point's line, when the instruction there branches.
    TBranchMark BranchMarkAt(TCpuAddress address);

    // The local menu's commands, by the names of their items

    void GotoAddress();
    void GotoCurrentEIP();
    void Follow();
    void Caller();
    void Previous();
    void SearchBytes();
    void ViewSource();
    void ToggleMixedSource();
    void ToggleMixedIL();
    void NewEIP();

    // What the disassembly control asks

    std::string Disassemble(TCpuAddress& address) override;
    TCpuAddress NextAddress(TCpuAddress address) override;
    TCpuAddress PrevAddress(TCpuAddress address) override;
    std::optional<std::string> Label(TCpuAddress address) override;
    std::optional<TCPUSourceLine> FindSourceLine(TCpuAddress address) override;
    std::string FileName(const TCPUSourcePos& pos) override;
    std::optional<std::string> SourceText(const TCPUSourcePos& pos) override;
    std::vector<std::string> AdditionalLines(TCpuAddress address, TCpuAddress previous) override;
    bool IsBreakpoint(TCpuAddress address) override;
    /// The size of the code of a source line from its first address; nothing when it has no code.
    std::optional<std::pair<TCpuAddress, TCpuAddress>> FindLineCode(const TCPUSourcePos& pos);

protected:
    void DoInternalUpdate(bool follow) override;
    bool DoEditAction() override;
    void DoOptionsChanged() override;
    void DoThreadChanged() override;
    void DoProcessChanged() override;
    void DoBreakpointUpdate() override;
    void DoRunDebugUpdate() override;
    void DoMemChangedDebugUpdate(bool flag) override;
    void DoCurrentDebuggerChanged() override;
    void DoSetDisabled(bool disabled) override;
    void DoDebugTerminate() override;

private:
    /// Whether the current thread's place is known without waiting; if not, it is asked for, and the pane is updated
    /// again, following it or not, once it has come.
    bool CurrentAddressReady(bool follow);
    void BuildMenu();
    /// For managed code the pane shows one method at a time: the method of the address.
    void SetCurProcAddr(const vorn::TProcAddr& addr);
    void AddressChanged(TCpuAddress address);
    void PaintGutter(TCpuAddress address, QPainter& painter, QRect rect, bool notInstruction);
    void PaintEndOfLine(TCpuAddress address, QPainter& painter, QRect rect, bool notInstruction);
    void GutterClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    /// Remembers the selection as the previous address and selects `address`.
    void Jump(TCpuAddress address);
    void Repaint();
    /// Whether the kernel has the code at an address read. If not, it is asked for, and the pane lays its lines out
    /// again once it has come.
    bool CodeReady(TCpuAddress address);
    /// The lines drawn while a stopped program was being read aside are drawn again once that is over: the pane
    /// hears of no other change then.
    void RedrawWhenReadAside();

    TAddressStatus* FStatus;
    TDisassemblerView* FView;
    TMenu* FMenu = nullptr;
    bool FInternalShowMSIL = true;
    bool FShowAddress = true;
    TDisassemblyShowOpcode FShowOpcodes = TDisassemblyShowOpcode::Auto;
    std::vector<TCpuAddress> FRepaintList;
    TCpuAddress FLastPaintedEIPAddress = 0;
    uint32_t FCurModID = 0, FCurFuncTok = 0;
    bool FInGutter = false;
    /// The thread whose code the view was last placed for.
    TWeak<TThread> FShownThread;
};

}  // namespace drossel
