#pragma once

#include "controls/cpu/CpuPaneFrame.h"
#include "drossel/cpu/DisFrame.h"
#include "drossel/engine/Debugger.h"
#include "plugin-api/EditHandler.h"
#include "ui/Forms.h"

class QSplitter;

inline namespace tessel {
class TMenu;
}

namespace drossel {

class TDumpViewFrame;
class TRegsFlagsViewFrame;
class TStackViewFrame;

/// How a CPU view is arranged and what it shows. A size of -1 keeps the view's own.
struct TDisViewLayout {
    int DumpViewHeight = -1;
    int CPUPaneWidth = -1;
    int Panel5Height = -1;
    int FlagsViewWidth = -1;
    bool MixedSource = true;
    bool MixedIL = true;
    bool ShowAddress = true;
    TDisassemblyShowOpcode ShowOpcodes = TDisassemblyShowOpcode::Auto;
    TViewType DumpViewType = TViewType::Bytes;
    TViewType StackViewType = TViewType::QWords;

    bool operator==(const TDisViewLayout&) const = default;
};

/// The whole CPU view in one frame: the disassembly with the memory dump below it on the left, and the registers and
/// flags above the machine stack on the right. The panes follow one another through their "Follow" commands, the
/// keyboard moves the focus between them, and copying copies from the focused one. A managed process shows only the
/// disassembly and the registers.
///
/// The arrangement of the last view that was hidden or closed carries over, once, to the next one shown.
class TDisassemblyView : public TFrame {
public:
    explicit TDisassemblyView(QWidget* parent = nullptr);
    ~TDisassemblyView() override;

    TDisViewFrame& DisViewFrame() const { return *FDisViewFrame; }
    TDumpViewFrame& DumpViewFrame() const { return *FDumpViewFrame; }
    TRegsFlagsViewFrame& RegsFlagsViewFrame() const { return *FRegsFlagsViewFrame; }
    TStackViewFrame& StackViewFrame() const { return *FStackViewFrame; }
    TMenu& MainPopupMenu() const { return *FMainPopupMenu; }

    /// Adapts the panes to the current engine debugger's process.
    void CurrentDebuggerChanged();
    /// The panes follow the debugger while the view is on screen.
    void EditViewShown();
    void EditViewHidden();
    void ShowAtEip();
    void InvalidateDisassemblyView(TCPUPaneType pane);

    /// Copying, by the focused pane; false when the focus is in none of them.
    bool EditAction(TEditAction action);
    TEditState GetEditState();

    void SetLayout(const TDisViewLayout& layout);
    TDisViewLayout GetLayout() const;

    /// The pane whose control has the focus, or had it last.
    TCPUPaneType FocusedPane() const { return FFocusedPane; }
    /// The pane whose control has the focus now, by its help context.
    std::optional<TCPUPaneType> ActivePane() const;
    void FocusPane(TCPUPaneType pane);
    void DownPane();
    void UpPane();
    void LeftPane();
    void RightPane();
    /// Opens the local menu of the focused pane.
    void LocalMenu();
    /// The value of the register selected in the registers pane, when it is one that can hold an address.
    std::optional<TCpuAddress> SelectedRegisterValue() const;

    /// The layout that carries over to the next view, and clears once it is applied.
    static TDisViewLayout& LastLayout();

protected:
    /// The focus that comes to the view goes on to the pane that had it last.
    void focusInEvent(QFocusEvent* event) override;

private:
    void BuildMenus();
    void FocusChanged(QWidget* now);
    QWidget* PaneControl(TCPUPaneType pane) const;
    void Move(const std::optional<TCPUPaneType> (&targets)[5]);

    TDisViewFrame* FDisViewFrame;
    TDumpViewFrame* FDumpViewFrame;
    TRegsFlagsViewFrame* FRegsFlagsViewFrame;
    TStackViewFrame* FStackViewFrame;
    QSplitter* FSplitter1;
    QSplitter* FSplitter2;
    QSplitter* FSplitter3;
    QWidget* FCPUPane;
    TMenu* FMainPopupMenu;
    int FSavePanel5Height = -1;
    bool FManagedLayout = false;
    TCPUPaneType FFocusedPane = TCPUPaneType::DisassemblerPane;
};

}  // namespace drossel
