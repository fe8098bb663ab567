/*
 * Drives the data breakpoint dialog and the rows that data breakpoints add to the breakpoint list.
 * The scripted session answers the expressions typed as addresses, at once or, when an answer is
 * deferred, after the test completes it. A test therefore scripts its answers first, registers the
 * dialog's handler next and opens the dialog last. Results are checked at both ends: in the
 * debugger's address breakpoint list and in the breakpoints that the scripted process was given.
 */
#include <QCheckBox>
#include <QComboBox>

#include "drossel/cpu/DataBP.h"
#include "plugin-api/Exceptions.h"
#include "tests/drossel/cpu/CpuPanes.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace drossel::test {
namespace {

struct TDataBreakpointDialogTest : TEngineTest {
    TDataBreakpointDialogTest() { InitDataBP(); }
    ~TDataBreakpointDialogTest() override { DoneDataBP(); }

    static void Fill(QWidget& dialog, const char* name, std::string_view text) {
        dialog.findChild<QComboBox*>(name)->setEditText(ToQt(text));
    }
    // Code breakpoints share this list and are left out here. The pointers are a snapshot, so the
    // tests call this again after a change.
    std::vector<TAddressBreakpoint*> Data() {
        std::vector<TAddressBreakpoint*> found;
        for (const auto& item : Debugger->Owning().BkptAddressList().UniqueBreakpoints())
            if (item->IsDataBreakpoint())
                found.push_back(item);
        return found;
    }
    /// Adds through the dialog with these entries.
    void Add(std::string_view address, std::string_view length, std::string_view condition = {}) {
        // The condition is filled in even when it is empty, so nothing that the dialog offers by
        // itself gets into the new breakpoint.
        OnNextDialog([&](QWidget& dialog) {
            Fill(dialog, "AddressEdit", address);
            Fill(dialog, "LengthEdit", length);
            Fill(dialog, "ConditionEdit", condition);
            ClickButton(dialog, "OKButton");
        });
        AddDataBreakpoint(*Debugger);
    }
    // Completes one question at a time and pumps after it, because handling an answer may ask the
    // next question, as an expression's value and its address are asked for separately. Pending is
    // read anew in each round for the same reason, and the loop ends once no question is left.
    void AnswerAll() {
        while (!Kernel.Session->Pending.empty()) {
            Kernel.Session->Complete(Kernel.Session->Pending.begin()->first);
            Pump();
        }
    }
};

TEST_F(TDataBreakpointDialogTest, WatchesWhatAnExpressionNamesOnceItIsReadAndRefusesNoAddressOrNoLength) {
    Start();
    // Both answers are deferred, so the dialog can close before either has come. The address
    // expected below, 0x404000, is in the answer for @(Counter), followed by a symbol name that
    // must not disturb its reading; the value 1 of Counter itself is not the address.
    Kernel.Session->Answers["Counter"] = {.ReturnCode = 0, .Value = "1", .Deferred = true};
    Kernel.Session->Answers["@(Counter)"] = {.ReturnCode = 0, .Value = "0x404000 <COUNTER>", .Deferred = true};
    std::vector<std::string> errors;
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.windowTitle()), "Add Data Breakpoint");
        EXPECT_EQ(FromQt(dialog.findChild<QComboBox*>("LengthEdit")->currentText()), "4");
        // The first click comes before any address is filled in. The second has an address but the
        // length 0, so its message must be about the length.
        AnswerNextMessage("OKButton", &errors.emplace_back());
        ClickButton(dialog, "OKButton");
        Fill(dialog, "AddressEdit", "Counter");
        Fill(dialog, "LengthEdit", "0");
        AnswerNextMessage("OKButton", &errors.emplace_back());
        ClickButton(dialog, "OKButton");
        // Blanks around the number are allowed: " 2 " gives the length 2 expected below.
        Fill(dialog, "LengthEdit", " 2 ");
        Fill(dialog, "ConditionEdit", "Counter > 3");
        ClickButton(dialog, "OKButton");
    });
    AddDataBreakpoint(*Debugger);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Invalid address");
    EXPECT_NE(errors[1].find("Length"), std::string::npos) << errors[1];
    // Nothing waited for the program: the breakpoint comes with the address.
    EXPECT_TRUE(Data().empty());
    AnswerAll();
    const auto made = Data();
    ASSERT_EQ(made.size(), 1u);
    // The breakpoint keeps the expression as it was typed beside the address it led to. One made
    // from a plain address, as $404010 further down, has an empty expression.
    EXPECT_EQ(made[0]->GetDataExpr(), "Counter");
    EXPECT_EQ(made[0]->Address(), 0x404000u);
    EXPECT_EQ(made[0]->Length(), 2u);
    EXPECT_EQ(made[0]->Access(), vorn::TAccessType::Write);
    EXPECT_TRUE(made[0]->GetEnabled());
    EXPECT_EQ(made[0]->GetProperties().Expression, "Counter > 3");
    // The length must reach the process too, not just the debugger's own list.
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    EXPECT_EQ(Proc().Breakpoints[0]->Length, 2u);

    // An address as such is watched at once; text that names no address says so and adds nothing.
    Add("$404010", "8");
    ASSERT_EQ(Data().size(), 2u);
    EXPECT_EQ(Data()[1]->Address(), 0x404010u);
    EXPECT_TRUE(Data()[1]->GetDataExpr().empty());
    // The value is a string and no address is scripted for it, so the lookup fails after the
    // dialog has accepted the text. The complaint therefore arrives in Errors and not in a message
    // over the dialog, and the count stays at 2.
    Kernel.Session->Answers["Title"] = {.ReturnCode = 0, .Value = "'abc'"};
    Add("Title", "4");
    EXPECT_EQ(Data().size(), 2u);
    EXPECT_THAT(Errors, testing::ElementsAre("Unable to get address of 'Title'"));
}

