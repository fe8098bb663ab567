#pragma once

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

/// The windows, made on first use; the Find routines answer null until then.
TCPUDisassemblyView& DisassemblyWindow();
TCPUDisassemblyView* FindDisassemblyWindow();
TCPURegistersView& RegistersWindow();
TCPURegistersView* FindRegistersWindow();
TCPUStackView& CPUStackWindow();
TCPUStackView* FindCPUStackWindow();
TCPUMemoryView& MemoryDumpWindow(int number);
TCPUMemoryView* FindMemoryDumpWindow(int number);

/// Registers the windows with desktops.
void InitCPUWindows();
void DoneCPUWindows();

}  // namespace drossel
