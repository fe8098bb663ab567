/*
 * Builds the CPU debugging view out of four pane frames in nested splitters and wires them
 * together: menus carry an address from one pane to another, arrow-style commands move the focus,
 * and copying goes to the pane that has it. Panes are recognised by the help context of the
 * focused widget, which leads to an entry in a movement table, a menu or a copy call. The splitter
 * sizes and display options pass between views through one static layout, written when a view is
 * hidden or destroyed and consumed by the next one shown. A change of debugger hides or shows the
 * dump and stack panes.
 */
#include "drossel/cpu/DisView.h"

#include <QApplication>
#include <QSplitter>
#include <numeric>

#include "controls/cpu/DisassemblerView.h"
#include "controls/cpu/RegisterView.h"
#include "drossel/cpu/CpuDebugger.h"
#include "drossel/cpu/DumpFrame.h"
#include "drossel/cpu/RegsFlagsFrame.h"
#include "drossel/cpu/StackFrame.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "ui/Components.h"
#include "ui/Layout.h"
#include "ui/Menus.h"

namespace drossel {
namespace {

constexpr int DisassemblyHelp = 5590, DumpHelp = 5591, StackHelp = 5592, RegistersHelp = 5593, FlagsHelp = 5594;
// Starting sizes for a view 500 high: the disassembly gets the remaining 414 above the dump, and
// the stack the remaining 269 below the registers.
constexpr int DumpPaneHeight = 86, Panel5Height = 231;
/// The right-hand column has room for a stack row: a 16-digit address and a 16-digit cell, and the gutter.
constexpr int CPUPaneColumns = 36;

// Empty for any other context, so focus on some other control inside the view counts as being in
// no pane.
std::optional<TCPUPaneType> PaneOfHelpContext(int context) {
    switch (context) {
        case DisassemblyHelp: return TCPUPaneType::DisassemblerPane;
        case DumpHelp: return TCPUPaneType::DumpPane;
        case StackHelp: return TCPUPaneType::StackPane;
        case RegistersHelp: return TCPUPaneType::RegisterPane;
        case FlagsHelp: return TCPUPaneType::FlagsPane;
        default: return std::nullopt;
    }
}

using P = TCPUPaneType;
using TTargets = std::optional<TCPUPaneType>[5];
// By the pane that has the focus, in the order of TCPUPaneType: disassembly, registers, flags, dump, stack.
constexpr TTargets DownTargets = {P::DumpPane, P::StackPane, P::StackPane, std::nullopt, std::nullopt};
// Not the exact reverse of the downward table: flags go down to the stack, but the stack goes up
// to the registers, so Down and then Up from the flags ends in the registers.
constexpr TTargets UpTargets = {std::nullopt, std::nullopt, std::nullopt, P::DisassemblerPane, P::RegisterPane};
constexpr TTargets LeftTargets = {std::nullopt, P::DisassemblerPane, P::RegisterPane, std::nullopt, P::DumpPane};
constexpr TTargets RightTargets = {P::RegisterPane, P::FlagsPane, std::nullopt, P::StackPane, std::nullopt};

/// The registers that can hold an address: the general ones, the frame and stack pointers and the instruction pointer.
bool HoldsAddress(TRegister reg) {
    // Relies on the declaration order of TRegister: everything up to Rip and everything from R8 on
    // is accepted, and whatever lies strictly between them is refused. A register added to the
    // enumeration is classed by its position alone.
    const auto index = static_cast<size_t>(reg);
    return index <= static_cast<size_t>(TRegister::Rip) || index >= static_cast<size_t>(TRegister::R8);
}

// Resizes one part of a splitter and, when there are exactly two, takes the difference from the
// other so that the total stays the same. With sizes {414, 86}, index 1 and size 120 the result is
// {380, 120}. When the requested size is not below the total, the other entry is left alone and
// QSplitter fits both to the space by their proportions.
void SetSize(QSplitter* splitter, int index, int size) {
    QList<int> sizes = splitter->sizes();
    if (index >= sizes.size())
        return;
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[index] = size;
    if (sizes.size() == 2 && total > size)
        sizes[1 - index] = total - size;
    splitter->setSizes(sizes);
}

}  // namespace

// One instance shared by all views. A CPUPaneWidth of 0 marks it as holding nothing to carry over,
// unlike -1, which tells SetLayout to skip a single size.
TDisViewLayout& TDisassemblyView::LastLayout() {
    static TDisViewLayout last{.DumpViewHeight = 0, .CPUPaneWidth = 0, .Panel5Height = 0, .FlagsViewWidth = 0};
    return last;
}

TDisassemblyView::TDisassemblyView(QWidget* parent) : TFrame(parent) {
    SetComponentName(this, "DisassemblyView");
    ICpuDebugger* current = CurrentCpuDebugger();
    FDisViewFrame = new TDisViewFrame(current);
    FDumpViewFrame = new TDumpViewFrame(current);
    FRegsFlagsViewFrame = new TRegsFlagsViewFrame(current);
    FStackViewFrame = new TStackViewFrame(current);
    FStackViewFrame->DumpView().SetTopOffset(24);

    // The order of the children matters beyond appearance: GetLayout and SetLayout address the
    // dump as index 1 here, the registers as index 0 of FSplitter3 and the right-hand column as
    // index 1 of FSplitter1. The stretch factors let the disassembly and the stack take the extra
    // space when the view grows.
    FSplitter2 = Splitter("Splitter2", Qt::Vertical, {FDisViewFrame, FDumpViewFrame});
    FSplitter2->setStretchFactor(0, 1);
    FSplitter3 = Splitter("Splitter3", Qt::Vertical, {FRegsFlagsViewFrame, FStackViewFrame});
    FSplitter3->setStretchFactor(1, 1);
    FCPUPane = Panel(Column{Stretch(FSplitter3)});
    SetComponentName(FCPUPane, "CPUPane");
    FCPUPane->setMinimumSize(30, 30);
    QWidget* panel2 = Panel(Column{Stretch(FSplitter2)});
    SetComponentName(panel2, "Panel2");
    FSplitter1 = Splitter("Splitter1", Qt::Horizontal, {panel2, FCPUPane});
    FSplitter1->setStretchFactor(0, 1);
    SetBody(Column{Stretch(FSplitter1)});
    resize(800, 500);
    FSplitter2->setSizes({500 - DumpPaneHeight, DumpPaneHeight});
    // The width follows the font of the stack pane. With digits 8 pixels wide and a gutter of 20
    // it is 36 * 8 + 20 = 308, which leaves 492 of the 800 for the left side.
    const int cpuPaneWidth = FStackViewFrame->DumpView().fontMetrics().horizontalAdvance('0') * CPUPaneColumns +
                             FStackViewFrame->DumpView().GutterWidth();
    FSplitter1->setSizes({800 - cpuPaneWidth, cpuPaneWidth});
    FSplitter3->setSizes({Panel5Height, 500 - Panel5Height});

    for (TBaseCPUViewFrame* pane :
         std::initializer_list<TBaseCPUViewFrame*>{FDisViewFrame, FDumpViewFrame, FRegsFlagsViewFrame, FStackViewFrame})
        ConnectCpuPane(*pane);
    // Needs all four frames to exist, since it dereferences them and adds to their menus.
    BuildMenus();
    // The signal reports focus changes in the whole application, so FocusChanged has to filter out
    // widgets outside this view.
    Connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    CurrentDebuggerChanged();
}

// The layout is read here because the child widgets still exist: QWidget deletes them only after
// this body has run. The menu is a child too, so it is unregistered before it goes away.
TDisassemblyView::~TDisassemblyView() {
    LastLayout() = GetLayout();
    dravel::UnregisterMenu(FMainPopupMenu);
}

void TDisassemblyView::BuildMenus() {
    FMainPopupMenu = new TMenu("MainPopupMenu", {}, this);
    // Wraps a run command so that the debugger and the manager are looked up when the key is
    // pressed, not when the menu is built. Without either of them the key does nothing.
    const auto step = [](void (tavrin::TRunCommands::*command)()) {
        return [command] {
            if (CurrentCpuDebugger() && tavrin::DebugMgr)
                (tavrin::DebugMgr->RunCommands.*command)();
        };
    };
    for (TAction* action :
         {FMainPopupMenu->Add({.Name = "RunStepOverItem",
                               .Caption = "Step Over",
                               .Execute = step(&tavrin::TRunCommands::InstructionStepOver)}),
          FMainPopupMenu->Add({.Name = "RunTraceIntoItem",
                               .Caption = "Step Into",
                               .Execute = step(&tavrin::TRunCommands::InstructionStepInto)}),
          FMainPopupMenu->Add({.Name = "LocalMenuItem", .Caption = "Local Menu", .Execute = [this] { LocalMenu(); }}),
          FMainPopupMenu->Add({.Name = "DownPaneItem", .Caption = "Down Pane", .Execute = [this] { DownPane(); }}),
          FMainPopupMenu->Add({.Name = "UpPaneItem", .Caption = "Up Pane", .Execute = [this] { UpPane(); }}),
          FMainPopupMenu->Add({.Name = "LeftPaneItem", .Caption = "Left Pane", .Execute = [this] { LeftPane(); }}),
          FMainPopupMenu->Add(
              {.Name = "RightPaneItem", .Caption = "Right Pane", .Execute = [this] { RightPane(); }})}) {
        // The menu never opens: its items are keys of the whole view, which the key mapping assigns.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Qt measures the shortcut context from the widgets an action is added to. Adding it to
        // the view makes the key work while any child pane has the focus.
        addAction(action);
    }
    dravel::RegisterMenu(FMainPopupMenu);

    // The closures below capture these references, which refer to the frames and not to anything
    // local, so they remain usable after this method returns for as long as the frames exist.
    TDisViewFrame& dis = *FDisViewFrame;
    TDumpViewFrame& dump = *FDumpViewFrame;
    TStackViewFrame& stack = *FStackViewFrame;
    TRegsFlagsViewFrame& regs = *FRegsFlagsViewFrame;

    TMenu* follow = regs.RegisterPopupMenu().AddSubMenu("RegisterFollowItem", "&Follow");
    // Read anew for both the enabled check and the command, so the selection at that moment
    // counts. Callers test whether there is a value, not the number, so an address of 0 still
    // qualifies.
    const auto registerValue = [this] { return SelectedRegisterValue(); };
    follow->Add({.Name = "RegisterNearCode",
                 .Caption = "Near &Code",
                 .Execute =
                     [&dis, registerValue] {
                         if (const auto value = registerValue())
                             dis.SetDisassemblyViewAddress(*value);
                     },
                 .Enabled = [&dis, registerValue] { return registerValue() && dis.CanFollowCode(); }});
    follow->Add({.Name = "RegisterOffsetToData",
                 .Caption = "Offset to &Data",
                 .Execute =
                     [&dump, registerValue] {
                         if (const auto value = registerValue())
                             dump.DumpView().SetSelectedOffset(*value);
                     },
                 .Enabled = [&dump, registerValue] { return registerValue() && dump.CanFollowData(); }});
    follow->Add({.Name = "RegisterOffsetToStack",
                 .Caption = "Offset to &Stack",
                 .Execute =
                     [&stack, registerValue] {
                         if (const auto value = registerValue())
                             stack.DumpView().SetSelectedOffset(*value);
                     },
                 .Enabled = [&stack, registerValue] { return registerValue() && stack.CanFollowStack(); }});
    regs.RegisterPopupMenu().AddSeparator("N8");
    regs.RegisterPopupMenu().AddSeparator("N9");
    // The registers and flags menus share the one action of their common frame, under two item
    // names; the other panes each add their own frame's action.
    regs.RegisterPopupMenu().Add(&regs.ViewFPUAction(), "ViewFPU2");
    regs.FlagsPopupMenu().AddSeparator("N10");
    regs.FlagsPopupMenu().Add(&regs.ViewFPUAction(), "ViewFPU3");

    // Unlike the register commands, which pass on the register's value, the stack and dump
    // commands hand over the offset of the selection.
    stack.FollowMenu().Add({.Name = "StackNearcode",
                            .Caption = "N&ear Code",
                            .Execute = [&dis, &stack] { dis.FollowCode(stack.DumpView().SelectedOffset()); },
                            .Enabled = [&dis] { return dis.CanFollowCode(); }});
    stack.FollowMenu().Add({.Name = "StackOffsettodata",
                            .Caption = "Offset to &Data",
                            .Execute = [&dump, &stack] { dump.FollowData(stack.DumpView().SelectedOffset()); },
                            .Enabled = [&dump] { return dump.CanFollowData(); }});
    stack.DumpPopupMenu().AddSeparator("N11");
    stack.DumpPopupMenu().Add(&stack.ViewFPUAction(), "ViewFPU5");

    dump.FollowMenu().Add({.Name = "DumpNearCode",
                           .Caption = "N&ear Code",
                           .Execute = [&dis, &dump] { dis.FollowCode(dump.DumpView().SelectedOffset()); },
                           .Enabled = [&dis] { return dis.CanFollowCode(); }});
    dump.DumpPopupMenu().AddSeparator("N12");
    dump.DumpPopupMenu().Add(&dump.ViewFPUAction(), "ViewFPU4");

    dis.CPUPaneMenu().AddSeparator("N13");
    dis.CPUPaneMenu().Add(&dis.ViewFPUAction(), "ViewFPU1");
}

// Without a debugger or a process the panes stay as they were. Otherwise visibility is set on
// every call, while the height of the registers is saved or restored only when the view switches
// between managed and native.
void TDisassemblyView::CurrentDebuggerChanged() {
    TCpuDebugger* cpu = CurrentCpuDebugger();
    if (!cpu || !cpu->Process())
        return;
    const bool managed = cpu->ProcessType() == TCpuProcessType::Win32Managed;
    // Drops the remembered registers height even if the kind of process has not changed, so the
    // next SetLayout from the shared layout leaves that splitter alone. The constructor gets here
    // too, before the new view is first shown.
    LastLayout().Panel5Height = -1;
    FStackViewFrame->setVisible(!managed);
    FDumpViewFrame->setVisible(!managed);
    if (managed == FManagedLayout)
        return;
    FManagedLayout = managed;
    if (managed) {
        FSavePanel5Height = FRegsFlagsViewFrame->height();
    } else if (FSavePanel5Height > 0) {
        // Gives the registers back the height saved on entering the managed layout. A saved 231 in
        // a splitter totalling 500 gives {231, 269}.
        SetSize(FSplitter3, 0, FSavePanel5Height);
    }
}

// A shared layout with no positive CPUPaneWidth is ignored, and the view then keeps its present
// arrangement. SetLayout empties the shared layout, so a second call in a row applies nothing.
void TDisassemblyView::EditViewShown() {
    if (LastLayout().CPUPaneWidth > 0)
        SetLayout(LastLayout());
    for (TBaseCPUViewFrame* pane :
         std::initializer_list<TBaseCPUViewFrame*>{FDisViewFrame, FRegsFlagsViewFrame, FStackViewFrame, FDumpViewFrame})
        pane->EditViewShown();
}

void TDisassemblyView::EditViewHidden() {
    LastLayout() = GetLayout();
    for (TBaseCPUViewFrame* pane :
         std::initializer_list<TBaseCPUViewFrame*>{FDisViewFrame, FRegsFlagsViewFrame, FStackViewFrame, FDumpViewFrame})
        pane->EditViewHidden();
}

void TDisassemblyView::ShowAtEip() {
    FDisViewFrame->ShowAtEIP();
}

QWidget* TDisassemblyView::PaneControl(TCPUPaneType pane) const {
    switch (pane) {
        case TCPUPaneType::DisassemblerPane: return &FDisViewFrame->DisassemblerView1();
        case TCPUPaneType::RegisterPane: return &FRegsFlagsViewFrame->RegisterView();
        case TCPUPaneType::FlagsPane: return &FRegsFlagsViewFrame->FlagsView();
        case TCPUPaneType::DumpPane: return &FDumpViewFrame->DumpView();
        case TCPUPaneType::StackPane: return &FStackViewFrame->DumpView();
    }
    return nullptr;
}

void TDisassemblyView::InvalidateDisassemblyView(TCPUPaneType pane) {
    // Only schedules a repaint through Qt; the control is not painted before this returns.
    if (QWidget* control = PaneControl(pane))
        control->update();
}

std::optional<TCPUPaneType> TDisassemblyView::ActivePane() const {
    QWidget* focused = QApplication::focusWidget();
    // Focus in a separate window, such as a dialog, does not count, because isAncestorOf stops at
    // window boundaries.
    if (!focused || !isAncestorOf(focused))
        return std::nullopt;
    return PaneOfHelpContext(HelpContextOf(focused));
}

// Focus that leaves for another place does not reset FFocusedPane, which is how focusInEvent can
// return to the last pane.
void TDisassemblyView::FocusChanged(QWidget* now) {
    if (now && isAncestorOf(now))
        if (const auto pane = PaneOfHelpContext(HelpContextOf(now)))
            FFocusedPane = *pane;
}

void TDisassemblyView::focusInEvent(QFocusEvent* event) {
    TFrame::focusInEvent(event);
    FocusPane(FFocusedPane);
}

void TDisassemblyView::FocusPane(TCPUPaneType pane) {
    QWidget* control = PaneControl(pane);
    if (control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
    // Remembered even when the control could not take the focus. With the stack hidden for a
    // managed process, FocusPane(StackPane) leaves the keyboard where it is, yet FocusedPane()
    // then answers StackPane while ActivePane() still goes by the real focus.
    FFocusedPane = pane;
}

// Starts from the live focus, not the remembered pane, and uses it as the index into the table, so
// the tables must keep the order of TCPUPaneType. Right from the dump reads entry 3 and gives the
// stack; an empty entry leaves the focus in place.
void TDisassemblyView::Move(const std::optional<TCPUPaneType> (&targets)[5]) {
    const auto from = ActivePane();
    if (!from)
        return;
    if (const auto to = targets[static_cast<size_t>(*from)])
        FocusPane(*to);
}

void TDisassemblyView::DownPane() {
    Move(DownTargets);
}
void TDisassemblyView::UpPane() {
    Move(UpTargets);
}
void TDisassemblyView::LeftPane() {
    Move(LeftTargets);
}
void TDisassemblyView::RightPane() {
    Move(RightTargets);
}

void TDisassemblyView::LocalMenu() {
    const auto pane = ActivePane();
    if (!pane)
        return;
    // ActivePane yields only the five panes handled below, so the pointer is set by the time it is
    // used. A new pane type needs a case here.
    TMenu* menu = nullptr;
    switch (*pane) {
        case TCPUPaneType::DisassemblerPane: menu = &FDisViewFrame->CPUPaneMenu(); break;
        case TCPUPaneType::RegisterPane: menu = &FRegsFlagsViewFrame->RegisterPopupMenu(); break;
        case TCPUPaneType::FlagsPane: menu = &FRegsFlagsViewFrame->FlagsPopupMenu(); break;
        case TCPUPaneType::DumpPane: menu = &FDumpViewFrame->DumpPopupMenu(); break;
        case TCPUPaneType::StackPane: menu = &FStackViewFrame->DumpPopupMenu(); break;
    }
    menu->Update();
    // Placed relative to the whole view, not the pane: at 800 by 500 the menu opens at (266, 166).
    menu->Popup(mapToGlobal(QPoint(width() / 3, height() / 3)));
}

std::optional<TCpuAddress> TDisassemblyView::SelectedRegisterValue() const {
    const TRegisterView& view = FRegsFlagsViewFrame->RegisterView();
    const TRegister reg = view.GetSelectedRegister();
    if (!HoldsAddress(reg))
        return std::nullopt;
    return view.Registers().Value(reg);
}

// True means that the copy request went to a pane, not that the pane had something to copy.
// Registers and flags share one frame and therefore one call.
bool TDisassemblyView::EditAction(TEditAction action) {
    if (action != TEditAction::Copy)
        return false;
    const auto pane = ActivePane();
    if (!pane)
        return false;
    switch (*pane) {
        case TCPUPaneType::DisassemblerPane: FDisViewFrame->EditAction(); break;
        case TCPUPaneType::DumpPane: FDumpViewFrame->EditAction(); break;
        case TCPUPaneType::StackPane: FStackViewFrame->EditAction(); break;
        case TCPUPaneType::RegisterPane:
        case TCPUPaneType::FlagsPane: FRegsFlagsViewFrame->EditAction(); break;
    }
    return true;
}

TEditState TDisassemblyView::GetEditState() {
    // Does not depend on the focus; EditAction is where a copy without an active pane is turned
    // down.
    return TEditAbility::CanCopy;
}

TDisViewLayout TDisassemblyView::GetLayout() const {
    TDisViewLayout layout;
    layout.CPUPaneWidth = FSplitter1->sizes().value(1, -1);
    // With the dump and stack hidden, these sizes say nothing about the native arrangement, so -1
    // makes SetLayout leave them alone in the next view. The column width is still recorded.
    if (FManagedLayout) {
        layout.Panel5Height = layout.DumpViewHeight = layout.FlagsViewWidth = -1;
    } else {
        layout.Panel5Height = FSplitter3->sizes().value(0, -1);
        layout.DumpViewHeight = FSplitter2->sizes().value(1, -1);
        layout.FlagsViewWidth = FRegsFlagsViewFrame->FlagsView().width();
    }
    layout.MixedSource = FDisViewFrame->DisassemblerView1().MixedSource();
    layout.MixedIL = FDisViewFrame->DisassemblerView1().ShowAdditionalDisasm();
    layout.ShowAddress = FDisViewFrame->ShowAddress();
    layout.ShowOpcodes = FDisViewFrame->ShowOpcodes();
    layout.DumpViewType = FDumpViewFrame->DumpView().ViewType();
    layout.StackViewType = FStackViewFrame->DumpView().ViewType();
    return layout;
}

// Only the four sizes can be skipped with -1; the display options are applied every time.
void TDisassemblyView::SetLayout(const TDisViewLayout& layout) {
    if (layout.DumpViewHeight != -1)
        SetSize(FSplitter2, 1, layout.DumpViewHeight);
    if (layout.CPUPaneWidth != -1)
        SetSize(FSplitter1, 1, layout.CPUPaneWidth);
    if (layout.Panel5Height != -1)
        SetSize(FSplitter3, 0, layout.Panel5Height);
    if (layout.FlagsViewWidth != -1)
        if (auto* splitter = FindComponent<QSplitter>(FRegsFlagsViewFrame, "Splitter4"))
            SetSize(splitter, 1, layout.FlagsViewWidth);
    FDisViewFrame->DisassemblerView1().SetMixedSource(layout.MixedSource);
    FDisViewFrame->DisassemblerView1().SetShowAdditionalDisasm(layout.MixedIL);
    FDisViewFrame->SetShowAddress(layout.ShowAddress);
    FDisViewFrame->SetShowOpcodes(layout.ShowOpcodes);
    FDumpViewFrame->DumpChangeDisplayAs(layout.DumpViewType);
    FStackViewFrame->DumpChangeDisplayAs(layout.StackViewType);
    update();
    // Must stay last: EditViewShown passes LastLayout() itself, so `layout` may refer to the very
    // object cleared here, and any later read of it would see the reset values.
    LastLayout() = TDisViewLayout{.DumpViewHeight = 0, .CPUPaneWidth = 0, .Panel5Height = 0, .FlagsViewWidth = 0};
}

}  // namespace drossel