TEST_F(TDataBreakpointDialogTest, ThePropertiesFormChangesWhatIsWatchedOrKeepsItBesideANewOne) {
    Start();
    // These answers are not deferred, so a breakpoint is there as soon as Add returns and
    // AnswerAll is not needed.
    Kernel.Session->Answers["Counter"] = {.ReturnCode = 0, .Value = "$00404000"};
    Kernel.Session->Answers["Total"] = {.ReturnCode = 0, .Value = "$00404008"};
    Add("Counter", "4");
    ASSERT_EQ(Data().size(), 1u);
    // The reference is used across several edits, so an edit that keeps the breakpoint must keep
    // this very object. After the move at the end the list is asked again instead.
    TAddressBreakpoint& first = *Data()[0];

    // Locked, only the properties change.
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.windowTitle()), "Data Breakpoint Properties");
        EXPECT_EQ(FromQt(dialog.findChild<QComboBox*>("AddressEdit")->currentText()), "Counter");
        EXPECT_FALSE(dialog.findChild<QComboBox*>("AddressEdit")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QComboBox*>("LengthEdit")->isEnabled());
        Fill(dialog, "edGroupName", "g");
        ClickButton(dialog, "OKButton");
    });
    first.Edit(false);
    EXPECT_EQ(first.GetProperties().GroupName, "g");

    // A new length watches the same place anew.
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), "ModifyDataBP");
        Fill(dialog, "LengthEdit", "1");
        ClickButton(dialog, "OKButton");
    });
    first.Edit(true);
    // Still one breakpoint, and the same object: the edit changed its length from 4 to 1. The last
    // breakpoint of the process shows that the new length was passed on.
    ASSERT_EQ(Data().size(), 1u);
    EXPECT_EQ(first.Length(), 1u);
    EXPECT_EQ(Proc().Breakpoints.back()->Length, 1u);

    // Kept beside a new one, and then moved to another expression, keeping its properties and its state.
    OnNextDialog([&](QWidget& dialog) {
        Fill(dialog, "AddressEdit", "Total");
        dialog.findChild<QCheckBox*>("CBKeepExistingBP")->setChecked(true);
        ClickButton(dialog, "OKButton");
    });
    first.Edit(true);
    ASSERT_EQ(Data().size(), 2u);
    EXPECT_EQ(Data()[1]->GetDataExpr(), "Total");
    // The copy at Total is taken away again so that the move below starts from one breakpoint.
    // Finding one at Total afterwards then proves that `first` moved there and left nothing at
    // Counter.
    Debugger->Owning().BkptAddressList().Remove(*Data()[1]);
    // A breakpoint made by the dialog starts out enabled, so it is disabled here to show that the
    // move carries the state over and does not reset it.
    first.SetEnabled(false);
    OnNextDialog([&](QWidget& dialog) {
        Fill(dialog, "AddressEdit", "Total");
        ClickButton(dialog, "OKButton");
    });
    first.Edit(true);
    const auto moved = Data();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]->GetDataExpr(), "Total");
    EXPECT_EQ(moved[0]->Address(), 0x404008u);
    EXPECT_EQ(moved[0]->GetProperties().GroupName, "g");
    EXPECT_FALSE(moved[0]->GetEnabled());
}

