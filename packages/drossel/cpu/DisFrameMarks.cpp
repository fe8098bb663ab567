/*
 * Draws the disassembly pane's gutter and branch marks, fills its status line, and carries out the
 * commands of its local menu. Most of it turns on two addresses held by FView, the selected one
 * and the previous one: commands act on the first, and jumps save it in the second so that
 * Previous() can go back. Instructions, memory and the call stack are read without waiting. A
 * method that gets nothing yet returns, and a callback guarded by a QPointer runs it again or
 * repaints once the data is there. BuildMenu() ties the commands to menu items, whose state is
 * worked out by lambdas.
 */
#include <QPainter>
#include <QPointer>

#include "base/Format.h"
#include "controls/cpu/AddressStatus.h"
#include "drossel/cpu/CpuEngine.h"
#include "drossel/cpu/DisFrame.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/Menus.h"

// The disassembly pane's marks, status line, breakpoints and local menu.
namespace drossel {
namespace {

// Picks the mark from the decoded instruction and the outcome predicted for it. A conditional
// branch at 0x1000 that will go to 0x0FF0 gives Backward, to 0x1010 Forward, and one that will not
// be taken gives None.
TBranchMark BranchMark(const vorn::TInstruction& instruction) {
    if (!instruction.Operand && !instruction.BranchTarget)
        return TBranchMark::None;
    // Zero stands for a target that is not known, whether it is absent or its flat address is 0.
    const uint64_t target = instruction.BranchTarget ? vorn::GetFlatAddr(*instruction.BranchTarget) : 0;
    if (instruction.Conditional && !instruction.WillBranch)
        return TBranchMark::None;
    // Instructions with an operand but no branch target also get this far, so only a conditional
    // one may be marked Unknown; the rest are not shown as branches.
    if (target == 0)
        return instruction.Conditional ? TBranchMark::Unknown : TBranchMark::None;
    // A branch to its own address counts as Backward, since only a strictly higher target is
    // Forward.
    return target > vorn::GetFlatAddr(instruction.Address) ? TBranchMark::Forward : TBranchMark::Backward;
}

QIcon BranchIcon(TBranchMark mark) {
    switch (mark) {
        case TBranchMark::Backward: return ThemeIcon("go-up");
        case TBranchMark::Forward: return ThemeIcon("go-down");
        case TBranchMark::Unknown: return ThemeIcon("go-jump");
        case TBranchMark::None: break;
    }
    return {};
}

}  // namespace

// Marks

void TDisViewFrame::PaintGutter(TCpuAddress address, QPainter& painter, QRect rect, bool notInstruction) {
    if (notInstruction || !Engine() || !Paused())
        return;
    // Half the width at most, so that the execution point and a breakpoint fit side by side. A
    // gutter 30 wide and 18 high gives 15: the icons start at 0 and 15 from the left, one pixel
    // below the top.
    const int size = std::min(rect.height(), rect.width() / 2);
    int offset = 0;
    // Each icon moves the offset on by its own size, so a breakpoint without the execution point
    // before it sits at the left edge.
    const auto draw = [&](const QIcon& icon) {
        icon.paint(&painter, QRect(rect.left() + offset, rect.top() + (rect.height() - size) / 2, size, size));
        offset += size;
    };
    if (IsCurrentAddress(address)) {
        draw(tavrin::GutterIcon(tavrin::TGutterGlyph::ExecutionPoint));
        FLastPaintedEIPAddress = address;
    }
    if (TBaseBreakpoint* breakpoint = FindBreakpoint(vorn::GetNativeProcAddr(address)))
        draw(tavrin::GutterIcon(breakpoint->GetEnabled() ? tavrin::TGutterGlyph::Breakpoint
                                                         : tavrin::TGutterGlyph::DisabledBreakpoint));
}

// Draws the branch mark on the execution point's row only, because the prediction of whether a
// branch is taken holds for the registers as they are now. Managed code gets no mark.
void TDisViewFrame::PaintEndOfLine(TCpuAddress address, QPainter& painter, QRect rect, bool notInstruction) {
    if (notInstruction || !Engine() || !Paused() || LayoutProcType() == TCpuProcessType::Win32Managed ||
        !IsCurrentAddress(address))
        return;
    const TBranchMark mark = BranchMarkAt(address);
    const int size = rect.height();
    // The icon needs its own size plus a margin of 5. With a height of 16 a width of 22 is the
    // least that passes: right() is then 21 from the left edge and the icon starts at 0, while 21
    // would start it at -1, outside the rectangle.
    if (mark == TBranchMark::None || rect.width() <= size + 5)
        return;
    BranchIcon(mark).paint(&painter, QRect(rect.right() - size - 5, rect.top(), size, size));
}

// Gives None while the instruction cannot be decoded yet. The callback then repaints the pane, so
// that the mark is worked out anew; the QPointer covers a pane destroyed in the meantime.
TBranchMark TDisViewFrame::BranchMarkAt(TCpuAddress address) {
    const auto instruction = Engine() && Paused() ? DecodeInstruction(*Engine(), address, [frame = QPointer(this)] {
        if (frame)
            frame->Repaint();
    })
                                                  : std::nullopt;
    return instruction ? BranchMark(*instruction) : TBranchMark::None;
}

// The status line

void TDisViewFrame::UpdateAddressStatus() {
    // Data() is changed in place, and the status line is told by Changed() afterwards. Every path
    // here must end in that call; the paused one gets it from AddressChanged().
    TAddressStatusData& data = FStatus->Data();
    if (!Engine() || !Paused()) {
        data.ShowAnyThing = false;
        FStatus->Changed();
        return;
    }
    data.ShowAnyThing = true;
    TThread* thread = Engine()->ProcessList().CurrentThread();
    // Without a current thread the id is 0, and the rest of the line is still filled in.
    data.ThreadId = thread ? static_cast<uint64_t>(thread->GetOSThreadID()) : 0;
    AddressChanged(FView->SelectedAddress());
}

// Shows either the memory operand of the instruction with the value stored there, or its branch
// target, never both. Outside a pause the data is left as it is and only Changed() is called.
void TDisViewFrame::AddressChanged(TCpuAddress address) {
    TAddressStatusData& data = FStatus->Data();
    if (Engine() && Paused()) {
        // Cleared before decoding, so that an instruction not read yet, or one with neither part,
        // does not keep the values of the line chosen before.
        data.ShowEffective = data.ShowTarget = false;
        // What is not read yet is shown once the kernel has it, while the line is still the one chosen.
        const auto again = [frame = QPointer(this), address] {
            if (frame && frame->FView->SelectedAddress() == address)
                frame->AddressChanged(address);
        };
        if (const auto instruction = DecodeInstruction(*Engine(), address, again)) {
            // The memory operand comes first: a jump through a pointer at 0x2000 shows 0x2000 and
            // the pointer held there, not the branch target.
            if (instruction->Operand && instruction->Memory) {
                data.Effective = vorn::GetFlatAddr(*instruction->Operand);
                const auto value = ReadValue(*Engine(), data.Effective, sizeof(TCpuAddress), again);
                // A value still being read is flagged like one that cannot be read, with Indirect
                // at 0. The effective address is shown either way, and the callback fills in the
                // value later.
                data.IndirectError = !value;
                data.Indirect = value.value_or(0);
                data.ShowEffective = true;
            } else if (instruction->BranchTarget && vorn::GetFlatAddr(*instruction->BranchTarget) != 0) {
                data.Target = vorn::GetFlatAddr(*instruction->BranchTarget);
                data.ShowTarget = true;
            }
        }
    }
    FStatus->Changed();
}

// Breakpoints

TBaseBreakpoint* TDisViewFrame::FindBreakpoint(const vorn::TProcAddr& addr) {
    TDebugger* engine = Engine();
    if (!engine)
        return nullptr;
    const TCpuAddress address = vorn::GetFlatAddr(addr);
    // A source breakpoint counts only where the line's code starts. If the line starts at 0x1000,
    // the instruction at 0x1004 skips this lookup and can only match an address breakpoint. The
    // same fallback applies when the line has no breakpoint of its own.
    if (const auto line = FView->FindSourceLine(address); line && line->Pos.Line > 0 && line->LineAddress == address)
        if (TProcess* process = engine->ProcessList().Current())
            if (TLinkUnit* unit = process->FindLinkUnit(line->Pos.SymbolTable)) {
                const std::string file = unit->GetFileName(line->Pos.FileIndex);
                if (TBreakpoint* breakpoint =
                        engine->Owning().Breakpoints().Find(file, static_cast<int>(line->Pos.Line)))
                    return breakpoint;
            }
    TAddressBreakpoint* breakpoint = engine->Owning().BkptAddressList().Find(addr);
    // A temporary breakpoint counts as none, so it gets no gutter mark and toggling there takes
    // the path that adds a user breakpoint.
    return breakpoint && breakpoint->Kind() != TAddressBreakpointKind::Temporary ? breakpoint : nullptr;
}

// The kind of breakpoint found decides who removes it: address breakpoints belong to the engine's
// list, source breakpoints go through the manager. With `ctrl` both kinds are only switched on or
// off.
void TDisViewFrame::ToggleBreakpoint(bool ctrl) {
    if (!Paused())
        return;
    TDebugger& engine = *Engine();
    const vorn::TProcAddr selected = GetDisassemblyViewProcAddress();
    TBaseBreakpoint* breakpoint = FindBreakpoint(selected);
    if (!breakpoint) {
        // Where a line starts, the line's source breakpoint is the one toggled.
        engine.Owning().BkptAddressList().AddUser(selected, 1, vorn::TAccessType::Execute, nullptr, ctrl);
    } else if (ctrl) {
        // Tested before the kind of breakpoint, so `ctrl` never removes one.
        breakpoint->SetEnabled(!breakpoint->GetEnabled());
    } else if (auto* address = dynamic_cast<TAddressBreakpoint*>(breakpoint)) {
        engine.Owning().BkptAddressList().Remove(*address);
    } else if (tavrin::DebugMgr) {
        // The user's source breakpoint is held by the manager: it goes there, not only here.
        tavrin::DebugMgr->ToggleBreakpoint(breakpoint->GetFileName(), breakpoint->GetLineNumber());
    }
    Repaint();
}

void TDisViewFrame::RunToCursor() {
    if (!Paused())
        return;
    TDebugger& engine = *Engine();
    // The breakpoint has to be in place before the process is let go, or it could run past the
    // selected instruction.
    engine.Owning().BkptAddressList().SetTempBreakpoint(GetDisassemblyViewProcAddress());
    engine.RunControl().Run(nullptr, TOTARunMode::Run, {});
}

void TDisViewFrame::GutterClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (button != Qt::LeftButton)
        return;
    if (Paused())
        ToggleBreakpoint(modifiers & Qt::ControlModifier);
}

