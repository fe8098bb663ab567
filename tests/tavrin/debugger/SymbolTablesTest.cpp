/*
 * Tests the symbol table list apart from its dialog, then the dialog that edits one entry. Each
 * edit of the list returns the row to select next, or nothing if there is none or the move is
 * impossible.
 */
#include <QLineEdit>

#include "tavrin/debugger/SymbolTables.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

TEST(SymbolTables, EditsKeepTheOrderAndSayWhatToSelect) {
    TSymbolTableList list({"a=/x", "b=/y"});
    EXPECT_EQ(list.Replace(0, "a", "/z"), 0u);
    EXPECT_EQ(list.Add("c", ""), 2u);
    EXPECT_EQ(list.Lines(), (TStrings{"a=/z", "b=/y", "c="}));
    EXPECT_EQ(list.Move(0, true), std::nullopt);
    EXPECT_EQ(list.Move(2, false), std::nullopt);
    // The second argument is true for up. Moving row 0 down turns a, b, c into b, a, c, so "a" is
    // now row 1.
    EXPECT_EQ(list.Move(0, false), 1u);
    EXPECT_EQ(list.ModuleName(1), "a");
    EXPECT_EQ(list.Delete(2), 1u);  // the last goes: the new last is selected
    EXPECT_EQ(list.Delete(0), 0u);
    EXPECT_EQ(list.Move(0, false), std::nullopt);  // one row moves nowhere
    EXPECT_EQ(list.Delete(0), std::nullopt);
}

TEST(SymbolTables, AModuleNameOfBlanksIsRefused) {
    NeedApplication();
    std::string refusal;
    OnNextDialog([&](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("edtSymTabName")->setText("   ");
        AnswerNextMessage("OKButton", &refusal);
        ClickButton(dialog, "OKButton");
        // The refusal kept the dialog open for a second try, whose surrounding blanks are cut: "
        // libm " is returned as "libm".
        dialog.findChild<QLineEdit*>("edtSymTabName")->setText(" libm ");
        ClickButton(dialog, "OKButton");
    });
    const auto mapping = AddEditSymbolTablePath("", "/usr/lib/debug");
    EXPECT_EQ(refusal, "Module Name must not be blank");
    EXPECT_EQ(mapping, (std::pair<std::string, std::string>{"libm", "/usr/lib/debug"}));
}

}  // namespace
}  // namespace tavrin