TEST_F(TDataBreakpointDialogTest, TheBreakpointListShowsADataBreakpointByItsExpressionAndLength) {
    Start();
    Kernel.Session->Answers["Counter"] = {.ReturnCode = 0, .Value = "$00404000"};
    Add("Counter", "4");
    Add("$404010", "2");
    // Added at Line3 + 2, inside the line's code, and shown below as $00401102. Its length of 1 is
    // not shown: the second column stays empty for a code breakpoint.
    TAddressBreakpoint& code = Debugger->Owning().BkptAddressList().Add(
        TAddressBreakpointKind::User, vorn::GetNativeProcAddr(Line3 + 2), 1, vorn::TAccessType::Execute);
    const auto rows = Debugger->GetAdditionalBreakpoints();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& row : rows) {
        // The rows are asked for the generic breakpoint interface, through which the list reads
        // and changes them without knowing their kind.
        const auto generic = Supports<IOTAGenericBreakpoint>(row);
        ASSERT_TRUE(generic);
        shown.emplace_back(generic->GetFileNameString(), generic->GetLineString());
    }
    EXPECT_THAT(shown, testing::ElementsAre(std::pair("Counter", "4"), std::pair("$00404010", "2"),
                                            std::pair("$00401102", "")));
    const auto generic = Supports<IOTAGenericBreakpoint>(rows[0]);
    generic->SetPassCount(3);
    generic->SetGroupString("watches");
    // The text pairs the passes so far with the count asked for: none of 3 yet.
    EXPECT_EQ(generic->GetPassCountString(), "0 of 3");
    EXPECT_EQ(generic->GetGroupString(), "watches");
    EXPECT_EQ(generic->GetBreakpointCommands().Has(IOTAGenericBreakpoint::TCommand::Properties), true);
    // Deleting through the row removes the breakpoint from the debugger. `rows` was taken before
    // and still has three entries, so the rows are fetched again to count two.
    generic->Deleted();
    EXPECT_EQ(Debugger->GetAdditionalBreakpoints().size(), 2u);

    // Once the program is gone, a data breakpoint has nothing to watch and cannot be switched on; a code one can.
    Kernel.Session->Queue.push_back([this] { Proc().Exit(0); });
    Pump();
    // With the row of Counter deleted, index 0 is the data breakpoint at $404010 and index 1 the
    // code breakpoint.
    const auto after = Debugger->GetAdditionalBreakpoints();
    EXPECT_TRUE(Supports<IOTAGenericBreakpoint>(after[0])->GetBreakpointCommands().Empty());
    EXPECT_TRUE(Supports<IOTAGenericBreakpoint>(after[1])->GetBreakpointCommands().Has(
        IOTAGenericBreakpoint::TCommand::Enable));
    (void)code;
}

}  // namespace
}  // namespace drossel::test
