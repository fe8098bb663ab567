/*
 * Drives the address breakpoint dialog through its own controls, with a scripted program behind
 * the debugger. A test starts the program, registers with OnNextDialog what to do to the dialog,
 * and then makes the call that opens it; the handler has to be in place first. What came of it is
 * read back from two places: the debugger's list of address breakpoints and, for an address at
 * which a source line starts, the breakpoint manager.
 */
#include <QCheckBox>
#include <QComboBox>
#include "tests/drossel/cpu/CpuPanes.h"

#include "drossel/cpu/AdrBP.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace drossel::test {
namespace {

// InitAdrBP and DoneAdrBP frame a single test, because googletest makes a new fixture for each.
struct TAddressBreakpointDialogTest : TEngineTest {
    TAddressBreakpointDialogTest() { InitAdrBP(); }
    ~TAddressBreakpointDialogTest() override { DoneAdrBP(); }

    // The name must be that of a combo box in the dialog, since the result of the search is used
    // unchecked.
    static void Fill(QWidget& dialog, const char* name, std::string_view text) {
        dialog.findChild<QComboBox*>(name)->setEditText(ToQt(text));
    }
    // A snapshot of raw pointers in the order of the list: ask again after a change instead of
    // keeping an old result.
    std::vector<TAddressBreakpoint*> User() {
        std::vector<TAddressBreakpoint*> found;
        for (const auto& item : Debugger->Owning().BkptAddressList().Items())
            if (item->Kind() == TAddressBreakpointKind::User)
                found.push_back(item.Get());
        return found;
    }
};

TEST_F(TAddressBreakpointDialogTest, AddsAnEnabledCodeBreakpointAndRefusesWhatIsNoAddress) {
    Start();
    std::vector<std::string> errors;
    // A refused click leaves the dialog open, so one handler can go through both refusals and the
    // accepted entry. The answer to a message has to be registered before the click that raises
    // it.
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.windowTitle()), "Add Address Breakpoint");
        Fill(dialog, "AddressEdit", "zz");
        AnswerNextMessage("OKButton", &errors.emplace_back());
        ClickButton(dialog, "OKButton");
        Fill(dialog, "AddressEdit", "$401000");
        Fill(dialog, "PassEdit", "-1");
        AnswerNextMessage("OKButton", &errors.emplace_back());
        ClickButton(dialog, "OKButton");
        Fill(dialog, "PassEdit", "2");
        Fill(dialog, "ConditionEdit", "i > 1");
        ClickButton(dialog, "OKButton");
    });
    AddAddressBreakpoint(*Debugger);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Invalid address");
    EXPECT_NE(errors[1].find("Pass count"), std::string::npos) << errors[1];
    const auto added = User();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->Address(), Entry);
    EXPECT_TRUE(added[0]->GetEnabled());
    EXPECT_EQ(added[0]->Access(), vorn::TAccessType::Execute);
    EXPECT_EQ(added[0]->GetProperties().PassCount, 2);
    EXPECT_EQ(added[0]->GetProperties().Expression, "i > 1");
}

TEST_F(TAddressBreakpointDialogTest, WhereALineStartsItsSourceBreakpointTakesTheAddressAndIsKeptWhenAddedAgain) {
    Start();
    const auto add = [&](const char* address, int pass) {
        OnNextDialog([&](QWidget& dialog) {
            Fill(dialog, "AddressEdit", address);
            Fill(dialog, "PassEdit", std::to_string(pass));
            ClickButton(dialog, "OKButton");
        });
        AddAddressBreakpoint(*Debugger);
    };
    for (const int pass : {2, 3}) {
        add("$401110", pass);
        const auto source = DebuggerManagerServices->FindBreakpoint(Source, 4);
        ASSERT_TRUE(source) << "after pass count " << pass;
        EXPECT_TRUE(source->GetEnabled());
        EXPECT_EQ(source->GetProperties().PassCount, pass);
    }
    EXPECT_EQ(tavrin::DebugMgr->Breakpoints.Items().size(), 1u);
    EXPECT_TRUE(User().empty());

    // A second address breakpoint at one address is the first one again.
    add("$401000", 4);
    add("$401000", 5);
    ASSERT_EQ(User().size(), 1u);
    EXPECT_EQ(User()[0]->GetProperties().PassCount, 5);
}

TEST_F(TAddressBreakpointDialogTest, ThePropertiesFormChangesTheBreakpointOrKeepsItBesideANewOne) {
    Start();
    TAddressBreakpoint& first = Debugger->Owning().BkptAddressList().Add(
        TAddressBreakpointKind::User, vorn::GetNativeProcAddr(Line3), 1, vorn::TAccessType::Execute);
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.windowTitle()), "Address Breakpoint Properties");
        EXPECT_FALSE(dialog.findChild<QComboBox*>("AddressEdit")->isEnabled());
        Fill(dialog, "edGroupName", "g");
        ClickButton(dialog, "OKButton");
    });
    first.Edit(false);
    EXPECT_EQ(first.GetProperties().GroupName, "g");

    OnNextDialog([&](QWidget& dialog) {
        Fill(dialog, "AddressEdit", "$401120");
        dialog.findChild<QCheckBox*>("CBKeepExistingBP")->setChecked(true);
        ClickButton(dialog, "OKButton");
    });
    EditAddressBreakpoint(first, true);
    const auto kept = User();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->Address(), Line3);
    const auto added = DebuggerManagerServices->FindBreakpoint(Source, 5);
    ASSERT_TRUE(added) << "the new address starts line 5";
    EXPECT_EQ(added->GetProperties().GroupName, "g");

    // Without the box the breakpoint moves. Address $401008 is Entry + 8, where no source
    // breakpoint takes over, so it is found in the address list. The list is asked again instead
    // of `first`, so the test holds whether the move alters the object or replaces it.
    OnNextDialog([&](QWidget& dialog) {
        Fill(dialog, "AddressEdit", "$401008");
        ClickButton(dialog, "OKButton");
    });
    EditAddressBreakpoint(first, true);
    const auto moved = User();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]->Address(), Entry + 8);
    EXPECT_EQ(moved[0]->GetProperties().GroupName, "g");
}

}  // namespace
}  // namespace drossel::test
