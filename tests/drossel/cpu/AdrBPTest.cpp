#include "tests/drossel/cpu/CpuPanes.h"
#include <QCheckBox>
#include <QComboBox>

#include "drossel/cpu/AdrBP.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace drossel::test {
namespace {

struct TAddressBreakpointDialogTest : TEngineTest {
    TAddressBreakpointDialogTest() { InitAdrBP(); }
    ~TAddressBreakpointDialogTest() override { DoneAdrBP(); }

    static void Fill(QWidget& dialog, const char* name, std::string_view text) {
        dialog.findChild<QComboBox*>(name)->setEditText(ToQt(text));
    }
    std::vector<TAddressBreakpoint*> User() {
        std::vector<TAddressBreakpoint*> found;
        for (const auto& item : Debugger->BkptAddressList().Items())
            if (item->Kind() == TAddressBreakpointKind::User)
                found.push_back(item.Get());
        return found;
    }
};

TEST_F(TAddressBreakpointDialogTest, AddsAnEnabledCodeBreakpointAndRefusesWhatIsNoAddress) {
    Start();
    std::vector<std::string> errors;
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.windowTitle()), "Add Address Breakpoint");
        Fill(dialog, "AddressEdit", "zz");
        AnswerNextMessage("OKButton", &errors.emplace_back());
        ClickButton(dialog, "OKButton");
        Fill(dialog, "AddressEdit", "$401110");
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
    EXPECT_EQ(added[0]->Address(), Line4);
    EXPECT_TRUE(added[0]->GetEnabled());
    EXPECT_EQ(added[0]->Access(), vorn::TAccessType::Execute);
    EXPECT_EQ(added[0]->GetProperties().PassCount, 2);
    EXPECT_EQ(added[0]->GetProperties().Expression, "i > 1");
}

TEST_F(TAddressBreakpointDialogTest, ThePropertiesFormChangesTheBreakpointOrKeepsItBesideANewOne) {
    Start();
    TAddressBreakpoint& first = Debugger->BkptAddressList().Add(TAddressBreakpointKind::User,
                                                               vorn::GetNativeProcAddr(Line3), 1,
                                                               vorn::TAccessType::Execute);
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
    const auto both = User();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->Address(), Line3);
    EXPECT_EQ(both[1]->Address(), Line5);
    EXPECT_EQ(both[1]->GetProperties().GroupName, "g");
}

}  // namespace
}  // namespace drossel::test
