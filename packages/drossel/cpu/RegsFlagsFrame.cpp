/*
 * Shows the current thread's registers and flags and lets the user change them while the process
 * is paused. An update copies the thread's context into the two value objects and from there into
 * the views. A change goes the other way as a function posted to the thread, which edits the
 * context, and ContextWritten then refreshes the panes. Callbacks that can run later hold the
 * frame by QPointer, because the pane may be closed by then.
 */
#include "drossel/cpu/RegsFlagsFrame.h"

#include <QPointer>
#include <QSplitter>

#include "controls/cpu/RegisterView.h"
#include "drossel/cpu/CpuEngine.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "plugin-api/DeskUtil.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/Menus.h"

namespace drossel {
namespace {

/// The kernel's register behind each row of the register view, in the view's order.
constexpr vorn::TRegister ContextRegisters[RegisterCount] = {
    vorn::TRegister::RAX, vorn::TRegister::RBX, vorn::TRegister::RCX, vorn::TRegister::RDX,
    vorn::TRegister::RSI, vorn::TRegister::RDI, vorn::TRegister::RBP, vorn::TRegister::RSP,
    vorn::TRegister::RIP, vorn::TRegister::EFLAGS, vorn::TRegister::CS, vorn::TRegister::DS,
    vorn::TRegister::SS, vorn::TRegister::ES, vorn::TRegister::FS, vorn::TRegister::GS,
    vorn::TRegister::R8, vorn::TRegister::R9, vorn::TRegister::R10, vorn::TRegister::R11,
    vorn::TRegister::R12, vorn::TRegister::R13, vorn::TRegister::R14, vorn::TRegister::R15,
};

// A 16-bit register gives 0xFFFF and a 32-bit one 0xFFFFFFFF. The full width is a case of its own
// because shifting a 64-bit value by 64 is undefined.
uint64_t WidthMask(TRegister reg) {
    const unsigned bits = RegisterBits(reg);
    return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

}  // namespace

// Assigning through the result changes the context itself, which must outlive the reference.
uint64_t& ContextRegister(vorn::TContext& context, TRegister reg) {
    return context[ContextRegisters[static_cast<size_t>(reg)]];
}

// The row number indexes ContextRegisters directly, so the table must follow the order of
// TRegister. A forgotten entry at its end would be filled with zero without a compile error.
void TVornCPURegs::Update(const vorn::TContext& context) {
    BeginUpdate();
    for (size_t index = 0; index < RegisterCount; ++index)
        SetReg(static_cast<TRegister>(index), context[ContextRegisters[index]]);
    EndUpdate();
}

void TVornCPUFlags::Update(const vorn::TContext& context) {
    // The cast keeps the low 32 bits of the field.
    TCPUFlags::Update(static_cast<uint32_t>(context[vorn::TRegister::EFLAGS]));
}

TRegsFlagsViewFrame::TRegsFlagsViewFrame(ICpuDebugger* debugger, QWidget* parent)
    : TBaseCPUViewFrame("RegsFlagsViewFrame", debugger) {
    if (parent)
        setParent(parent);
    FRegisterView = new TRegisterView("RegisterView");
    SetHelpContext(FRegisterView, 5593);
    FFlagsView = new TFlagsView("FlagsView");
    SetHelpContext(FFlagsView, 5594);
    FFlagsView->SetRowHeight(14);
    FFlagsView->setMinimumWidth(64);
    auto* splitter = Splitter("Splitter4", Qt::Horizontal, {FRegisterView, FFlagsView});
    splitter->setStretchFactor(0, 1);
    FSplitter4 = splitter;
    FPanel = new QWidget;
    FPanel->setObjectName("Panel5");
    FPanel->setMinimumSize(30, 30);
    SetLayout(FPanel, Column{Stretch(splitter)});
    SetBody(Column{Stretch(FPanel)});

    FRegisterMenu = new TMenu("RegisterPopupMenu", {}, this);
    SetHelpContext(FRegisterMenu, 4790);
    const auto changeable = [this] { return CanChangeRegisters(); };
    const auto selected = [this] { return FRegisterView->GetSelectedRegister(); };
    // The menu items keep these functions after the constructor ends, so `selected` is captured by
    // copy; a reference would dangle. The register is looked up at the click, not when the menu is
    // built.
    const auto increment = [=, this] { InternalChangeRegValue(selected(), TChangeRegType::Inc); };
    const auto decrement = [=, this] { InternalChangeRegValue(selected(), TChangeRegType::Dec); };
    FRegisterMenu->Add({.Name = "RegisterIncrementItem", .Caption = "&Increment Register", .Execute = increment,
                        .Enabled = changeable});
    FRegisterMenu->Add({.Name = "AltRegisterIncrementItem", .Caption = "&Increment Register", .Execute = increment,
                        .Enabled = changeable, .Visible = [] { return false; }});
    FRegisterMenu->Add({.Name = "RegisterDecrementItem", .Caption = "&Decrement Register", .Execute = decrement,
                        .Enabled = changeable});
    FRegisterMenu->Add({.Name = "AltRegisterDecrementItem", .Caption = "&Decrement Register", .Execute = decrement,
                        .Enabled = changeable, .Visible = [] { return false; }});
    FRegisterMenu->Add({.Name = "RegisterZeroItem",
                        .Caption = "&Zero Register",
                        .Execute = [=, this] { InternalChangeRegValue(selected(), TChangeRegType::Value, 0); },
                        .Enabled = changeable});
    FRegisterMenu->Add({.Name = "RegisterChangeItem",
                        .Caption = "&Change Register...",
                        .Execute = [this] { RegisterChangeProcedure({}); },
                        .Enabled = changeable});
    FRegisterMenu->AddSeparator("N9");
    FRegisterMenu->Add(&EditCopyAction(), "RegisterViewCopyItem");
    SetPopupMenu(FRegisterView, FRegisterMenu);

    FFlagsMenu = new TMenu("FlagsPopupMenu", {}, this);
    SetHelpContext(FFlagsMenu, 4795);
    FFlagsMenu->Add({.Name = "FlagToggleItem",
                     .Caption = "Toggle &Flag",
                     .Execute = [this] { ToggleFlag(FFlagsView->GetSelectedFlag()); },
                     .Enabled = [this] { return Paused(); }});
    FFlagsMenu->AddSeparator("N10");
    FFlagsMenu->Add(&EditCopyAction(), "FlagViewCopyItem");
    SetPopupMenu(FFlagsView, FFlagsMenu);

    // Requests from the views do not pass the menu items' Enabled test, so the paused state is
    // tested here as well.
    FRegisterView->OnChangeRequest.Add(this, [this](std::string text) {
        if (Paused())
            RegisterChangeProcedure(text);
    });
    FFlagsView->OnToggleRequest.Add(this, [this](size_t row) {
        if (Paused())
            ToggleFlag(row);
    });
    dravel::RegisterMenu(FRegisterMenu);
    dravel::RegisterMenu(FFlagsMenu);
}

// Undoes the two registrations that end the constructor; a menu registered there needs its
// counterpart here.
TRegsFlagsViewFrame::~TRegsFlagsViewFrame() {
    dravel::UnregisterMenu(FRegisterMenu);
    dravel::UnregisterMenu(FFlagsMenu);
}

TDebugger* TRegsFlagsViewFrame::Engine() const { return BoundEngine(*this); }

// Null without a bound engine or while not paused, so a caller that tests the thread has tested
// those as well.
TThread* TRegsFlagsViewFrame::CurrentThread() const {
    return Engine() && Paused() ? Engine()->ProcessList().CurrentThread() : nullptr;
}

bool TRegsFlagsViewFrame::CanChangeRegisters() const {
    return Paused() && !FRegisterView->Blocked() && LayoutProcType() != TCpuProcessType::Win32Managed;
}

void TRegsFlagsViewFrame::DoInternalUpdate(bool follow) {
    TThread* thread = CurrentThread();
    if (!thread)
        return;
    // The registers show once the kernel has them; meanwhile the pane keeps what it showed.
    if (!thread->ContextReady([frame = QPointer(this), follow] {
            // Starts the update over instead of using the captured thread, since another thread
            // may be current by then.
            if (frame)
                frame->InternalUpdate(follow);
        }))
        return;
    // One copy feeds both views, so registers and flags show the same moment.
    const vorn::TContext context = thread->GetContext();
    FVornCPURegs.Update(context);
    FRegisterView->UpdateRegisters(FVornCPURegs);
    FVornCPUFlags.Update(context);
    FFlagsView->UpdateFlags(FVornCPUFlags);
}

void TRegsFlagsViewFrame::DoCurrentDebuggerChanged() {
    // Without a process there is no kind of code to go by, and the present rows and menu stay.
    if (!Engine() || !Engine()->ProcessList().Current())
        return;
    // Managed code has no flags or segments to show, and its registers cannot be changed.
    const bool native = LayoutProcType() != TCpuProcessType::Win32Managed;
    FFlagsView->setVisible(native);
    // Relies on Efl to Gs being consecutive: in the table's order these are the seven rows 9 to
    // 15, from the flags through the segment registers. The other rows are left alone.
    for (size_t index = static_cast<size_t>(TRegister::Efl); index <= static_cast<size_t>(TRegister::Gs); ++index)
        FRegisterView->SetVisibleReg(static_cast<TRegister>(index), native);
    SetPopupMenu(FRegisterView, native ? FRegisterMenu : nullptr);
}

// Only posts the change. Inc and Dec start from the field's value when the function runs, not from
// the one on display, and without a current thread nothing happens.
void TRegsFlagsViewFrame::InternalChangeRegValue(TRegister reg, TChangeRegType type, uint64_t value) {
    TThread* thread = CurrentThread();
    if (!thread)
        return;
    thread->PostChangeContext(
        [reg, type, value](vorn::TContext& context) mutable {
            uint64_t& field = ContextRegister(context, reg);
            // Limits the change to the register's own bits. Decrementing a 16-bit register whose
            // field holds 0x120000 gives 0x11FFFF, of which 0xFFFF is kept, and the field becomes
            // 0x12FFFF: the register wraps and the upper bits stay.
            const uint64_t mask = WidthMask(reg);
            switch (type) {
                case TChangeRegType::Inc: value = field + 1; break;
                case TChangeRegType::Dec: value = field - 1; break;
                case TChangeRegType::Value: break;
            }
            // A register narrower than its field keeps the field's other bits.
            field = (field & ~mask) | (value & mask);
            // The context holds the execution address a second time in CurrAddr, and the two must
            // agree. The field is read after masking, so both get the final value.
            if (reg == TRegister::Rip)
                context.CurrAddr = vorn::GetNativeProcAddr(field);
        },
        [frame = QPointer(this)](const std::string& why) { frame ? frame->ContextWritten(why) : void(); });
}

// An empty `why` means success. The panes are refreshed before the error shows, so they are
// already current behind it.
void TRegsFlagsViewFrame::ContextWritten(const std::string& why) {
    // Part of a change may have gone in: the panes show what the registers hold now either way.
    InternalUpdate(false);
    if (!why.empty())
        ShowError(why);
}

void TRegsFlagsViewFrame::RegisterChangeProcedure(std::string_view initial) {
    // A request from the view has only been tested for a paused process; this also refuses managed
    // code and a blocked view.
    if (!CanChangeRegisters())
        return;
    UseTypingHistory(*this);
    // The register is the one selected when the value was asked for.
    const TRegister reg = FRegisterView->GetSelectedRegister();
    Change(initial, TViewType::QWords,
           {TParseFlag::NoStrings, TParseFlag::AlignmentSize, TParseFlag::NoSpaceSeparator},
           [this, reg](const std::vector<uint8_t>& bytes) {
               // Joins the bytes with the lowest first: 34 12 gives 0x12 and then 0x1234. Bytes
               // after the eighth are ignored, and no bytes give 0. The loop tests the unsigned
               // index before lowering it, so it ends at 0 without wrapping.
               uint64_t value = 0;
               for (size_t i = std::min<size_t>(bytes.size(), 8); i-- > 0;)
                   value = value << 8 | bytes[i];
               InternalChangeRegValue(reg, TChangeRegType::Value, value);
           });
}

void TRegsFlagsViewFrame::ToggleFlag(size_t row) {
    TThread* thread = CurrentThread();
    // The row comes from the view and may lie outside the flag table.
    if (!thread || row >= FlagDescriptors.size())
        return;
    thread->PostChangeContext(
        [row](vorn::TContext& context) {
            // The flags are read again from the context, so the toggle acts on their value at the
            // time of writing and not on what the pane showed.
            TCPUFlags flags;
            flags.Update(static_cast<uint32_t>(context[vorn::TRegister::EFLAGS]));
            // Only the low 32 bits are replaced; the upper half of the field is kept.
            context[vorn::TRegister::EFLAGS] =
                (context[vorn::TRegister::EFLAGS] & ~uint64_t{0xFFFFFFFF}) | flags.Toggled(row);
        },
        [frame = QPointer(this)](const std::string& why) { frame ? frame->ContextWritten(why) : void(); });
}

bool TRegsFlagsViewFrame::DoEditAction() {
    // The registers are the fallback, so something is copied even when neither view has the focus.
    if (FFlagsView->hasFocus())
        SetClipboardText(FFlagsView->LineText(FFlagsView->GetSelectedFlag()));
    else
        SetClipboardText(FRegisterView->LineText(FRegisterView->GetSelectedRegister()));
    return true;
}

}  // namespace drossel