// Moving about

void TDisViewFrame::Jump(TCpuAddress address) {
    // The selection must be saved before it is changed; the other way round, Previous() would lead
    // to the new address itself.
    FView->SetPreviousAddress(FView->SelectedAddress());
    FView->SetSelectedAddress(address);
}

// Reads a pointer-sized value and goes to the address it holds: if 0x2000 holds 0x401000, the
// selection moves to 0x401000. Where nothing can be read the selection stays.
void TDisViewFrame::FollowCode(TCpuAddress address) {
    if (!Engine())
        return;
    // The pointer is read without waiting: the view goes there once it has come, unless the selection moved
    // meanwhile.
    const TCpuAddress selected = FView->SelectedAddress();
    if (const auto target =
            ReadValue(*Engine(), address, sizeof(TCpuAddress), [frame = QPointer(this), address, selected] {
                if (frame && frame->FView->SelectedAddress() == selected)
                    frame->FollowCode(address);
            }))
        Jump(*target);
}

void TDisViewFrame::GotoAddress() {
    UseTypingHistory(*this);
    GetGotoAddress([this](TCpuAddress address) {
        // Saved inside the callback, once an address has been given, so that asking alone does not
        // overwrite the previous address.
        FView->SetPreviousAddress(FView->SelectedAddress());
        SetDisassemblyViewProcAddress(vorn::GetNativeProcAddr(address));
    });
}

