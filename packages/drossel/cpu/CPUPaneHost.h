#pragma once

#include <array>
#include <initializer_list>

#include "controls/cpu/CpuPaneFrame.h"
#include "plugin-api/DockForm.h"

namespace drossel {

class TDisViewFrame;
class TDumpViewFrame;
class TRegsFlagsViewFrame;
class TStackViewFrame;

/// A dockable window that holds one CPU pane. The pane follows the debugger while the window shows, and the caption
/// says "<disabled>" while the pane has nothing to show.
class TCPUPaneHostForm : public TDockableForm {
public:
    /// Takes the pane.
    TCPUPaneHostForm(std::string_view section, std::string_view caption, TBaseCPUViewFrame* pane);

    TBaseCPUViewFrame& CPUPane() const { return *FCPUPane; }
    void UpdateCaption();

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

protected:
    /// The pane's local menus get the window's docking commands.
    void AddDockCommands(std::initializer_list<TMenu*> menus);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::string FCaption;
    TBaseCPUViewFrame* FCPUPane;
};

/// "Disassembly": the disassembly pane alone.
class TCPUDisassemblyView : public TCPUPaneHostForm {
public:
    TCPUDisassemblyView();
    TDisViewFrame& DisViewFrame() const { return *FDisViewFrame; }

private:
    TDisViewFrame* FDisViewFrame;
};

/// "Registers": the registers and flags of the current thread.
class TCPURegistersView : public TCPUPaneHostForm {
public:
    TCPURegistersView();
    TRegsFlagsViewFrame& RegsFlagsViewFrame() const { return *FRegsFlagsViewFrame; }

private:
    TRegsFlagsViewFrame* FRegsFlagsViewFrame;
};

/// "CPU Stack": the machine stack.
class TCPUStackView : public TCPUPaneHostForm {
public:
    TCPUStackView();
    TStackViewFrame& StackViewFrame() const { return *FStackViewFrame; }

private:
    TStackViewFrame* FStackViewFrame;
};

/// "Memory 1" to "Memory 4": a memory dump each.
class TCPUMemoryView : public TCPUPaneHostForm {
public:
    static constexpr int Count = 4;
    /// From 1.
    explicit TCPUMemoryView(int number);
    int Number() const { return FNumber; }
    TDumpViewFrame& DumpViewFrame() const { return *FDumpViewFrame; }

private:
    int FNumber;
    TDumpViewFrame* FDumpViewFrame;
};

/// The CPU panes' windows, the debug commands' own from their start to their end: each is made on first use and
/// registered with desktops under its field name ("DisassemblyWindow", "MemoryDumpWindow1"); all go with the main
/// window and with this object. The Find routines answer null until a window is made.
class TCPUWindows {
public:
    TCPUWindows();
    ~TCPUWindows();
    TCPUWindows(const TCPUWindows&) = delete;
    TCPUWindows& operator=(const TCPUWindows&) = delete;

    TCPUDisassemblyView& DisassemblyWindow() { return FDisassemblyWindow.Get(); }
    TCPUDisassemblyView* FindDisassemblyWindow() const { return FDisassemblyWindow.Find(); }
    TCPURegistersView& RegistersWindow() { return FRegistersWindow.Get(); }
    TCPURegistersView* FindRegistersWindow() const { return FRegistersWindow.Find(); }
    TCPUStackView& CPUStackWindow() { return FCPUStackWindow.Get(); }
    TCPUStackView* FindCPUStackWindow() const { return FCPUStackWindow.Find(); }
    /// From 1 to TCPUMemoryView::Count.
    TCPUMemoryView& MemoryDumpWindow(int number);
    TCPUMemoryView* FindMemoryDumpWindow(int number) const;

private:
    void Reset();

    TUnitWindow<TCPUDisassemblyView> FDisassemblyWindow;
    TUnitWindow<TCPURegistersView> FRegistersWindow;
    TUnitWindow<TCPUStackView> FCPUStackWindow;
    std::array<TCPUMemoryView*, TCPUMemoryView::Count> FMemoryWindows{};
    TObject FListener;
};

}  // namespace drossel
