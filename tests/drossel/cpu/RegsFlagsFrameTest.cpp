/*
 * Edits registers and flags through the pane and checks that the values arrive in the thread's own
 * register store. Each test binds the pane first, then seeds a register through the fixture, which
 * writes to the thread and refreshes the pane, and reads the result back from the thread. The last
 * test starts the program and checks that the same edits are then closed off.
 */
#include "tests/drossel/cpu/CpuPanes.h"
#include <QLineEdit>

#include "controls/cpu/RegisterView.h"
#include "drossel/cpu/RegsFlagsFrame.h"
#include "tests/support/Gui.h"
#include "ui/Menus.h"

namespace drossel::test {
namespace {

struct TRegistersTest : TCpuPaneTest<TRegsFlagsViewFrame> {
    uint64_t Register(vorn::TRegister reg) { return Thread().Registers[reg]; }
    // Writes behind the debugger's back, so the thread's context is reset before the pane updates;
    // in the other order the pane could still show the earlier value.
    void Set(vorn::TRegister reg, uint64_t value) {
        Thread().Registers[reg] = value;
        Debugger->ProcessList().CurrentThread()->ResetContext();
        Pane.InternalUpdate(false);
    }
    // Both menus are updated first, so the answer reflects the current process state. The name
    // must belong to one of the two menus, since the action found is dereferenced.
    bool Enabled(std::string_view item) {
        Pane.RegisterPopupMenu().Update();
        Pane.FlagsPopupMenu().Update();
        QAction* action = FindMenuItem(&Pane.RegisterPopupMenu(), item);
        return (action ? action : FindMenuItem(&Pane.FlagsPopupMenu(), item))->isEnabled();
    }
};

TEST_F(TRegistersTest, ChangesWrapWithinTheRegistersWidthAndReachTheThread) {
    Bind();
    // The width decides where a value wraps: CS goes from 0xFFFF to 0 as a 16-bit register, while
    // RAX needs all 64 bits set to do so.
    const struct {
        kiriv::TRegister reg;
        vorn::TRegister field;
        uint64_t before;
        TRegsFlagsViewFrame::TChangeRegType change;
        uint64_t after;
    } cases[] = {
        {kiriv::TRegister::Rax, vorn::TRegister::RAX, ~uint64_t{0}, TRegsFlagsViewFrame::TChangeRegType::Inc, 0},
        {kiriv::TRegister::Rbx, vorn::TRegister::RBX, 0, TRegsFlagsViewFrame::TChangeRegType::Dec, ~uint64_t{0}},
        {kiriv::TRegister::R15, vorn::TRegister::R15, 41, TRegsFlagsViewFrame::TChangeRegType::Inc, 42},
        {kiriv::TRegister::Cs, vorn::TRegister::CS, 0xFFFF, TRegsFlagsViewFrame::TChangeRegType::Inc, 0},
    };
    for (const auto& c : cases) {
        Set(c.field, c.before);
        Pane.InternalChangeRegValue(c.reg, c.change);
        EXPECT_EQ(Register(c.field), c.after) << kiriv::RegisterName(c.reg);
        EXPECT_EQ(Pane.RegisterView().Registers().Value(c.reg), c.after) << "the view shows the new value";
    }
    // Starts from a nonzero value so that zeroing shows; the menu item acts on the selected
    // register.
    Set(vorn::TRegister::RCX, 7);
    Pane.RegisterView().SetSelectedRegister(kiriv::TRegister::Rcx);
    FindMenuItem(&Pane.RegisterPopupMenu(), "RegisterZeroItem")->trigger();
    EXPECT_EQ(Register(vorn::TRegister::RCX), 0u);
}

TEST_F(TRegistersTest, TogglingCountsAFlagsFieldRound) {
    Bind();
    Set(vorn::TRegister::EFLAGS, 0x246);
    Pane.ToggleFlag(0);  // carry
    EXPECT_EQ(Register(vorn::TRegister::EFLAGS), 0x247u);
    std::vector<uint64_t> privilege;
    // Field 9 is the two bits at 12 and 13. From 0x247 they read 0, so four toggles give 1, 2, 3
    // and 0 again, leaving the other bits as they were.
    for (int i = 0; i < 4; ++i) {
        Pane.ToggleFlag(9);
        privilege.push_back(Register(vorn::TRegister::EFLAGS) >> 12 & 3);
    }
    EXPECT_THAT(privilege, testing::ElementsAre(1, 2, 3, 0));
    EXPECT_EQ(Register(vorn::TRegister::EFLAGS), 0x247u);
}

TEST_F(TRegistersTest, TypingStartsTheValueDialogWithTheKeyAndTheValueIsStored) {
    Bind();
    Pane.RegisterView().SetSelectedRegister(kiriv::TRegister::Rdx);
    // The kernel's answer is decimal: 4660 is 0x1234, the value expected in RDX.
    Kernel.Session->Answers["$1234"] = {.ReturnCode = 0, .Value = "4660"};
    std::string proposed;
    int caret = -1;
    // Must be set before the request is sent, as the dialog is answered during that call.
    OnNextDialog([&](QWidget& dialog) {
        auto* entry = dialog.findChild<QLineEdit*>();
        proposed = entry->text().toStdString();
        caret = entry->cursorPosition();
        entry->setText("$1234");
        ClickButton(dialog, "OKButton");
    });
    Pane.RegisterView().OnChangeRequest.Send(std::string("5"));
    EXPECT_EQ(proposed, "5");
    // The caret stands after the typed key, so further typing continues the number.
    EXPECT_EQ(caret, 1);
    EXPECT_EQ(Register(vorn::TRegister::RDX), 0x1234u);
}

TEST_F(TRegistersTest, NothingChangesWhileTheProgramRuns) {
    Bind();
    // Enabled while stopped, so the refusals below come from the run.
    EXPECT_TRUE(Enabled("RegisterIncrementItem"));
    EXPECT_TRUE(Enabled("FlagToggleItem"));
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    for (const char* item : {"RegisterIncrementItem", "RegisterDecrementItem", "RegisterZeroItem", "RegisterChangeItem",
                             "AltRegisterIncrementItem", "FlagToggleItem"})
        EXPECT_FALSE(Enabled(item)) << item;
    Pane.RegisterView().OnChangeRequest.Send(std::string("5"));  // opens no dialog, which would fail the test
}

}  // namespace
}  // namespace drossel::test