void TDisViewFrame::GotoCurrentEIP() {
    SetDisassemblyViewAddress(CurrentAddress());
}

void TDisViewFrame::Follow() {
    if (!Engine() || !Paused())
        return;
    // The instruction is decoded without waiting for its bytes and the registers: the view follows it once they have
    // come, unless the selection moved meanwhile.
    const TCpuAddress selected = FView->SelectedAddress();
    const auto instruction = DecodeInstruction(*Engine(), selected, [frame = QPointer(this), selected] {
        if (frame && frame->FView->SelectedAddress() == selected)
            frame->Follow();
    });
    // Whether the branch will be taken is not asked: a conditional jump can be followed even when
    // the process would fall through it. Without a valid target both the selection and the
    // previous address stay as they were.
    if (!instruction || !instruction->BranchTarget || !vorn::IsValidAddr(*instruction->BranchTarget))
        return;
    FView->SetPreviousAddress(selected);
    SetDisassemblyViewProcAddress(*instruction->BranchTarget);
}

void TDisViewFrame::Caller() {
    TThread* thread = Engine() && Paused() ? Engine()->ProcessList().CurrentThread() : nullptr;
    if (!thread)
        return;
    // The return address of the current routine is where its caller, the second frame, goes on; the call stack is
    // read without waiting where it is not known yet.
    try {
        // The repeat starts Caller() from the top, so the engine, the pause and the current thread
        // are checked anew; the process may have gone on while the stack was being read.
        if (!thread->VornThread().PrepareCallStack([frame = QPointer(this)] {
                if (frame)
                    frame->Caller();
            }))
            return;
        vorn::TProcAddr addr;
        vorn::TCodePos pos;
        // A missing second frame or an invalid address leaves the selection alone, as does an
        // exception from the kernel.
        if (vorn::IsOk(thread->VornThread().GetCallPos(2, addr, pos)) && vorn::IsValidAddr(addr))
            Jump(vorn::GetFlatAddr(addr));
    } catch (const std::exception&) {
    }
}

// Swaps the two addresses, so calling it twice returns to the start: with 0x1000 selected and
// 0x2000 previous, it selects 0x2000 and keeps 0x1000 as the previous one. Zero means that there
// is nothing to go back to.
void TDisViewFrame::Previous() {
    const TCpuAddress previous = FView->PreviousAddress();
    if (previous == 0)
        return;
    FView->SetPreviousAddress(FView->SelectedAddress());
    FView->SetSelectedAddress(previous);
}

void TDisViewFrame::SearchBytes() {
    if (!Engine() || !Paused())
        return;
    // The process is held weakly because the search may ask for memory after it has ended. `done`
    // is called even then, with no bytes, so that the search is not left waiting for an answer.
    const auto read = [process = TWeak<TProcess>(Engine()->ProcessList().Current())](
                          TCpuAddress address, size_t size, std::function<void(std::vector<uint8_t>)> done) {
        if (TProcess* live = process.Get())
            return live->Memory().ReadLater(address, size, std::move(done));
        done({});
    };
    UseTypingHistory(*this);
    // Starting one byte past the selection lets a repeated search find the next match instead of
    // the one it has just selected. A match is reached through Jump(), so Previous() leads back to
    // where the search began.
    Search(FView->SelectedAddress() + 1, TViewType::Bytes, false, read, [this](TCpuAddress found) { Jump(found); });
}

void TDisViewFrame::ViewSource() {
    TDebugger* engine = Engine();
    if (!engine || !Paused())
        return;
    // The selection may have no source line, or a line whose file name is not known; in both cases
    // nothing is opened.
    const auto line = FindSourceLine(FView->SelectedAddress());
    if (!line)
        return;
    const std::string file = engine->Frames().InternalFileNameFromIndex(line->Pos.SymbolTable, line->Pos.FileIndex);
    if (!file.empty())
        tavrin::ShowInEditor(file, static_cast<int>(line->Pos.Line), 1,
                             {tavrin::smFrozenLine, tavrin::smOpenedDuringDebugging});
}

void TDisViewFrame::ToggleMixedSource() {
    FView->SetMixedSource(!FView->MixedSource());
}

void TDisViewFrame::ToggleMixedIL() {
    SetInternalShowMSIL(!FInternalShowMSIL);
}

// Moves the execution point of the current thread to the selected instruction without running
// anything. The change is posted, and the pane and editor follow in the second callback, which
// gets an empty text on success and the reason on failure.
void TDisViewFrame::NewEIP() {
    TThread* thread = Engine() && Paused() ? Engine()->ProcessList().CurrentThread() : nullptr;
    if (!thread || LayoutProcType() == TCpuProcessType::Win32Managed)
        return;
    // Taken once and copied into both callbacks, so that a selection moved before the change is
    // made does not alter where the thread goes on.
    const TCpuAddress address = FView->SelectedAddress();
    thread->PostChangeContext(
        [address](vorn::TContext& context) {
            // The register and CurrAddr both hold the execution point and must be set together, or
            // the context would name two different places.
            context[vorn::TRegister::RIP] = address;
            context.CurrAddr = vorn::GetNativeProcAddr(address);
        },
        [frame = QPointer(this), address](const std::string& why) {
            if (!frame)
                return;
            // Done before the outcome is looked at, so that the lines are dropped from the cache
            // on failure too.
            frame->FView->ClearCache();
            if (!why.empty()) {
                ShowError(why);
                return;
            }
            if (TDebugger* engine = frame->Engine())
                if (const auto line = frame->FindSourceLine(address))
                    tavrin::MoveEditorCPU(
                        engine->Frames().InternalFileNameFromIndex(line->Pos.SymbolTable, line->Pos.FileIndex),
                        static_cast<int>(line->Pos.Line));
        });
}

// Copies the selected text of the pane; false means that there was none and the clipboard was not
// touched.
bool TDisViewFrame::DoEditAction() {
    const std::string text = FView->GetSelectedText();
    if (text.empty())
        return false;
    SetClipboardText(text);
    return true;
}

// The local menu

void TDisViewFrame::BuildMenu() {
    FMenu = new TMenu("CPUPaneMenu", {}, this);
    SetHelpContext(FMenu, 4775);
    // The helper lambdas are locals of BuildMenu(), while the items call them long after it has
    // returned. Items therefore have to capture them by value, with [=], and never by reference.
    const auto paused = [this] { return Paused(); };
    const auto managed = [this] {
        TProcess* process = Engine() ? Engine()->ProcessList().Current() : nullptr;
        // Without a process this is false, so items that need unmanaged code must test Paused() as
        // well.
        return process && LayoutProcType() == TCpuProcessType::Win32Managed;
    };
    // The breakpoint at the selection, found as the menu opens.
    const auto gutterBreakpoint = [this] {
        // Gives nothing unless FInGutter is set, which hides both breakpoint items and their
        // separator together.
        return FInGutter && Engine() ? FindBreakpoint(GetDisassemblyViewProcAddress()) : nullptr;
    };
    FMenu->Add({.Name = "CPUEnableBreakpointItem",
                .Caption = "Enabled",
                .Execute =
                    [this] {
                        // Looked up again when the item is chosen, not kept from the opening of
                        // the menu, since the breakpoint may have gone by then.
                        if (TBaseBreakpoint* breakpoint = FindBreakpoint(GetDisassemblyViewProcAddress()))
                            breakpoint->SetEnabled(!breakpoint->GetEnabled());
                        Repaint();
                    },
                .Visible = [=] { return gutterBreakpoint() != nullptr; },
                .Checked =
                    [=] {
                        TBaseBreakpoint* breakpoint = gutterBreakpoint();
                        return breakpoint && breakpoint->GetEnabled();
                    }});
    FMenu->Add({.Name = "CPUBreakpointPropertiesItem",
                .Caption = "Breakpoint Properties",
                .Execute =
                    [this] {
                        if (TBaseBreakpoint* breakpoint = FindBreakpoint(GetDisassemblyViewProcAddress()))
                            breakpoint->Edit(false);
                    },
                .Visible = [=] { return gutterBreakpoint() != nullptr; }});
    // Built as a named item turned into a separator, so that it can have a Visible rule and
    // disappear along with the two items above it.
    FMenu->Add({.Name = "CPUBPSeparator", .Visible = [=] { return gutterBreakpoint() != nullptr; }})
        ->setSeparator(true);
    FMenu->Add({.Name = "CPURuntoCurrentItem",
                .Caption = "&Run to Current",
                .Execute = [this] { RunToCursor(); },
                .Enabled = paused});
    FMenu->Add({.Name = "CPUToggleBreakpointItem",
                .Caption = "Toggle &Breakpoint",
                .Execute = [this] { ToggleBreakpoint(false); },
                .Enabled = paused,
                .Checked = [this] { return Paused() && FindBreakpoint(GetDisassemblyViewProcAddress()) != nullptr; }});
    FMenu->Add({.Name = "CPUGotoAddressItem",
                .Caption = "&Goto Address...",
                .Execute = [this] { GotoAddress(); },
                .Enabled = paused});
    FMenu->Add({.Name = "CpuOriginItem",
                .Caption = "G&oto Current EIP",
                .Execute = [this] { GotoCurrentEIP(); },
                .Enabled = paused});
    FMenu->Add({.Name = "CpuFollowItem",
                .Caption = "&Follow",
                .Execute = [this] { Follow(); },
                .Enabled =
                    [this] {
                        if (!Paused())
                            return false;
                        // An instruction that cannot be decoded at this moment leaves the item
                        // disabled. The test is stricter than Follow() itself, as it also asks for
                        // an operand.
                        const auto instruction = DecodeInstruction(*Engine(), FView->SelectedAddress());
                        return instruction && instruction->Operand && instruction->BranchTarget &&
                               vorn::IsValidAddr(*instruction->BranchTarget);
                    }});
    // Managed code is ruled out here alone; Caller() does not check for it.
    FMenu->Add({.Name = "CpuCallerItem",
                .Caption = "&Caller",
                .Execute = [this] { Caller(); },
                .Enabled = [=, this] { return Paused() && !managed(); }});
    FMenu->Add(
        {.Name = "CpuPreviousItem", .Caption = "&Previous", .Execute = [this] { Previous(); }, .Enabled = paused});
    FMenu->Add(
        {.Name = "CpuSearchItem", .Caption = "&Search...", .Execute = [this] { SearchBytes(); }, .Enabled = paused});
    FMenu->Add({.Name = "CpuViewSourceItem",
                .Caption = "&View Source",
                .Execute = [this] { ViewSource(); },
                .Enabled = paused});
    FMenu->AddSeparator();
    FMenu->Add({.Name = "CpuMixedItem",
                .Caption = "Mi&xed Source",
                .Execute = [this] { ToggleMixedSource(); },
                .Enabled = paused,
                .Checked = [this] { return FView->MixedSource(); }});
    FMenu->Add({.Name = "CPUMixedILCodeItem",
                .Caption = "Mixed &IL Code",
                .Execute = [this] { ToggleMixedIL(); },
                .Enabled = [=, this] { return Paused() && managed(); },
                .Checked = [=, this] { return managed() && FView->ShowAdditionalDisasm(); }});
    FMenu->Add({.Name = "CPUShowAddressesItem",
                .Caption = "Show Addresses",
                .Execute = [this] { SetShowAddress(!FShowAddress); },
                .Enabled = paused,
                .Checked = [this] { return FShowAddress; }});
    TMenu* opcodes = FMenu->AddSubMenu("CPUShowOpcodesItem", "Show Opcodes");
    const struct {
        const char* Name;
        const char* Caption;
        TDisassemblyShowOpcode Show;
    } opcodeItems[] = {{"CPUShowOpcodesAutoItem", "&Auto", TDisassemblyShowOpcode::Auto},
                       {"CPUShowOpcodesAlwaysItem", "Al&ways", TDisassemblyShowOpcode::Always},
                       {"CPUShowOpcodesNeverItem", "&Never", TDisassemblyShowOpcode::Never}};
    // The mode is copied into each lambda, because `item` refers to an array that is gone once
    // BuildMenu() returns. The three check marks compare with the one FShowOpcodes, so exactly one
    // is set.
    for (const auto& item : opcodeItems)
        opcodes->Add({.Name = item.Name,
                      .Caption = item.Caption,
                      .Execute = [this, show = item.Show] { SetShowOpcodes(show); },
                      .Enabled = paused,
                      .Checked = [this, show = item.Show] { return FShowOpcodes == show; }});
    // The submenu is added without an Enabled rule, so its entry is switched each time the parent
    // menu opens.
    FMenu->Opening.Add(opcodes, [this, opcodes] { opcodes->menuAction()->setEnabled(Paused()); });
    FMenu->AddSeparator();
    FMenu->Add({.Name = "CpuNewEIPItem",
                .Caption = "&New EIP",
                .Execute = [this] { NewEIP(); },
                .Enabled = [=, this] { return Paused() && !managed(); }});
    FMenu->AddSeparator();
    FMenu->Add(&EditCopyAction(), "CPUViewCopyItem");
    // Not shown in the menu, as Visible answers false every time; it runs the same command as "Run
    // to Current". The next item does the same for "Toggle Breakpoint".
    FMenu->Add({.Name = "RunGotoCursorItem",
                .Caption = "Run To Here",
                .Execute = [this] { RunToCursor(); },
                .Enabled = paused,
                .Visible = [] { return false; }});
    FMenu->Add({.Name = "ecToggleBreakpoint",
                .Caption = "Toggle Breakpoint",
                .Execute = [this] { ToggleBreakpoint(false); },
                .Enabled = paused,
                .Visible = [] { return false; }});
    SetPopupMenu(FView, FMenu);
    dravel::RegisterMenu(FMenu);
}

}  // namespace drossel
